// The grid's tests through a real terminal: what they change in the driver is what the
// terminal then shows.
#include <gtest/gtest.h>

#include "mtest_session.h"

namespace {

// Waits until the text cursor stands at an entry, which is when typing reaches it.
bool entry_at(PtySession& s, int col, int row) {
  return s.wait_for([&] {
    return s.view().cursor_visible && s.view().cursor_col() == col && s.view().cursor_row() == row;
  });
}

// The pointer inverts the colours of the cell under it: on the grid (0x17) it is black on
// brown.
bool pointer_at(PtySession& s, int col, int row) {
  return s.wait_for([&] {
    auto cell = s.view().cell(col, row);
    return cell.bg == kBrown && cell.fg == kBlack;
  });
}

TEST(MtestGrid, SetXRangeConfinesThePointerAndSetCursorPosMovesIt) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  auto& view = s->view();

  ASSERT_TRUE(click(*s, 24, 7));  // Set X Range
  ASSERT_TRUE(entry_at(*s, 14, 21));
  EXPECT_TRUE(shows(*s, 2, 20, "Define X Range of Cursor Location. "));
  s->send("100\r");
  ASSERT_TRUE(entry_at(*s, 31, 21));
  s->send("200\r");
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 22, "X  100 to  200"); }));
  EXPECT_TRUE(shows(*s, 40, 23, "Y    0 to  199"));
  EXPECT_EQ(view.cell(45, 21).bg, kRed) << "the word RANGE marks a range in force";
  EXPECT_TRUE(shows(*s, 2, 23, "Press right button to reset range."));

  s->send(sgr(35, 70, 5));  // far right: the pointer stops at 200
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 19, "X  200  Y   40"); }));
  EXPECT_TRUE(pointer_at(*s, 25, 5));
  EXPECT_NE(view.cell(70, 5).bg, kBrown) << "not where the terminal's pointer is";
  s->send(sgr(35, 2, 5));  // far left: at 100
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 19, "X   96  Y   40"); }));
  EXPECT_TRUE(pointer_at(*s, 12, 5));

  ASSERT_TRUE(click(*s, 24, 4));  // Set Cursor Pos., reached inside the range
  ASSERT_TRUE(entry_at(*s, 12, 22));
  EXPECT_TRUE(shows(*s, 9, 20, "Set Cursor Position"));
  s->send("700\r");  // beyond the range: the driver keeps it at 200
  ASSERT_TRUE(entry_at(*s, 25, 22));
  s->send("60\r");
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 19, "X  200  Y   56"); }));
  EXPECT_TRUE(pointer_at(*s, 25, 7));
  EXPECT_FALSE(view.cursor_visible);

  ASSERT_TRUE(click(*s, 30, 2, 2));  // the right button resets the ranges
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 22, "X    0 to  639"); }));
  EXPECT_TRUE(shows(*s, 2, 23, "Press any key to EXIT."));
  s->send(sgr(35, 70, 5));
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 19, "X  560  Y   40"); }));

  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
}

}  // namespace
