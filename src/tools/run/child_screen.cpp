#include "tools/run/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <utility>

namespace runtime {

using term::Cell;
using term::Colour;
using term::Pen;

struct ChildScreenCallbacks {
  static int prop(VTermProp prop, VTermValue* value, void* user) {
    auto& screen = *static_cast<ChildScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        screen.cursor_visible_ = value->boolean;
        break;
      case VTERM_PROP_CURSORBLINK:
        screen.cursor_blink_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        screen.cursor_shape_ = value->number;
        break;
      case VTERM_PROP_REVERSE:
        screen.reverse_ = value->boolean;
        break;
      case VTERM_PROP_MOUSE:
        screen.mouse_mode_ = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        screen.alternate_screen_ = value->boolean;
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<ChildScreen*>(user)->bells_;
    return 1;
  }
  static void output(const char* bytes, size_t size, void* user) {
    static_cast<ChildScreen*>(user)->output_->append(bytes, size);
  }
};

namespace {

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, ChildScreenCallbacks::prop, ChildScreenCallbacks::bell,
    nullptr, nullptr, nullptr,
};

Colour colour(const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return {};
  if (VTERM_COLOR_IS_INDEXED(&c)) return Colour::indexed(c.indexed.idx);
  return Colour::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// DECSCUSR numbers: 1 blinking block, 2 steady block, 3 and 4 underline, 5 and 6 bar.
int decscusr(int shape, bool blink) {
  int first = shape == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? 3
              : shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? 5
                                                         : 1;
  return blink ? first : first + 1;
}

}  // namespace

ChildScreen::ChildScreen(int cols, int rows, bool utf8) : vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, utf8);
  vterm_output_set_callback(vt_, ChildScreenCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
}

ChildScreen::~ChildScreen() {
  vterm_free(vt_);
}

void ChildScreen::write(std::string_view bytes) {
  // libvterm 0.1.4 runs out of an 8 MB stack on one write of a few megabytes of text.
  constexpr size_t kPiece = 64 * 1024;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    vterm_input_write(vt_, bytes.data() + at, std::min(kPiece, bytes.size() - at));
  }
}

void ChildScreen::resize(int cols, int rows) {
  vterm_set_size(vt_, rows, cols);
}

std::string ChildScreen::take_replies() {
  return std::exchange(replies_, {});
}

int ChildScreen::take_bells() {
  return std::exchange(bells_, 0);
}

// libvterm 0.1.4 writes a report also for a program that did not ask for one, and counts the
// buttons held by what it is told: it is told, and its reports are kept only when asked for.
void ChildScreen::mouse_move(int col, int row, uint8_t mods) {
  const size_t before = replies_.size();
  vterm_mouse_move(vt_, row, col, VTermModifier(mods));
  if (!wants_mouse()) replies_.resize(before);
}

void ChildScreen::mouse_button(int button, bool pressed, uint8_t mods) {
  const size_t before = replies_.size();
  vterm_mouse_button(vt_, button, pressed, VTermModifier(mods));
  if (!wants_mouse()) replies_.resize(before);
}

ChildScreen::Modes ChildScreen::modes() {
  // libvterm keeps the modes to itself but sends keys by them: a key tells its mode.
  std::string sent;
  output_ = &sent;
  auto sends = [&](auto&& key) {
    sent.clear();
    key();
    return sent;
  };
  Modes modes;
  modes.application_cursor =
      sends([&] { vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); }) == "\x1bOA";
  modes.application_keypad =
      sends([&] { vterm_keyboard_key(vt_, VTERM_KEY_KP_ENTER, VTERM_MOD_NONE); }) == "\x1bOM";
  modes.bracketed_paste = !sends([&] { vterm_keyboard_start_paste(vt_); }).empty();
  sends([&] { vterm_keyboard_end_paste(vt_); });
  output_ = &replies_;
  return modes;
}

void ChildScreen::draw(term::Grid& grid) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  if (grid.cols != cols || grid.rows != rows) grid = term::Grid(cols, rows);
  VTermScreenCell c{};
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
      Cell& cell = grid.at(col, row);
      if (c.chars[0] == uint32_t(-1)) {  // the second half of a wide character
        cell = Cell{{0, 0, 0}, 0, {}};
        continue;
      }
      cell.text = {c.chars[0] ? c.chars[0] : U' ', c.chars[0] ? c.chars[1] : 0,
                   c.chars[0] && c.chars[1] ? c.chars[2] : 0};
      cell.width = uint8_t(c.width > 1 ? 2 : 1);
      Pen& pen = cell.pen;
      pen.fg = colour(c.fg, false);
      pen.bg = colour(c.bg, true);
      pen.style =
          uint8_t((c.attrs.bold ? Pen::bold : 0) | (c.attrs.italic ? Pen::italic : 0) |
                  (c.attrs.underline ? Pen::underline : 0) | (c.attrs.blink ? Pen::blink : 0) |
                  (bool(c.attrs.reverse) != reverse_ ? Pen::reverse : 0) |
                  (c.attrs.strike ? Pen::strike : 0));
    }
  }
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
  grid.cursor = term::Cursor{at.col, at.row, cursor_visible_,
                             cursor_shape_ ? decscusr(cursor_shape_, cursor_blink_) : 0};
}

}  // namespace runtime
