#include "pc/host/row_view.h"

#include <algorithm>

namespace pc {

namespace {

constexpr int kBottom = kRows - 1;

// Blanks, and the single and double lines of code page 437 that boxes are drawn with.
bool edge_or_blank(uint8_t code) {
  return code == 0x00 || code == ' ' || code == 0xFF || (code >= 0xB3 && code <= 0xDA);
}

bool pointer_on(const Frame& frame, int row) {
  return frame.pointer && frame.pointer->row == row;
}

bool cursor_on(const Frame& frame, int row) {
  return frame.cursor.visible && frame.cursor.row == row;
}

bool holds_text(const Frame& frame, int row) {
  if (pointer_on(frame, row) || cursor_on(frame, row)) return true;
  for (int col = 0; col < kColumns; ++col)
    if (!edge_or_blank(frame.char_at(col, row))) return true;
  return false;
}

}  // namespace

void RowView::follow(const Frame& frame) {
  const bool top_text = holds_text(frame, 0), bottom_text = holds_text(frame, kBottom);
  both_hold_text_ = top_text && bottom_text;
  if (!(top_ == 0 ? bottom_text : top_text)) return;  // the row left out still holds nothing
  if (!top_text) {
    top_ = 1;
  } else if (!bottom_text) {
    top_ = 0;
  } else if (pointer_on(frame, 0) || pointer_on(frame, kBottom)) {
    top_ = pointer_on(frame, 0) ? 0 : 1;
  } else if (cursor_on(frame, 0) || cursor_on(frame, kBottom)) {
    top_ = cursor_on(frame, 0) ? 0 : 1;
  }
}

Frame RowView::shown(const Frame& frame) const {
  const int left_out = top_ == 0 ? kBottom : 0;
  Frame view = frame;
  if (top_ > 0) {
    std::copy(frame.text.begin() + kColumns * 2 * top_, frame.text.end(), view.text.begin());
    view.cursor.row -= top_;
    if (view.pointer) view.pointer->row -= top_;
  }
  if (frame.cursor.row == left_out) view.cursor.visible = false;
  if (pointer_on(frame, left_out)) view.pointer.reset();
  return view;
}

int RowView::row_at(int line) {
  if (both_hold_text_ && line == 0) top_ = 0;
  if (both_hold_text_ && line == kLines - 1) top_ = 1;
  return std::clamp(line + top_, 0, kBottom);
}

}  // namespace pc
