#include "tools/run/child_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "pctext/cp437.h"

namespace runtime {

using term::Cell;
using term::Colour;
using term::Pen;

namespace {

// As many lines of the normal screen as tmux keeps of a pane by default.
constexpr size_t kHistoryLines = 2000;
// libvterm is fed at most this much at once: more in one write can overflow its stack.
constexpr size_t kPiece = 64 * 1024;
// libvterm keeps 16 parameters of a CSI: 15 separators.
constexpr int kMostSeparators = 15;
// A title longer than this is cut: a terminal shows far less.
constexpr size_t kLongestTitle = 1024;

Colour colour(const VTermColor& c, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return {};
  if (VTERM_COLOR_IS_INDEXED(&c)) return Colour::indexed(c.indexed.idx);
  return Colour::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

void set_style(Pen& pen, uint8_t rendition, bool on) {
  pen.style = uint8_t(on ? pen.style | rendition : pen.style & ~rendition);
}

// DECSCUSR numbers: 1 blinking block, 2 steady block, 3 and 4 underline, 5 and 6 bar.
int decscusr(int shape, bool blink) {
  int first = shape == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? 3
              : shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? 5
                                                         : 1;
  return blink ? first : first + 1;
}

// A title as the terminal is given it: no control characters (C0, DEL, C1, in UTF-8 or as
// bytes), not too long, not cut inside a character.
std::string clean_title(std::string_view title, bool utf8) {
  std::string out;
  for (size_t i = 0; i < title.size(); ++i) {
    const auto c = static_cast<unsigned char>(title[i]);
    if (c < 0x20 || c == 0x7f || (!utf8 && c >= 0x80 && c < 0xa0)) continue;
    if (utf8 && c == 0xc2 && i + 1 < title.size() &&
        static_cast<unsigned char>(title[i + 1]) < 0xa0) {
      ++i;
      continue;
    }
    out += char(c);
  }
  if (out.size() > kLongestTitle) {
    size_t cut = kLongestTitle;
    while (utf8 && cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

}  // namespace

struct ChildScreenCallbacks {
  static ChildScreen& of(void* user) { return *static_cast<ChildScreen*>(user); }

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    ChildScreen& s = of(user);
    ScreenRows& rows = *s.rows_;
    const int width = info->width > 1 ? 2 : 1;
    if (pos.row < 0 || pos.row >= rows.rows() || pos.col < 0 || pos.col + width > rows.cols())
      return 1;
    Cell* row = rows.row(pos.row);
    // A wide character partly overwritten goes whole, as terminals take it away.
    if (row[pos.col].width == 0 && pos.col > 0) row[pos.col - 1] = s.blank();
    const int end = pos.col + width;
    if (end < rows.cols() && row[end].width == 0) row[end] = s.blank();
    Cell& cell = row[pos.col];
    cell.text = {info->chars[0], 0, 0};
    if (info->chars[0]) {
      cell.text[1] = info->chars[1];
      if (info->chars[1]) cell.text[2] = info->chars[2];
    }
    if (cell.text[0] == 0) cell.text[0] = U' ';
    // libvterm's decoder can make up a code point out of damaged text: no character of ours.
    for (char32_t& ch : cell.text) {
      if (ch > 0x10ffff || (ch >= 0xd800 && ch < 0xe000)) ch = U'\ufffd';
    }
    cell.width = uint8_t(width);
    cell.pen = s.pen_;
    if (width == 2) row[pos.col + 1] = Cell{{0, 0, 0}, 0, s.pen_};
    s.last_glyph_.clear();
    for (char32_t ch : cell.text) {
      if (ch) pctext::append_utf8(s.last_glyph_, ch);
    }
    rows.wrote(pos.row, std::min(end + 1, rows.cols()));
    return 1;
  }

  // libvterm puts a C1 control written in UTF-8 as a character of width -1, and its cursor
  // then stands left of the screen: what it asks is kept to the screen.
  static bool clamp(VTermRect& rect, const ScreenRows& rows) {
    rect.start_row = std::max(rect.start_row, 0);
    rect.start_col = std::max(rect.start_col, 0);
    rect.end_row = std::min(rect.end_row, rows.rows());
    rect.end_col = std::min(rect.end_col, rows.cols());
    return rect.start_row < rect.end_row && rect.start_col < rect.end_col;
  }

  static int scrollrect(VTermRect rect, int downward, int rightward, void* user) {
    ChildScreen& s = of(user);
    ScreenRows& rows = *s.rows_;
    if (!clamp(rect, rows)) return 1;
    const Cell blank = s.blank();
    if (downward) {
      rows.scroll(rect.start_row, rect.end_row, rect.start_col, rect.end_col, downward, blank);
      if (rect.start_col == 0 && rect.end_col == rows.cols()) {
        s.scrolled({rect.start_row, rect.end_row, downward});
      } else {
        s.scrolls_lost_ = true;
      }
    }
    if (rightward)
      rows.shift(rect.start_row, rect.end_row, rect.start_col, rect.end_col, rightward, blank);
    return 1;
  }

  static int erase(VTermRect rect, int /*selective*/, void* user) {
    ChildScreen& s = of(user);
    if (!clamp(rect, *s.rows_)) return 1;
    s.rows_->fill(rect.start_row, rect.end_row, rect.start_col, rect.end_col, s.blank());
    return 1;
  }

  static int initpen(void* user) {
    of(user).pen_ = Pen{};
    return 1;
  }

  static int setpenattr(VTermAttr attr, VTermValue* value, void* user) {
    Pen& pen = of(user).pen_;
    switch (attr) {
      case VTERM_ATTR_BOLD:
        set_style(pen, Pen::bold, value->boolean);
        break;
      case VTERM_ATTR_UNDERLINE:
        set_style(pen, Pen::underline, value->number != 0);
        break;
      case VTERM_ATTR_ITALIC:
        set_style(pen, Pen::italic, value->boolean);
        break;
      case VTERM_ATTR_BLINK:
        set_style(pen, Pen::blink, value->boolean);
        break;
      case VTERM_ATTR_REVERSE:
        set_style(pen, Pen::reverse, value->boolean);
        break;
      case VTERM_ATTR_STRIKE:
        set_style(pen, Pen::strike, value->boolean);
        break;
      case VTERM_ATTR_FOREGROUND:
        pen.fg = colour(value->color, false);
        break;
      case VTERM_ATTR_BACKGROUND:
        pen.bg = colour(value->color, true);
        break;
      default:  // fonts
        break;
    }
    return 1;
  }

  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    ChildScreen& s = of(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        s.cursor_visible_ = value->boolean;
        break;
      case VTERM_PROP_CURSORBLINK:
        s.cursor_blink_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        s.cursor_shape_ = value->number;
        break;
      case VTERM_PROP_REVERSE:
        s.reverse_ = value->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        s.rows_ = value->boolean ? &s.alternate_ : &s.normal_;
        s.scrolls_lost_ = true;
        break;
      case VTERM_PROP_ICONNAME:
        s.icon_name_ = value->string;
        break;
      case VTERM_PROP_TITLE: {
        // OSC 0 names the icon and the window at once, OSC 2 the window alone.
        const bool both = s.icon_name_ == value->string;
        s.for_terminal_ += both ? "\x1b]0;" : "\x1b]2;";
        s.for_terminal_ += clean_title(value->string, vterm_get_utf8(s.vt_));
        s.for_terminal_ += "\x1b\\";
        s.icon_name_.clear();
        break;
      }
      case VTERM_PROP_MOUSE:
        s.mouse_mode_ = value->number;
        break;
      default:
        break;
    }
    return 1;
  }

  static int bell(void* user) {
    ++of(user).bells_;
    return 1;
  }

  static int resize(int rows, int cols, VTermPos* delta, void* user) {
    ChildScreen& s = of(user);
    // The cursor's row stays in sight: the rows above it give way first.
    VTermPos at{};
    vterm_state_get_cursorpos(s.state_, &at);
    const int dropped = std::max(0, at.row - rows + 1);
    delta->row -= dropped;
    const Cell blank = s.blank();
    s.rows_->resize(cols, rows, dropped, blank);
    ScreenRows& other = s.rows_ == &s.normal_ ? s.alternate_ : s.normal_;
    other.resize(cols, rows, 0, blank);
    s.scrolls_lost_ = true;
    return 1;
  }

  static int lineinfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }

  // What the state layer leaves: the program saving and restoring its window title.
  static int csi(const char* leader, const long args[], int count, const char* intermediates,
                 char command, void* user) {
    if (command != 't' || leader || intermediates || count < 1 || count > 2) return 0;
    const long op = CSI_ARG(args[0]), which = count == 2 ? CSI_ARG_OR(args[1], 0) : 0;
    if ((op != 22 && op != 23) || which < 0 || which > 2) return 0;
    std::string& out = of(user).for_terminal_;
    out += "\x1b[" + std::to_string(op) + ";" + std::to_string(which) + "t";
    return 1;
  }

  static void output(const char* bytes, size_t size, void* user) {
    of(user).output_->append(bytes, size);
  }
};

namespace {

const VTermStateCallbacks kCallbacks = {
    ChildScreenCallbacks::putglyph,   nullptr,
    ChildScreenCallbacks::scrollrect, nullptr,
    ChildScreenCallbacks::erase,      ChildScreenCallbacks::initpen,
    ChildScreenCallbacks::setpenattr, ChildScreenCallbacks::settermprop,
    ChildScreenCallbacks::bell,       ChildScreenCallbacks::resize,
    ChildScreenCallbacks::lineinfo,
};

const VTermParserCallbacks kFallbacks = {
    nullptr, nullptr, nullptr, ChildScreenCallbacks::csi, nullptr, nullptr, nullptr,
};

}  // namespace

ChildScreen::ChildScreen(int cols, int rows, bool utf8)
    : vt_(vterm_new(rows, cols)),
      state_(vterm_obtain_state(vt_)),
      normal_(cols, rows, kHistoryLines),
      alternate_(cols, rows, 0),
      reader_(utf8) {
  vterm_set_utf8(vt_, utf8);
  vterm_output_set_callback(vt_, ChildScreenCallbacks::output, this);
  vterm_state_set_callbacks(state_, &kCallbacks, this);
  vterm_state_set_unrecognised_fallbacks(state_, &kFallbacks, this);
  vterm_state_reset(state_, 1);
}

ChildScreen::~ChildScreen() {
  vterm_free(vt_);
}

Cell ChildScreen::blank() const {
  // An erase keeps the pen's colours and none of its renditions.
  return Cell{{U' ', 0, 0}, 1, Pen{pen_.fg, pen_.bg, 0}};
}

void ChildScreen::scrolled(const term::Scroll& s) {
  if (!scrolls_.empty()) {
    term::Scroll& last = scrolls_.back();
    if (last.top == s.top && last.bottom == s.bottom && (last.count > 0) == (s.count > 0)) {
      last.count += s.count;
      return;
    }
  }
  constexpr size_t kMostScrolls = 8;
  if (scrolls_.size() == kMostScrolls) scrolls_lost_ = true;
  scrolls_.push_back(s);
}

std::vector<term::Scroll> ChildScreen::take_scrolls() {
  std::vector<term::Scroll> taken = std::exchange(scrolls_, {});
  if (std::exchange(scrolls_lost_, false)) taken.clear();
  return taken;
}

void ChildScreen::feed(std::string_view bytes) {
  // libvterm 0.1.4 writes past the 16 parameters of a CSI it keeps: whatever the reader took
  // the bytes to be, no stretch without a final byte gives it more than that many separators
  // (a CAN, which cancels a sequence and is nothing in text, comes before the next one).
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c >= 0x40 && c <= 0x7e) || c == 0x1b || c == 0x18 || c == 0x1a) {
      separators_ = 0;
    } else if ((c == ';' || c == ':') && ++separators_ > kMostSeparators) {
      feed_pieces(bytes.substr(start, i - start));
      feed_pieces("\x18");
      separators_ = 1;
      start = i;
      reader_.lose_track();
    }
  }
  feed_pieces(bytes.substr(start));
}

