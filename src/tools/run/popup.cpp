#include "tools/run/popup.h"

#include <algorithm>

namespace runtime {
namespace {

constexpr int kRowsAboveOptions = 3;  // the top border, the title, the separator
constexpr int kFrameRows = kRowsAboveOptions + 1;
constexpr uint8_t kInvert = 0x77;
// Code page 437's triangles, pointing to the options left out.
constexpr uint8_t kMoreAbove = 0x1E, kMoreBelow = 0x1F;

// The half of a wide character that the box leaves outside becomes a blank: its first half
// (width 2) left of the box, its second (width 0) right of it.
void mend_cut(term::Grid& screen, int col, int row, uint8_t half) {
  if (col < 0 || col >= screen.cols) return;
  term::Cell& cell = screen.at(col, row);
  if (cell.width != half) return;
  cell.text = {U' ', 0, 0};
  cell.width = 1;
}

// The row of the box image that stands on the box's `row`-th row.
int image_row(const Box& box, int row, int image_rows) {
  if (row < kRowsAboveOptions) return row;
  if (row < kRowsAboveOptions + box.shown) return row + box.first;
  return image_rows - 1;
}

}  // namespace

Box place_menu(const document::CompiledMenu& menu, int cols, int rows, int first) {
  const int options = int(menu.options.size());
  Box box{menu.X_Loc, menu.Y_Loc, menu.box_width, menu.box_height, 0, options};
  if (box.height > rows) {
    box.shown = std::min(options, std::max(1, rows - kFrameRows));
    box.height = box.shown + kFrameRows;
    box.first = std::clamp(first, 0, options - box.shown);
  }
  box.col = std::max(0, std::min(box.col, cols - box.width));
  box.row = std::max(0, std::min(box.row, rows - box.height));
  return box;
}

std::optional<int> option_at(const Box& box, int col, int row) {
  int shown = row - box.row - kRowsAboveOptions;
  if (!box.contains(col, row) || shown < 0 || shown >= box.shown) return std::nullopt;
  return box.first + shown;
}

void draw_menu(const document::CompiledMenu& menu, const Box& box, std::optional<int> highlighted,
               const term::PcPens& pens, bool mono, term::Grid& screen) {
  const int right = std::min(box.col + box.width, screen.cols);
  const int bottom = std::min(box.row + box.height, screen.rows);
  const int image_rows = int(menu.rows.size());
  for (int row = box.row; row < bottom; ++row) {
    mend_cut(screen, box.col - 1, row, 2);
    mend_cut(screen, right, row, 0);
    const int image = image_row(box, row - box.row, image_rows);
    const std::string& line = menu.rows[size_t(image)];
    const bool inverted = highlighted && image == kRowsAboveOptions + *highlighted;
    for (int col = box.col; col < right; ++col) {
      const bool frame = col == box.col || col == box.col + box.width - 1;
      const uint8_t attr = uint8_t(inverted && !frame ? menu.Video ^ kInvert : menu.Video);
      screen.at(col, row) = pens.cell(uint8_t(line[size_t(col - box.col)]), attr, mono);
    }
  }
  // The arrows stand just inside the right edge.
  const int arrow_col = box.col + box.width - 2;
  auto arrow = [&](int row, uint8_t glyph) {
    if (arrow_col < screen.cols && row < screen.rows)
      screen.at(arrow_col, row) = pens.cell(glyph, menu.Video, mono);
  };
  if (box.first > 0) arrow(box.separator_row(), kMoreAbove);
  if (box.first + box.shown < int(menu.options.size())) arrow(box.bottom_row(), kMoreBelow);
  const term::Cursor& cursor = screen.cursor;
  if (box.contains(cursor.col, cursor.row)) screen.cursor.visible = false;
}

}  // namespace runtime
