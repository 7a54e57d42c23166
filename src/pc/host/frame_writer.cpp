#include "pc/host/frame_writer.h"

#include <cstring>

namespace pc {

void FrameWriter::invalidate() {
  writer_.invalidate();
  valid_ = false;
}

void FrameWriter::render(const Frame& frame, std::string& out, int rows) {
  if (frame.mono != mono_) {
    mono_ = frame.mono;
    invalidate();
  }
  const bool remake = !valid_ || grid_.cols != kColumns || grid_.rows != rows;
  if (remake) grid_ = term::Grid(kColumns, rows);
  std::array<bool, kRows> changed{};
  for (int row = 0; row < rows; ++row) {
    if (!remake && row_unchanged(frame, row)) continue;
    for (int col = 0; col < kColumns; ++col) {
      uint16_t word = frame.shown_at(col, row);
      uint16_t& had = words_[size_t(row * kColumns + col)];
      if (!remake && had == word) continue;
      had = word;
      changed[size_t(row)] = true;
      grid_.at(col, row) = pens_.cell(uint8_t(word & 0xFF), uint8_t(word >> 8), frame.mono);
    }
  }
  last_text_ = frame.text;
  last_pointer_ = frame.pointer;
  // A cursor of half the cell or more is a block, a thinner one an underline; both blink.
  const TextCursor& c = frame.cursor;
  int cell_lines = frame.mono ? 14 : 8;
  int shape = c.start > c.end || (c.end - c.start + 1) * 2 >= cell_lines ? 1 : 3;
  grid_.cursor = term::Cursor{c.col, c.row, c.visible, shape};
  writer_.render(grid_, out, changed.data());
  valid_ = true;
}

// Most rows are as they were: a row's bytes compared whole spare comparing its cells.
bool FrameWriter::row_unchanged(const Frame& frame, int row) const {
  auto on_row = [row](const std::optional<PointerOverlay>& p) { return p && p->row == row; };
  size_t start = size_t(row) * kColumns * 2;
  return !on_row(frame.pointer) && !on_row(last_pointer_) &&
         std::memcmp(frame.text.data() + start, last_text_.data() + start, kColumns * 2) == 0;
}

}  // namespace pc
