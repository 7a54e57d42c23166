#include "tools/run/popup.h"

#include <algorithm>

namespace runtime {
namespace {

constexpr int kRowsAboveOptions = 3;  // the top border, the title, the separator
constexpr uint8_t kInvert = 0x77;

// The half of a wide character that the box leaves outside becomes a blank: its first half
// (width 2) left of the box, its second (width 0) right of it.
void mend_cut(term::Grid& screen, int col, int row, uint8_t half) {
  if (col < 0 || col >= screen.cols) return;
  term::Cell& cell = screen.at(col, row);
  if (cell.width != half) return;
  cell.text = {U' ', 0, 0};
  cell.width = 1;
}

}  // namespace

Box place_menu(const document::CompiledMenu& menu, int cols, int rows) {
  Box box{menu.X_Loc, menu.Y_Loc, menu.box_width, menu.box_height};
  box.col = std::max(0, std::min(box.col, cols - box.width));
  box.row = std::max(0, std::min(box.row, rows - box.height));
  return box;
}

std::optional<int> option_at(const document::CompiledMenu& menu, const Box& box, int col, int row) {
  int option = row - box.row - kRowsAboveOptions;
  if (!box.contains(col, row) || option < 0 || option >= int(menu.options.size())) {
    return std::nullopt;
  }
  return option;
}

void draw_menu(const document::CompiledMenu& menu, const Box& box, std::optional<int> highlighted,
               const term::PcPens& pens, bool mono, term::Grid& screen) {
  const int right = std::min(box.col + box.width, screen.cols);
  const int bottom = std::min(box.row + box.height, screen.rows);
  for (int row = box.row; row < bottom; ++row) {
    mend_cut(screen, box.col - 1, row, 2);
    mend_cut(screen, right, row, 0);
    const std::string& image = menu.rows[size_t(row - box.row)];
    const bool inverted = highlighted && row == box.row + kRowsAboveOptions + *highlighted;
    for (int col = box.col; col < right; ++col) {
      const bool frame = col == box.col || col == box.col + box.width - 1;
      const uint8_t attr = uint8_t(inverted && !frame ? menu.Video ^ kInvert : menu.Video);
      screen.at(col, row) = pens.cell(uint8_t(image[size_t(col - box.col)]), attr, mono);
    }
  }
  const term::Cursor& cursor = screen.cursor;
  if (box.contains(cursor.col, cursor.row)) screen.cursor.visible = false;
}

}  // namespace runtime
