// A pop-up menu drawn over a program's screen from the box image of the compiled file.
#include "tools/run/popup.h"

#include <gtest/gtest.h>

#include "menuedit/document/compiled_menu.h"
#include "pctext/cp437.h"
#include "test_documents.h"

namespace runtime {
namespace {

using term::Cell;
using term::Grid;

// Takes the menu through the compiled form and back, so the tests draw from the box image that the
// writer produced and the reader understood, not from a structure filled in by hand.
document::CompiledMenu edit_menu() {
  document::MenuDocument doc;
  document::testing::build_edit_copy(doc);
  document::renumber_and_measure(doc);
  std::string image;
  document::write_compiled_menu(doc, image);
  return document::read_compiled_menu(image).file->menus.at(0);
}

// Takes the first code point of each cell and leaves out pens and combining marks. The whole
// stretch must lie on the grid.
std::string row_text(const Grid& grid, int col, int row, int length) {
  std::u32string text;
  for (int i = 0; i < length; ++i) text += grid.at(col + i, row).text[0];
  return pctext::utf8_from_utf32(text);
}

TEST(Popup, StandsAtItsPlaceOrAsNearAsTheScreenAllows) {
  document::CompiledMenu menu = edit_menu();  // 8 x 5 at 30, 12
  struct Case {
    int cols, rows, col, row;
  };
  // A box that would stick out is moved back by just enough: 34 - 8 = 26 columns, 14 - 5 = 9 rows.
  // On 6 x 3 that would be negative, so it stays at 0, 0.
  const Case cases[] = {{80, 25, 30, 12}, {34, 25, 26, 12}, {80, 14, 30, 9}, {6, 3, 0, 0}};
  for (const Case& c : cases) {
    Box box = place_menu(menu, c.cols, c.rows);
    EXPECT_EQ(box.col, c.col) << c.cols << " x " << c.rows;
    EXPECT_EQ(box.row, c.row) << c.cols << " x " << c.rows;
  }
  Box box = place_menu(menu, 80, 25);
  // Options count from 0. The box covers columns 30 to 37; row 12 is the top border, 13 the title,
  // 14 the rule, so the first option is on row 15.
  EXPECT_EQ(option_at(box, 31, 15), 0);
  EXPECT_EQ(option_at(box, 37, 15), 0);  // the frame's edge belongs to the row
  EXPECT_EQ(option_at(box, 38, 15), std::nullopt);
  EXPECT_EQ(option_at(box, 33, 13), std::nullopt);  // the title
  EXPECT_EQ(option_at(box, 33, 16), std::nullopt);  // the bottom border
}

TEST(Popup, DrawsTheBoxImageInItsVideoAttributeWithTheOptionUnderThePointerInverted) {
  document::CompiledMenu menu = edit_menu();
  menu.Video = 0x1E;
  term::PcPens pens(false);
  Grid screen(80, 25);
  // A wide character on each side of the box, cut by it.
  screen.at(29, 14) = Cell{{U'\u5b57', 0, 0}, 2, {}};
  // A wide character takes two cells, the second with width 0. This one loses its right half to
  // the box at column 30, the next its left half at column 37.
  screen.at(30, 14) = Cell{{0, 0, 0}, 0, {}};
  screen.at(37, 15) = Cell{{U'\u5b57', 0, 0}, 2, {}};
  screen.at(38, 15) = Cell{{0, 0, 0}, 0, {}};
  // Visible and inside the box, so that drawing has a reason to hide it.
  screen.cursor = {33, 13, true, 1};
  draw_menu(menu, place_menu(menu, 80, 25), 0, pens, false, screen);

  EXPECT_EQ(row_text(screen, 30, 12, 8), "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2557");
  EXPECT_EQ(row_text(screen, 30, 13, 8), "\u2551 Edit \u2551");
  EXPECT_EQ(row_text(screen, 30, 14, 8), "\u255f\u2500\u2500\u2500\u2500\u2500\u2500\u2562");
  EXPECT_EQ(row_text(screen, 30, 15, 8), "\u2551 Copy \u2551");
  EXPECT_EQ(row_text(screen, 30, 16, 8), "\u255a\u2550\u2550\u2550\u2550\u2550\u2550\u255d");
  EXPECT_EQ(screen.at(30, 13).pen, pens.cell(' ', 0x1E, false).pen);
  EXPECT_EQ(screen.at(30, 15).pen, pens.cell(' ', 0x1E, false).pen);  // the bars stay
  // The highlight covers columns 31 to 36, between the bars. XOR with 77 swaps the colours digit
  // by digit: 1 becomes 6 and E becomes 9.
  EXPECT_EQ(screen.at(31, 15).pen, pens.cell(' ', 0x69, false).pen);  // 1E XOR 77
  EXPECT_EQ(screen.at(36, 15).pen, pens.cell(' ', 0x69, false).pen);

  EXPECT_EQ(screen.at(29, 14), Cell{});  // the halves left outside are blanks
  EXPECT_EQ(screen.at(38, 15), Cell{});
  EXPECT_FALSE(screen.cursor.visible);  // not through the box
}

// Four rows go to the top border, title, rule and bottom border, so ten rows leave six for the
// nine options. The fourth argument of place_menu is the first option to show.
TEST(Popup, TallerThanTheScreenShowsTheOptionsThatFitWithArrowsToTheRest) {
  document::MenuDocument doc;
  document::make_initial_document(doc);
  document::PopupMenu& tall = document::testing::add_menu(doc, "Nine");
  tall.Y_Loc = 2;
  for (char digit = '1'; digit <= '9'; ++digit) document::testing::add_option(tall, {digit});
  document::renumber_and_measure(doc);
  std::string image;
  document::write_compiled_menu(doc, image);
  const document::CompiledMenu menu = document::read_compiled_menu(image).file->menus.at(0);

  // 9 - 6 = 3 is the furthest start that still fills all six rows, so a request for 7 is brought
  // down to it.
  EXPECT_EQ(place_menu(menu, 80, 10, 7).first, 3);  // as far as six shown can go
  Box box = place_menu(menu, 80, 10, 2);
  // The menu asks for row 2, but a box of full screen height has to start at 0.
  EXPECT_EQ(box.row, 0);
  EXPECT_EQ(box.height, 10);
  EXPECT_EQ(box.shown, 6);
  EXPECT_EQ(option_at(box, 33, 3), 2);
  // Rows count from the first option shown: row 8 is the sixth row, 2 + 5 = 7.
  EXPECT_EQ(option_at(box, 33, 8), 7);
  EXPECT_EQ(option_at(box, 33, 9), std::nullopt);
  term::PcPens pens(false);
  Grid screen(80, 10);
  // The 7 is an index into all the options, not into the visible rows; it is the "8" drawn on row
  // 8.
  draw_menu(menu, box, 7, pens, false, screen);
  EXPECT_EQ(row_text(screen, 30, 1, 8), "\u2551 Nine \u2551");
  // The up arrow stands in the rule because "1" and "2" are hidden above; the down arrow in the
  // bottom border stands for "9".
  EXPECT_EQ(row_text(screen, 30, 2, 8), "\u255f\u2500\u2500\u2500\u2500\u2500\u25b2\u2562");
  EXPECT_EQ(row_text(screen, 30, 3, 8), "\u2551  3   \u2551");
  EXPECT_EQ(row_text(screen, 30, 8, 8), "\u2551  8   \u2551");
  EXPECT_EQ(row_text(screen, 30, 9, 8), "\u255a\u2550\u2550\u2550\u2550\u2550\u25bc\u255d");
  EXPECT_EQ(screen.at(31, 8).pen, pens.cell(' ', 0x70, false).pen);  // "8" highlighted
  EXPECT_EQ(screen.at(31, 7).pen, pens.cell(' ', 0x07, false).pen);
  Grid top(80, 10);
  draw_menu(menu, place_menu(menu, 80, 10, 0), std::nullopt, pens, false, top);
  // Starting at option 0 nothing is hidden above, so the rule has no arrow.
  EXPECT_EQ(row_text(top, 30, 2, 8), "\u255f\u2500\u2500\u2500\u2500\u2500\u2500\u2562");
}

TEST(Popup, OnAScreenSmallerThanTheBoxShowsWhatFits) {
  document::CompiledMenu menu = edit_menu();
  term::PcPens pens(false);
  Grid screen(6, 3);
  draw_menu(menu, place_menu(menu, 6, 3), std::nullopt, pens, false, screen);
  // The box starts at 0, 0 and is cut on the right: six of its eight columns are drawn, without
  // the closing bar.
  EXPECT_EQ(row_text(screen, 0, 1, 6), "\u2551 Edit");
}

}  // namespace
}  // namespace runtime
