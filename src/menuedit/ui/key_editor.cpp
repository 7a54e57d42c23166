#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/text.h"
#include "menuedit/document/key_names.h"
#include "menuedit/ui/editor.h"

namespace menuedit {

namespace {

using document::KeyCode;

// The text area: names flow from column 3 of row 5; a name may end at column 76 at most.
constexpr int kFirstCol = 3, kEndCol = 77;
constexpr int kFirstRow = 5, kLastRow = 20;
constexpr int kRows = kLastRow - kFirstRow + 1;
// A text that ends on the last row beyond this column takes nothing longer.
constexpr int kFullCol = 70;
// Enough blanks below the text's end to erase a row that a shortening emptied.
constexpr int kBlankBelow = 20;

constexpr int kWindowCol = 2, kWindowRow = 4, kWindowWidth = 76, kWindowHeight = 18;

constexpr char kHint[] = "L_Btn/Ins, R_Btn/Del";

const std::array<std::string, 3>& window_lines() {
  static const std::array<std::string, 3> lines = {
      kit::cp437("┌────────────────────────────▌ Define Macro ▐───────────── [ LR_Btn/Exit ] ┐"),
      kit::cp437("│" + std::string(74, ' ') + "│"),
      kit::cp437("└──────────────────────────────────────────────────────────────────────────┘"),
  };
  return lines;
}

int name_length(KeyCode code) {
  auto name = document::key_name(code);
  return name ? int(name->size()) : 0;
}

enum class Layout { full, from_cursor_row, after_entry };

// One open key window over the caller's sequence.
class KeyEditor {
 public:
  KeyEditor(Editor& editor, std::vector<KeyCode>& codes) : e_(editor), codes_(codes) {}

  void edit_keystrokes();

 private:
  struct Pos {
    int col = kFirstCol, row = kFirstRow;
    bool operator==(const Pos&) const = default;
  };

  int count() const { return int(codes_.size()); }
  int& line_first(int row) { return line_first_[size_t(row - kFirstRow)]; }
  int& line_end(int row) { return line_end_[size_t(row - kFirstRow)]; }

  void open_key_window();
  void layout_keys(KeyCode restore, Layout mode);
  // Where the name of `length` cells starting at `at` stands; nothing once the window is full.
  std::optional<Pos> place_name(Pos at, int length) const;
  void draw_key_name(int index, const std::string& name, Pos& at);
  void place_text_cursor(int col, int row);
  void locate_text_cursor();
  void move_text_cursor(int dx, int dy);
  void enter_keystroke(KeyCode k);
  bool fits(const std::vector<KeyCode>& codes) const;
  void blank(int col, int row, int count);
  void clear_motion();
  void refuse_too_long();