void ChildScreen::feed_pieces(std::string_view bytes) {
  while (!bytes.empty()) {
    // Cut between characters: libvterm takes one split between writes badly.
    size_t n = std::min(kPiece, bytes.size());
    for (int back = 0; back < 3 && n < bytes.size() && n > 1 &&
                       (static_cast<unsigned char>(bytes[n]) & 0xc0) == 0x80;
         ++back)
      --n;
    vterm_input_write(vt_, bytes.data(), n);
    bytes.remove_prefix(n);
  }
}

// Printable ASCII written straight into the rows, a run at a time, where libvterm would take
// each character through its decoder and its tables: up to the column before the last, where
// wrapping begins, then libvterm's cursor set after it (CHA) and the rest left to libvterm.
void ChildScreen::put_text(std::string_view text) {
  VTermPos at{};
  vterm_state_get_cursorpos(state_, &at);
  ScreenRows& rows = *rows_;
  const int room = rows.cols() - 1 - at.col;
  // A wide character just written at the foot of the row leaves the cursor on it, the wrap
  // pending: libvterm's to do; and so is a cursor libvterm has lost track of.
  if (room <= 0 || at.col < 0 || at.row < 0 || at.row >= rows.rows() ||
      vterm_state_get_lineinfo(state_, at.row)->doublewidth ||
      rows.row(at.row)[at.col].width != 1) {
    feed(text);
    return;
  }
  const int n = std::min(int(text.size()), room);
  Cell* row = rows.row(at.row);
  if (row[at.col].width == 0 && at.col > 0) row[at.col - 1] = blank();
  if (row[at.col + n].width == 0) row[at.col + n] = blank();
  // Field by field: a whole cell built and copied for each character costs twice as much.
  const Pen pen = pen_;
  Cell* cells = row + at.col;
  for (int i = 0; i < n; ++i) {
    cells[i].text = {static_cast<unsigned char>(text[size_t(i)]), 0, 0};
    cells[i].width = 1;
    cells[i].pen = pen;
  }
  rows.wrote(at.row, at.col + n + 1);
  const std::string cha = "\x1b[" + std::to_string(at.col + n + 1) + "G";
  feed(cha);
  feed(text.substr(size_t(n)));
}

