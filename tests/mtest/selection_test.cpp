// The PS/2 screens' selection widgets: the attribute menu and the numbered lists.
#include "mtest/ps2/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;
constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kText = 0x1F, kBar = 0x4E;

struct PointCase {
  const char* name;
  mtest::ChoiceList list;
  int col, row;  // where the user points and clicks
  int item;
};

const mtest::ChoiceList kRates = mtest::kReportRateList, kResolutions = mtest::kResolutionList,
                        kSizes = mtest::kPackageSizeList, kCommands = mtest::kCommandList;

class ListPointer : public ::testing::TestWithParam<PointCase> {};

// A click returns the item under the pointer; over an empty slot of a short last row, the one
// above it.
TEST_P(ListPointer, AClickReturnsTheItemUnderThePointer) {
  const PointCase& c = GetParam();
  MtestRun run;
  run.host.wait_ms(100).move_to_cell(c.col, c.row).wait_ms(40).checkpoint("pointing");
  run.host.press(kLeftButton).wait_ms(60).release(kLeftButton).wait_ms(40);
  int item = 0;
  run.run([&](mtest::TestProgram& p) { item = mtest::choice_list(p, kText, kBar, true, c.list); });
  EXPECT_EQ(item, c.item);
  // The bar lies over the item returned.
  const pc::Frame& f = run.host.at("pointing").frame;
  int bar_col = (c.item - 1) % c.list.per_row * c.list.width + 3;
  int bar_row = (c.item - 1) / c.list.per_row + 8;
  EXPECT_EQ(f.attr_at(bar_col, bar_row), kBar);
  EXPECT_EQ(f.attr_at(bar_col + c.list.width - 1, bar_row), kBar);
  int bar_cells = 0;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) bar_cells += f.attr_at(col, row) == kBar;
  EXPECT_EQ(bar_cells, c.list.width) << "one bar only";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListPointer,
    ::testing::Values(PointCase{"ResolutionRightOfItem4MiddleColumn", kResolutions, 25, 9, 2},
                      PointCase{"ResolutionRightOfItem4LastColumn", kResolutions, 45, 9, 3},
                      PointCase{"ResolutionItem4", kResolutions, 5, 9, 4},
                      PointCase{"SizesLastRowThirdColumn", kSizes, 35, 10, 6},
                      PointCase{"SizesLastRowSecondColumn", kSizes, 20, 10, 8},
                      PointCase{"RatesLastRowSecondColumn", kRates, 20, 10, 5},
                      PointCase{"RatesItem7", kRates, 5, 10, 7},
                      PointCase{"RatesOutsideTheWindow", kRates, 70, 2, 3},
                      PointCase{"CommandsLastItem", kCommands, 40, 11, 8},
                      PointCase{"CommandsFirstItem", kCommands, 3, 8, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChoiceList, DrawsItsItemsAndTheTypingPosition) {
  MtestRun run;
  run.host.wait_ms(100).checkpoint("drawn").type("4");
  run.run([&](mtest::TestProgram& p) { mtest::choice_list(p, kText, kBar, true, kCommands); });
  const pc::Frame& f = run.host.at("drawn").frame;
  EXPECT_EQ(row_text(f, 8, 3, 46), " 1)  Resend             2)  Set Default       ");
  EXPECT_EQ(row_text(f, 11, 3, 46), " 7)  Read Data          8)  EXIT to PS/2 Attr.");
  EXPECT_EQ(row_text(f, 12, 3, 6), " ==>  ");
  EXPECT_EQ(f.cursor.col, 8);
  EXPECT_EQ(f.cursor.row, 12);
}

// Keys select too: digits beyond the list, 0, other keys and the halves of an extended key
// leave it waiting. Without the mouse no bar follows the pointer.
TEST(ChoiceList, OnlyDigitsOfTheListSelectWhenTheMouseIsNotAllowed) {
  MtestRun run;
  run.host.wait_ms(100).move_to_cell(25, 8).wait_ms(40).checkpoint("pointed");
  run.host.type("0").type("5").key(0, 49).wait_ms(20).type("x").checkpoint("still waiting");
  run.host.type("3");
  int item = 0;
  run.run([&](mtest::TestProgram& p) {
    item = mtest::choice_list(p, kText, kBar, false, kResolutions);
  });
  EXPECT_EQ(item, 3);
  for (const char* at : {"pointed", "still waiting"})
    for (int col = 3; col < 54; ++col) ASSERT_EQ(run.host.at(at).frame.attr_at(col, 8), kText);
  // Each key is echoed at the typing position.
  EXPECT_EQ(row_text(run.host.at("still waiting").frame, 9, 20, 7), " ==> x ");
}

struct MenuCase {
  int col, row;
  int item;
};

TEST(AttributeMenu, AClickReturnsTheItemAndThePointerComesBackToItNextTime) {
  // Row 6 right of column 24 belongs to item 8; the ninth item stands alone at its left.
  const MenuCase cases[] = {{40, 6, 8}, {10, 6, 9}, {10, 2, 1}, {30, 2, 2}, {40, 4, 6}};
  MtestRun run;
  run.host.wait_ms(100);
  for (const MenuCase& c : cases) {
    run.host.move_to_cell(c.col, c.row).wait_ms(40).press(kLeftButton).wait_ms(60);
    run.host.release(kLeftButton).wait_ms(200);
  }
  run.host.checkpoint("again").type("9");
  std::vector<int> items;
  run.run([&](mtest::TestProgram& p) {
    for (size_t i = 0; i <= std::size(cases); ++i)
      items.push_back(mtest::attribute_menu(p, kText, kBar, true));
  });
  ASSERT_EQ(items.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(items[i], cases[i].item) << i;
  EXPECT_EQ(items.back(), 9);
  // Placed over the last item pointed at: the right column, row 4.
  const pc::Frame& f = run.host.at("again").frame;
  EXPECT_EQ(row_text(f, 19, 43, 11), "208  Y   32");
  EXPECT_EQ(f.attr_at(26, 4), kBar);
  EXPECT_EQ(f.attr_at(54, 4), kBar);
  EXPECT_EQ(f.attr_at(25, 4), kText);
  EXPECT_EQ(row_text(f, 1, 1, 33), "*** Make a following choice ==>  ");
  EXPECT_EQ(row_text(f, 4, 1, 53), "    5) Read Device Type   6) Init. & Set Data Package");
  EXPECT_EQ(row_text(f, 23, 1, 29), "LEFT Button or KEY to select.");
}

TEST(AttributeMenu, WithoutTheMouseNineReturnsAtOnce) {
  MtestRun run;
  run.host.wait_ms(100).move_to_cell(10, 3).wait_ms(40).checkpoint("pointed").type("9");
  int item = 0;
  run.run([&](mtest::TestProgram& p) { item = mtest::attribute_menu(p, kText, kBar, false); });
  EXPECT_EQ(item, 9);
  const pc::Frame& f = run.host.at("pointed").frame;
  EXPECT_EQ(f.attr_at(4, 3), kText);
  EXPECT_EQ(row_text(f, 23, 1, 29), "Press KEY to select.         ");
}

TEST(AbsRemainder, TruncatesTowardZeroAndDropsTheSign) {
  EXPECT_EQ(mtest::abs_remainder(300, 236), 64);
  EXPECT_EQ(mtest::abs_remainder(-5, 236), 5);
  EXPECT_EQ(mtest::abs_remainder(236, 236), 0);
  EXPECT_EQ(mtest::abs_remainder(-300, 236), 64);
  EXPECT_EQ(mtest::abs_remainder(7, 3), 1);
}

}  // namespace
