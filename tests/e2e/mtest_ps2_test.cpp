// The PS/2 attribute screen through a real terminal: the mouse moves the selection bar, and
// what the screen sets in the emulated device is what the device then reports.
#include <gtest/gtest.h>

#include "mtest_session.h"

namespace {

// The selection bar (yellow on red) over the cell.
bool bar_at(PtySession& s, int col, int row) {
  return s.wait_for([&] { return s.view().cell(col, row).bg == kRed; });
}

TEST(MtestPs2, TheAttributeScreenSetsTheReportRateAndShowsTheDevicesStatus) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  ASSERT_TRUE(click(*s, 24, 13));  // PS/2 Mouse Attr.
  ASSERT_TRUE(
      s->wait_for([&] { return shows(*s, 1, 13, "*****     REPORT     STATUS     *****"); }));
  EXPECT_TRUE(shows(*s, 1, 14, "   Device Enable "));
  EXPECT_TRUE(shows(*s, 1, 15, "   Stream Mode       4 Count(s) / mm"));
  EXPECT_TRUE(shows(*s, 19, 16, " 100 Reports per second"));
  EXPECT_TRUE(shows(*s, 1, 23, "LEFT Button or KEY to select."));

  // The menu is live once its bar stands on an item: only a move after that counts, as
  // the menu puts the pointer on its last item when it opens.
  ASSERT_TRUE(s->wait_for([&] {
    for (int row = 2; row <= 6; ++row)
      if (s->view().cell(4, row).bg == kRed || s->view().cell(26, row).bg == kRed) return true;
    return false;
  }));
  s->send(sgr(35, 10, 3));  // over "3) Set Report Rate"
  ASSERT_TRUE(bar_at(*s, 4, 3));
  ASSERT_TRUE(click(*s, 10, 3));
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 3, 8, " 1)  10 rps/s "); }));
  s->send(sgr(35, 35, 8));  // over "3)  40 rps/s", the third of its row
  ASSERT_TRUE(bar_at(*s, 31, 8));
  ASSERT_TRUE(click(*s, 35, 8));
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 19, 16, "  40 Reports per second"); }));
  EXPECT_TRUE(shows(*s, 1, 14, "   Device Enable "));

  s->send("9");  // EXIT, by key
  ASSERT_TRUE(at_main_screen(*s));
  EXPECT_TRUE(shows(*s, 21, 13, "PS/2 Mouse Attr."));
  s->send("q");
  auto status = s->wait_exit();
  ASSERT_TRUE(status.has_value());
}

}  // namespace
