#pragma once
#include <optional>

#include "menuedit/document/compiled_reader.h"
#include "term/pc_text.h"

namespace runtime {

// Where a menu's box stands on a screen, and which of its options it shows: all of them, or
// where the screen is too short for the box, as many as fit from `first` on.
struct Box {
  int col = 0, row = 0, width = 0, height = 0;
  int first = 0, shown = 0;
  bool contains(int c, int r) const {
    return c >= col && c < col + width && r >= row && r < row + height;
  }
  // The rows of the separator under the title and of the bottom border, where the box shows
  // that options lie above and below those shown.
  int separator_row() const { return row + 2; }
  int bottom_row() const { return row + height - 1; }
};

// At the menu's X_Loc and Y_Loc, moved left and up as far as it takes to be seen whole on a
// screen of cols x rows. A box taller than the screen stands at the top showing the options
// from `first` (moved back as far as it takes to fill the box) that fit between its title and
// its bottom border; a screen narrower than the box shows its left part.
Box place_menu(const document::CompiledMenu& menu, int cols, int rows, int first = 0);

// The option whose row holds the cell, if any: the rows below the title and its separator.
std::optional<int> option_at(const Box& box, int col, int row);

// The menu's box image over the screen in its Video attribute, the highlighted option's row
// inverted between the frame bars, as the programs invert; where options are left out above
// or below, an arrow in the separator or the bottom border says so. A wide character that the
// box cuts in half gives way to a blank; the cursor does not show through the box.
void draw_menu(const document::CompiledMenu& menu, const Box& box, std::optional<int> highlighted,
               const term::PcPens& pens, bool mono, term::Grid& screen);

}  // namespace runtime
