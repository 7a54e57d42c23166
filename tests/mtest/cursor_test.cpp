#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;

TEST(Reset, BlockPointerWhereItWasAndTheRangesBack) {
  MtestRun run;
  run.started();
  run.click_grid_cell(kXRangeCell).wait_ms(100).type("100\r200\r").wait_ms(100);
  // The click lands at column 5, which the range moves to pixel 100 (column 12).
  run.click_grid_cell(kResetCell).wait_ms(200).checkpoint("installing");
  run.host.wait_ms(1500).checkpoint("reset");
  run.host.move_to_pixel(600, 5).wait_ms(50).checkpoint("moved");
  run.run();

  const auto& installing = run.host.at("installing").frame;
  EXPECT_EQ(row_text(installing, 21, 8, 20), "MOUSE DRIVER INSTALL");
  EXPECT_EQ(installing.attr_at(8, 21), 0x9F);
  EXPECT_EQ(installing.attr_at(5, 1), 0x4E) << "the cell is highlighted while it runs";

  const auto& reset = run.host.at("reset").frame;
  EXPECT_EQ(row_text(reset, 22, 40, 14), "X    0 to  639");
  EXPECT_EQ(row_text(reset, 21, 1, 36), std::string(36, ' ')) << "the status word is gone";
  EXPECT_EQ(row_text(reset, 23, 2, 22), "Press any key to EXIT.");
  EXPECT_EQ(reset.attr_at(45, 21), 0x1F);
  EXPECT_EQ(reset.attr_at(5, 1), 0x17);
  ASSERT_TRUE(reset.pointer);
  EXPECT_EQ(reset.pointer->col, 12);
  EXPECT_EQ(reset.pointer->row, 1);
  EXPECT_EQ(reset.shown_at(12, 1), 0x0FDB) << "a bright white full block replacing the cell";

  const auto& moved = run.host.at("moved").frame;
  ASSERT_TRUE(moved.pointer);
  EXPECT_EQ(moved.pointer->col, 75) << "the driver's range is free again";
}

// Steps of a show/hide case: grid cells, or a right click.
constexpr int kRightClick = -1;

struct ShowCase {
  const char* name;
  std::vector<int> steps;
  bool visible;
};

TEST(ShowAndHide, DisableHidesEnableOrTheRightButtonShowsAgain) {
  const ShowCase cases[] = {
      {"disable", {kDisableCell}, false},
      {"disable twice, enable once", {kDisableCell, kDisableCell, kEnableCell}, true},
      {"disable three times, enable once",
       {kDisableCell, kDisableCell, kDisableCell, kEnableCell},
       true},
      {"disable twice, right button", {kDisableCell, kDisableCell, kRightClick}, true},
      {"enable while shown", {kEnableCell}, true},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.started();
    for (int step : c.steps) {
      if (step == kRightClick)
        run.host.press(kRight).wait_ms(60).release(kRight);
      else
        run.click_grid_cell(step);
      run.host.wait_ms(1500);
    }
    run.host.checkpoint("end");
    run.run();
    const auto& f = run.host.at("end").frame;
    EXPECT_EQ(f.pointer.has_value(), c.visible) << c.name;
    if (c.visible) {
      EXPECT_EQ(row_text(f, 21, 1, 36), std::string(36, ' ')) << c.name;
      EXPECT_EQ(row_text(f, 23, 2, 22), "Press any key to EXIT.") << c.name;
    } else {
      EXPECT_EQ(row_text(f, 21, 12, 12), "HIDE  CURSOR") << c.name;
      EXPECT_EQ(row_text(f, 23, 1, 34), "Press Right button to show cursor.") << c.name;
      EXPECT_EQ(f.attr_at(1, 23), 0x9F) << c.name;
    }
  }
}

TEST(ShowAndHide, EnableShowsItsStatusWordForAWhile) {
  MtestRun run;
  run.started();
  run.click_grid_cell(kEnableCell).wait_ms(200).checkpoint("showing");
  run.run();
  const auto& f = run.host.at("showing").frame;
  EXPECT_EQ(row_text(f, 21, 12, 12), "SHOW  CURSOR");
  EXPECT_EQ(f.attr_at(12, 21), 0x9F);
}

struct ReadCase {
  const char* name;
  pc::MouseKind mouse;
  uint8_t held;
  std::vector<std::pair<int, std::string>> lines;  // row, text from column 9 for 21 cells
};