  Editor& e_;
  std::vector<KeyCode>& codes_;
  bool insert_mode_ = false;
  int cursor_index_ = 0;
  Pos key_cursor_, text_cursor_, text_end_;
  std::array<int, kRows> line_first_{}, line_end_{};
  std::vector<uint8_t> saved_ = std::vector<uint8_t>(2 * kWindowWidth * kWindowHeight);
};

void KeyEditor::blank(int col, int row, int count) {
  if (count > 0) e_.screen.put_text(col, row, " ", count, e_.scheme.attr_title);
}

void KeyEditor::clear_motion() {
  uint16_t m1 = 11, m2 = 0, m3 = 0, m4 = 0;
  e_.services.mouse_call(&m1, &m2, &m3, &m4);
  e_.editor_state.motion_x = e_.editor_state.motion_y = 0;
}

void KeyEditor::open_key_window() {
  e_.screen.save_rect(kWindowCol, kWindowRow, kWindowWidth, kWindowHeight, saved_.data());
  const auto& lines = window_lines();
  const uint8_t attr = e_.scheme.attr_key_frame;
  e_.screen.put_text(kWindowCol, kWindowRow, lines[0].c_str(), 1, attr);
  for (int row = kFirstRow; row <= kLastRow; ++row)
    e_.screen.put_text(kWindowCol, row, lines[1].c_str(), 1, attr);
  e_.screen.put_text(kWindowCol, kLastRow + 1, lines[2].c_str(), 1, attr);
  e_.show_message(kHint, Area::message);
  e_.show_message("Replace", Area::detail);
  e_.screen.show_text_cursor();
  e_.screen.set_cursor_pos(kFirstCol, kFirstRow);
  insert_mode_ = false;
  cursor_index_ = count();
  key_cursor_ = text_cursor_ = text_end_ = Pos{};
  clear_motion();
  if (count() > 0) layout_keys(0, Layout::full);
}

std::optional<KeyEditor::Pos> KeyEditor::place_name(Pos at, int length) const {
  if (at.col + length <= kEndCol) return at;
  if (at.row == kLastRow) return std::nullopt;
  return Pos{kFirstCol, at.row + 1};
}

void KeyEditor::draw_key_name(int index, const std::string& name, Pos& at) {
  if (at.col + int(name.size()) > kEndCol) {
    blank(at.col, at.row, kEndCol - at.col);
    line_end(at.row) = at.col;
    at = {kFirstCol, at.row + 1};
    line_first(at.row) = index;
    // Unknown until this row is laid out to its end.
    line_end(at.row) = kEndCol;
  }
  if (index == cursor_index_) place_text_cursor(at.col, at.row);
  uint8_t attr = name.size() == 1 ? e_.scheme.attr_key_char : e_.scheme.attr_key_word;
  e_.screen.put_text(at.col, at.row, name.c_str(), 1, attr);
  at.col += int(name.size());
}

void KeyEditor::layout_keys(KeyCode restore, Layout mode) {
  int index = 0;
  Pos at;
  switch (mode) {
    case Layout::full:
      line_first_.fill(0);
      line_end_.fill(kEndCol);
      break;
    case Layout::from_cursor_row:
      at.row = key_cursor_.row;
      // A shortened sequence may pull codes up into the row above.
      if (key_cursor_.col < kFirstCol + 4 && at.row > kFirstRow) --at.row;
      index = line_first(at.row);
      break;
    case Layout::after_entry:
      index = cursor_index_ - 1;
      if (index > 0) at = key_cursor_;
      if (index > 0 && line_first(at.row) == index && at.row > kFirstRow)
        at = {line_end(at.row - 1), at.row - 1};
      break;
  }
  line_end(at.row) = kEndCol;
  if (at.row < kLastRow) line_end(at.row + 1) = kEndCol;

  while (index < count()) {
    auto name = document::key_name(codes_[size_t(index)]);
    if (!name) {
      // Keys without a name cannot be typed by the driver: the replaced code comes back,
      // or the key goes.
      if (restore != 0) {
        codes_[size_t(index)] = restore;
      } else {
        codes_.erase(codes_.begin() + index);
        if (cursor_index_ > count()) cursor_index_ = count();
      }
      restore = 0;
      e_.bell();
      continue;
    }
    restore = 0;
    // A sequence longer than the window (only a file can hold one) is kept but not shown.
    if (!place_name(at, int(name->size()))) break;
    draw_key_name(index, *name, at);
    ++index;
  }
  if (at.col >= kEndCol && at.row < kLastRow) {
    blank(at.col, at.row, kEndCol - at.col);
    line_end(at.row) = at.col;
    at = {kFirstCol, at.row + 1};
    line_first(at.row) = count();
  }
  text_end_ = at;
  line_end(at.row) = at.col + 1;
  if (cursor_index_ >= index) place_text_cursor(at.col, at.row);
  blank(at.col, at.row, kEndCol - at.col);
  if (at.row < kLastRow) blank(kFirstCol, at.row + 1, kBlankBelow);
}

void KeyEditor::place_text_cursor(int col, int row) {
  if (((col >= line_end(row) && row != text_end_.row) || col >= kEndCol) && row < kLastRow) {
    col = kFirstCol;
    ++row;
  }
  text_cursor_ = key_cursor_ = {col, row};
  e_.screen.set_cursor_pos(col, row);
  clear_motion();
}

// Finds the code under the text cursor, as a layout would place it, drawing nothing.
void KeyEditor::locate_text_cursor() {
  Pos at;
  for (int index = 0; index < count(); ++index) {
    auto placed = place_name(at, name_length(codes_[size_t(index)]));
    if (!placed) break;
    int end = placed->col + name_length(codes_[size_t(index)]);
    if (placed->row > text_cursor_.row ||
        (placed->row == text_cursor_.row && end > text_cursor_.col)) {
      cursor_index_ = index;
      key_cursor_ = *placed;
      return;
    }
    at = {end, placed->row};
  }
  cursor_index_ = count();
  key_cursor_ = text_end_;
}

void KeyEditor::move_text_cursor(int dx, int dy) {
  int col = text_cursor_.col + dx;
  int row = text_cursor_.row;
  if (col > text_end_.col) {
    if (row == text_end_.row) {
      col = text_end_.col;
    } else {
      row = std::min(row + dy, text_end_.row - 1);
    }
  } else {
    row += dy;
  }
  row = std::clamp(row, kFirstRow, text_end_.row);
  col = std::clamp(col, kFirstCol, std::max(kFirstCol, line_end(row) - 1));
  text_cursor_ = {col, row};
  clear_motion();
  e_.screen.set_cursor_pos(col, row);
}

// Whether the names of `codes` stay inside the window.
bool KeyEditor::fits(const std::vector<KeyCode>& codes) const {
  Pos at;
  for (KeyCode code : codes) {
    int length = name_length(code);
    auto placed = place_name(at, length);
    if (!placed) return false;
    at = {placed->col + length, placed->row};
  }
  return at.row < kLastRow || at.col < kEndCol;
}

void KeyEditor::refuse_too_long() {
  e_.show_message("Macro Key Too Long", Area::message);
  e_.beep_pause();
  e_.show_message(kHint, Area::message);
}

void KeyEditor::enter_keystroke(KeyCode k) {
  const bool at_end = cursor_index_ == count();
  if (text_end_.row >= kLastRow && text_end_.col > kFullCol &&
      (insert_mode_ || at_end || name_length(k) > name_length(codes_[size_t(cursor_index_)]))) {
    refuse_too_long();
    return;
  }
  std::vector<KeyCode> changed = codes_;
  KeyCode restore = 0;
  if (insert_mode_) {
    changed.insert(changed.begin() + cursor_index_, k);
  } else {
    if (at_end) changed.push_back(0);
    restore = changed[size_t(cursor_index_)];
    changed[size_t(cursor_index_)] = k;
  }
  // Names wrap whole, so a longer name early on can push the end out of the window.
  if (!fits(changed)) {
    refuse_too_long();
    return;
  }
  codes_ = std::move(changed);
  ++cursor_index_;
  layout_keys(restore, Layout::after_entry);
}

void KeyEditor::edit_keystrokes() {
  open_key_window();
  EditorState& s = e_.editor_state;
  auto both_held = [&] {
    return (s.left_state == BUTTON_HELD && s.right_state == BUTTON_HELD) || s.middle_down;
  };
  for (;;) {
    int k = e_.wait_key_or_click(WaitMode::motion);
    if (k != 0) {
      if (text_cursor_ != key_cursor_) locate_text_cursor();
      enter_keystroke(KeyCode(k));
    } else if (both_held()) {
      break;
    } else if (s.left_state == BUTTON_HELD || s.right_state == BUTTON_HELD) {
      continue;
    } else if (s.left_state == BUTTON_RELEASED) {
      insert_mode_ = !insert_mode_;
      e_.show_message(insert_mode_ ? "INSERT" : "REPLACE", Area::detail);
    } else if (s.right_state == BUTTON_RELEASED) {
      if (text_cursor_ != key_cursor_) locate_text_cursor();
      if (cursor_index_ < count()) {
        codes_.erase(codes_.begin() + cursor_index_);
        layout_keys(0, Layout::from_cursor_row);
      }
    } else {
      move_text_cursor(s.pointer_col, s.pointer_row);
    }
  }
  e_.screen.hide_text_cursor();
  e_.screen.restore_rect(kWindowCol, kWindowRow, kWindowWidth, kWindowHeight, saved_.data());
  do {
    e_.poll_pointer();
  } while (s.left_state != BUTTON_IDLE || s.right_state != BUTTON_IDLE || s.middle_down);
}

}  // namespace

void Editor::edit_keystrokes(document::KeySequence& keys) {
  KeyEditor(*this, keys.codes).edit_keystrokes();
}

}  // namespace menuedit