// The last character the program wrote, again, as the terminal repeats it for REP: more than
// a screen's worth lands as that many would (the same column, a screen of it).
void ChildScreen::repeat_glyph(size_t count) {
  const bool ascii = last_glyph_.size() == 1 && static_cast<unsigned char>(last_glyph_[0]) < 0x80;
  if (last_glyph_.empty() || (!vterm_get_utf8(vt_) && !ascii)) return;
  const size_t screen = size_t(rows_->cols()) * size_t(rows_->rows());
  if (count > screen) count = screen + (count - screen) % size_t(rows_->cols());
  std::string text;
  for (size_t i = 0; i < count; ++i) text += last_glyph_;
  feed(text);
}

namespace {

// The C1 controls written as UTF-8 characters (U+0080 to U+009F) go: libvterm puts them as
// characters of width -1, its cursor then left of the screen, and writes out of its bounds.
void drop_c1_characters(std::string& text) {
  size_t to = 0;
  for (size_t from = 0; from < text.size(); ++from) {
    if (text[from] == '\xc2' && from + 1 < text.size() &&
        static_cast<unsigned char>(text[from + 1]) < 0xa0 &&
        static_cast<unsigned char>(text[from + 1]) >= 0x80) {
      ++from;
      continue;
    }
    text[to++] = text[from];
  }
  text.resize(to);
}

}  // namespace