TEST(ReadButtons, FollowsTheButtonsAndThePosition) {
  const ReadCase cases[] = {
      {"ps2, right held",
       pc::MouseKind::ps2,
       kRight,
       {{20, " Left         Release"}, {21, "Right          Press "}, {22, std::string(21, ' ')}}},
      {"ps2, left held",
       pc::MouseKind::ps2,
       kLeft,
       {{20, " Left          Press "}, {21, "Right         Release"}}},
      {"pc mouse, middle held",
       pc::MouseKind::pcmouse,
       kMiddle,
       {{20, " Left         Release"},
        {21, "Middle         Press "},
        {22, "Right         Release"}}},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.settings.mouse = c.mouse;
    run.started();
    run.click_grid_cell(kReadButtonsCell).wait_ms(100);
    // Held long enough for a serial mouse's report.
    run.host.move_to_pixel(200, 100).wait_ms(30).press(c.held).wait_ms(150).checkpoint("held");
    run.host.release(c.held).wait_ms(150).key('x', 45).wait_ms(50).checkpoint("after");
    run.run();
    const auto& held = run.host.at("held").frame;
    for (const auto& [row, text] : c.lines) EXPECT_EQ(row_text(held, row, 9, 21), text) << c.name;
    EXPECT_EQ(row_text(held, 19, 40, 14), "X  200  Y   96") << c.name;
    EXPECT_EQ(held.attr_at(43, 18), 0xCF) << c.name;
    EXPECT_EQ(row_text(held, 23, 1, 35), "Press ANY key to quit this test.   ") << c.name;

    const auto& after = run.host.at("after").frame;
    EXPECT_EQ(row_text(after, 18, 43, 8), "POSITION") << c.name;
    EXPECT_EQ(after.attr_at(43, 18), 0x1F) << c.name;
    EXPECT_EQ(row_text(after, 23, 2, 22), "Press any key to EXIT.") << c.name;
    EXPECT_EQ(row_text(after, 20, 9, 21), std::string(21, ' ')) << c.name;
  }
}

TEST(ReadButtons, TheKeyThatEndsItIsConsumedWholeAndDoesNotEndTheProgram) {
  MtestRun run;
  run.started();
  run.click_grid_cell(kReadButtonsCell).wait_ms(100).key('x', 45).wait_ms(100);
  run.click_grid_cell(kReadButtonsCell).wait_ms(100).key(0, 72).wait_ms(100);  // Up arrow
  run.host.checkpoint("after");
  run.run();
  EXPECT_TRUE(run.script_ended) << "the program went on";
  EXPECT_FALSE(run.keys_left);
  EXPECT_EQ(row_text(run.host.at("after").frame, 23, 2, 22), "Press any key to EXIT.");
}

struct PositionCase {
  const char* name;
  int range_cell;  // -1: none
  const char* range;
  const char* typed;
  const char* position_line;
  bool drawn;
  int col, row;
};

TEST(SetPosition, MovesThePointerClampedOnlyFromAbove) {
  const PositionCase cases[] = {
      {"beyond the screen", -1, "", "700\r150\r", "X  632  Y  144", true, 79, 18},
      {"both empty", -1, "", "\r\r", "X    0  Y    0", true, 0, 0},
      {"below a Y range's maximum", kYRangeCell, "30\r100\r", "10\r150\r", "X    8  Y   96", true,
       1, 12},
      {"below 0 with a negative range", kXRangeCell, "-50\r300\r", "-30\r10\r", "X  -32  Y    8",
       false, 0, 0},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.started();
    if (c.range_cell >= 0) run.click_grid_cell(c.range_cell).wait_ms(100).type(c.range);
    run.click_grid_cell(kSetPositionCell).wait_ms(100).checkpoint("asking");
    run.host.type(c.typed).wait_ms(100).checkpoint("moved");
    run.run();
    const auto& asking = run.host.at("asking").frame;
    EXPECT_EQ(row_text(asking, 20, 9, 19), "Set Cursor Position") << c.name;
    EXPECT_EQ(row_text(asking, 22, 8, 16), "X =          Y =") << c.name;
    EXPECT_FALSE(asking.pointer) << c.name;

    const auto& moved = run.host.at("moved").frame;
    EXPECT_EQ(row_text(moved, 19, 40, 14), c.position_line) << c.name;
    EXPECT_EQ(moved.pointer.has_value(), c.drawn) << c.name;
    if (moved.pointer) {
      EXPECT_EQ(moved.pointer->col, c.col) << c.name;
      EXPECT_EQ(moved.pointer->row, c.row) << c.name;
    }
    EXPECT_EQ(row_text(moved, 22, 8, 16), std::string(16, ' ')) << c.name << ": idle again";
  }
}

