#pragma once
#include <optional>

#include "menuedit/document/compiled_reader.h"
#include "term/pc_text.h"

namespace runtime {

// Where a menu's box stands on a screen.
struct Box {
  int col = 0, row = 0, width = 0, height = 0;
  bool contains(int c, int r) const {
    return c >= col && c < col + width && r >= row && r < row + height;
  }
};

// At the menu's X_Loc and Y_Loc, moved left and up as far as it takes to be seen whole on a
// screen of cols x rows (a screen smaller than the box shows its top left).
Box place_menu(const document::CompiledMenu& menu, int cols, int rows);

// The option whose row holds the cell, if any: the rows below the title and its separator.
std::optional<int> option_at(const document::CompiledMenu& menu, const Box& box, int col, int row);

// The menu's box image over the screen in its Video attribute, the highlighted option's row
// inverted between the frame bars, as the programs invert. A wide character that the box cuts
// in half gives way to a blank; the cursor does not show through the box.
void draw_menu(const document::CompiledMenu& menu, const Box& box, std::optional<int> highlighted,
               const term::PcPens& pens, bool mono, term::Grid& screen);

}  // namespace runtime