void ChildScreen::write(std::string_view output) {
  // A character split between writes is held back for the rest: libvterm takes it badly.
  std::string joined = std::exchange(held_, {});
  joined += output;
  if (vterm_get_utf8(vt_)) drop_c1_characters(joined);
  std::string_view bytes = joined;
  if (vterm_get_utf8(vt_)) {
    held_ = bytes.substr(bytes.size() - unfinished_character(bytes));
    bytes.remove_suffix(held_.size());
  }
  while (!bytes.empty()) {
    const StreamReader::Step step = reader_.next(bytes, pen_.has(Pen::faint));
    feed(bytes.substr(0, step.feed));
    bytes.remove_prefix(step.feed);
    if (step.faint) set_style(pen_, Pen::faint, *step.faint);
    if (step.text > 0) {
      put_text(bytes.substr(0, step.text));
      bytes.remove_prefix(step.text);
    }
    if (step.cancel) feed("\x18");
    bytes.remove_prefix(step.skip);
    if (step.repeat > 0) {
      feed("~");  // a final byte libvterm passes over ends the sequence
      bytes.remove_prefix(1);
      repeat_glyph(step.repeat);
    }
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

std::string ChildScreen::take_for_terminal() {
  return std::exchange(for_terminal_, {});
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
  const ScreenRows& rows = *rows_;
  if (grid.cols != rows.cols() || grid.rows != rows.rows())
    grid = term::Grid(rows.cols(), rows.rows());
  for (int row = 0; row < rows.rows(); ++row)
    std::copy(rows.row(row), rows.row(row) + rows.cols(), &grid.at(0, row));
  if (reverse_) {
    for (Cell& cell : grid.cells) cell.pen.style ^= Pen::reverse;
  }
  VTermPos at{};
  vterm_state_get_cursorpos(state_, &at);
  grid.cursor =
      term::Cursor{std::clamp(at.col, 0, rows.cols() - 1), std::clamp(at.row, 0, rows.rows() - 1),
                   cursor_visible_, cursor_shape_ ? decscusr(cursor_shape_, cursor_blink_) : 0};
}

std::string ChildScreen::transcript(const term::ScreenOptions& options) const {
  // A line ends after its last cell that shows something.
  auto shown_length = [](const Cell* cells, int cols) {
    constexpr uint8_t kShowOnBlanks = Pen::underline | Pen::reverse | Pen::strike;
    while (cols > 0) {
      const Cell& c = cells[cols - 1];
      const bool blank = c.text[0] == U' ' && c.width == 1 && !(c.pen.style & kShowOnBlanks) &&
                         c.pen.bg.kind == Colour::Kind::standard;
      if (!blank) break;
      --cols;
    }
    return cols;
  };
  std::vector<std::span<const Cell>> lines;
  for (const auto& line : normal_.history()) {
    const Cell* cells = line.cells.data();
    lines.emplace_back(cells,
                       size_t(shown_length(cells, std::min(line.used, int(line.cells.size())))));
  }
  VTermPos at{};
  vterm_state_get_cursorpos(state_, &at);
  const bool on_normal = rows_ == &normal_;
  int last = on_normal ? at.row : -1;
  for (int row = 0; row < normal_.rows(); ++row) {
    if (shown_length(normal_.row(row), normal_.cols()) > 0) last = std::max(last, row);
  }
  for (int row = 0; row <= last; ++row)
    lines.emplace_back(normal_.row(row), size_t(shown_length(normal_.row(row), normal_.cols())));
  std::string out;
  std::optional<Pen> pen = Pen{};  // as the terminal is given back
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    term::append_cells(lines[i], options, pen, out);
  }
  if (*pen != Pen{}) out += "\x1b[0m";
  if (lines.empty()) return out;
  if (!on_normal) return out + "\r\n";
  // The cursor where the program left it.
  if (at.row < last) out += "\x1b[" + std::to_string(last - at.row) + "A";
  const int col = std::min(at.col, normal_.cols() - 1);
  const int length = at.row < last ? 0 : int(lines.back().size());
  if (at.row < last || col < length) out += '\r';
  if (const int right = col - (col < length ? 0 : length); right > 0) {
    out += "\x1b[";
    if (right > 1) out += std::to_string(right);
    out += 'C';
  }
  return out;
}

}  // namespace runtime