struct CountCase {
  const char* name;
  pc::MouseKind mouse;
  int clicks_before;  // left clicks on the title box before the test
  bool releases;
  uint8_t chosen;
  const char* count_line;
};

TEST(ButtonCounts, ReportTheDriversCountForTheChosenButton) {
  const CountCase cases[] = {
      // The two clicks, the click on the cell and the press that chooses.
      {"left presses", pc::MouseKind::ps2, 2, false, kLeft, "Left Button has pressed 4 times"},
      {"left releases", pc::MouseKind::ps2, 2, true, kLeft, "Left Button has released 4 times"},
      {"right", pc::MouseKind::ps2, 0, false, kRight, "Right Button has pressed 1 times"},
      {"left with right", pc::MouseKind::microsoft, 0, false, kLeft | kRight,
       "Right Button has pressed 1 times"},
      {"middle", pc::MouseKind::pcmouse, 0, true, kMiddle, "Middle Button has released 1 times"},
      {"left with middle", pc::MouseKind::pcmouse, 0, false, kLeft | kMiddle,
       "Middle Button has pressed 1 times"},
      // No button has index 3: the highest of those down is reported.
      {"right with middle", pc::MouseKind::pcmouse, 0, false, kRight | kMiddle,
       "Middle Button has pressed 1 times"},
      {"all three", pc::MouseKind::pcmouse, 0, true, kLeft | kRight | kMiddle,
       "Middle Button has released 1 times"},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.settings.mouse = c.mouse;
    run.started();
    for (int i = 0; i < c.clicks_before; ++i) run.host.click_cell(70, 3);
    run.click_grid_cell(c.releases ? kReleasesCell : kPressesCell).wait_ms(100);
    run.host.checkpoint("asking").move_to_cell(45, 22).wait_ms(30);
    run.host.press(c.chosen).wait_ms(60).release(c.chosen).wait_ms(100).checkpoint("count");
    run.host.click_cell(10, 10, kRight).wait_ms(50).checkpoint("after");
    run.run();
    EXPECT_EQ(row_text(run.host.at("asking").frame, 20, 8, 23), "Press BUTTON to select.")
        << c.name;
    const auto& f = run.host.at("count").frame;
    EXPECT_EQ(row_text(f, 20, 2, 35), c.count_line + std::string(35 - strlen(c.count_line), ' '))
        << c.name;
    EXPECT_EQ(row_text(f, 21, 2, 21), "since last same call.") << c.name;
    EXPECT_EQ(row_text(f, 22, 2, 31),
              c.releases ? "LAST release at X : 360 Y : 176" : "LAST pressed at X : 360 Y : 176")
        << c.name;
    EXPECT_EQ(row_text(f, 23, 2, 35), "Press any button to continue.      ") << c.name;
    EXPECT_EQ(f.attr_at(2, 23), 0x9F) << c.name;
    const auto& after = run.host.at("after").frame;
    EXPECT_EQ(row_text(after, 20, 2, 35), std::string(35, ' ')) << c.name;
    EXPECT_EQ(row_text(after, 23, 2, 22), "Press any key to EXIT.") << c.name;
  }
}

TEST(ButtonCounts, TheQueryRestartsTheCount) {
  MtestRun run;
  run.started();
  for (int i = 0; i < 2; ++i) {
    run.click_grid_cell(kPressesCell).wait_ms(100).click_cell(45, 22).wait_ms(100);
    run.host.checkpoint("count " + std::to_string(i)).click_cell(45, 22).wait_ms(50);
  }
  run.run();
  EXPECT_EQ(row_text(run.host.at("count 0").frame, 20, 2, 31), "Left Button has pressed 2 times");
  // The click that continued, the click on the cell and the press that chose.
  EXPECT_EQ(row_text(run.host.at("count 1").frame, 20, 2, 31), "Left Button has pressed 3 times");
}

}  // namespace
