#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;

// The attribute of every cell of a button field, or -1 when they differ.
int field_attr(const pc::Frame& f, int first_col, int width) {
  int attr = f.attr_at(first_col, 12);
  for (int row = 12; row <= 15; ++row)
    for (int col = first_col; col < first_col + width; ++col)
      if (f.attr_at(col, row) != attr) return -1;
  return attr;
}

TEST(Lamps, TwoButtonPictureLightsWhileHeld) {
  MtestRun run;
  run.host.wait_ms(2000).move_to_cell(70, 5).wait_ms(20);
  run.host.press(kLeft).wait_ms(20).checkpoint("left held");
  run.host.press(kRight).wait_ms(20).checkpoint("both held");
  run.host.release(kLeft | kRight).wait_ms(20).checkpoint("released");
  run.host.press(kMiddle).wait_ms(20).checkpoint("middle held");
  run.run();
  const auto& held = run.host.at("left held").frame;
  EXPECT_EQ(field_attr(held, 60, 8), 0x40);
  EXPECT_EQ(field_attr(held, 69, 8), 0x1A);  // never lit yet: the picture's colours
  const auto& both = run.host.at("both held").frame;
  EXPECT_EQ(field_attr(both, 60, 8), 0x40);
  EXPECT_EQ(field_attr(both, 69, 8), 0x40);
  const auto& released = run.host.at("released").frame;
  EXPECT_EQ(field_attr(released, 60, 8), 0x10);
  EXPECT_EQ(field_attr(released, 69, 8), 0x10);
  // No middle button in this mode: nothing changes.
  EXPECT_EQ(run.host.at("middle held").frame.text, released.text);
}

TEST(Lamps, ThreeButtonPictureInPcMouseMode) {
  MtestRun run;
  run.settings.mouse = pc::MouseKind::pcmouse;
  run.settings.mono = true;
  // A serial mouse's packet takes some 42 ms on the line.
  run.host.wait_ms(2000).move_to_cell(70, 5).wait_ms(60);
  run.host.press(kMiddle).wait_ms(60).checkpoint("middle held");
  run.host.release(kMiddle).press(kRight).wait_ms(120).checkpoint("right held");
  run.run();
  const auto& middle = run.host.at("middle held").frame;
  EXPECT_EQ(field_attr(middle, 60, 5), 0x07);
  EXPECT_EQ(field_attr(middle, 66, 5), 0x70);
  EXPECT_EQ(field_attr(middle, 72, 5), 0x07);
  const auto& right = run.host.at("right held").frame;
  EXPECT_EQ(field_attr(right, 66, 5), 0x07);
  EXPECT_EQ(field_attr(right, 72, 5), 0x70);
}

TEST(PositionLine, FollowsThePointerInWholeCells) {
  MtestRun run;
  run.host.wait_ms(2000).move_to_pixel(150, 30).wait_ms(20).checkpoint("moved");
  run.host.move_to_pixel(639, 199).wait_ms(20).checkpoint("corner");
  run.run();
  const auto& moved = run.host.at("moved").frame;
  EXPECT_EQ(row_text(moved, 19, 40, 14), "X  144  Y   24");
  ASSERT_TRUE(moved.pointer);
  EXPECT_EQ(moved.pointer->col, 18);
  EXPECT_EQ(moved.pointer->row, 3);
  EXPECT_EQ(row_text(run.host.at("corner").frame, 19, 40, 14), "X  632  Y  192");
}

TEST(Exit, AKeyEndsTheProgramAndIsConsumed) {
  MtestRun run;
  run.settings.drives = {{'A', "."}, {'C', "."}};
  run.settings.current_drive = 'C';
  run.host.wait_ms(2000).key('q', 16);
  run.run();
  EXPECT_FALSE(run.script_ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.keys_left);
  EXPECT_EQ(run.drive_at_end, 'C');
  const pc::Frame& f = run.final_frame;
  for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(f, row), std::string(80, ' '));
}

TEST(Exit, TheExitCellEndsTheProgram) {
  MtestRun run;
  run.host.wait_ms(2000).click_cell(40, 16);
  run.run();
  EXPECT_FALSE(run.script_ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(row_text(run.final_frame, 16), std::string(80, ' '));
}

TEST(Exit, APressAndReleaseArrivingTogetherStillChooseTheCell) {
  for (auto mouse : {pc::MouseKind::ps2, pc::MouseKind::microsoft}) {
    MtestRun run;
    run.settings.mouse = mouse;
    run.host.wait_ms(2000).move_to_cell(40, 16).wait_ms(100).press(kLeft).release(kLeft);
    run.run();
    EXPECT_FALSE(run.script_ended) << "the EXIT cell ran";
  }
}

TEST(Exit, ClicksOutsideTheGridRunNothing) {
  MtestRun run;
  run.host.wait_ms(2000);
  for (auto [col, row] : {std::pair{60, 3}, {10, 20}, {45, 22}, {56, 18}})
    run.host.click_cell(col, row);
  run.host.checkpoint("after");
  run.run();
  EXPECT_TRUE(run.script_ended) << "still running";
  const auto& f = run.host.at("after").frame;
  EXPECT_EQ(row_text(f, 16, 38, 19), "│ EXIT            │");
  for (int row = 0; row < 18; ++row) EXPECT_EQ(f.attr_at(5, row), 0x17) << "nothing highlighted";
}

struct HitCase {
  int col, row;
  uint8_t left_state;
  int cell;
};

TEST(HitCell, MapsThePointerToACellOnlyWhileTheLeftButtonIsDown) {
  const HitCase cases[] = {
      {18, 3, 1, 3},   {20, 3, 1, 4},   {0, 0, 1, 0},    {56, 17, 1, 17}, {57, 0, 1, 18},
      {79, 24, 1, 18}, {10, 18, 1, 18}, {40, 24, 1, 18}, {38, 15, 1, 17}, {20, 3, 2, 18},
      {20, 3, 0, 18},  {254, 3, 1, 18}, {5, 255, 1, 18},
  };
  MtestRun run;
  run.run([&](mtest::TestProgram& p) {
    for (const auto& c : cases) {
      p.pointer_col = uint8_t(c.col);
      p.pointer_row = uint8_t(c.row);
      p.left_state = c.left_state;
      EXPECT_EQ(p.hit_cell(), c.cell) << "col " << c.col << " row " << c.row;
    }
  });
  EXPECT_EQ(mtest::cell_tests[3], 3);
  EXPECT_EQ(mtest::cell_tests[4], 4);
  EXPECT_EQ(mtest::cell_tests[13], 19);
  EXPECT_EQ(mtest::cell_tests[17], 99);
  EXPECT_EQ(mtest::cell_tests[18], 20);
}

struct DriverCase {
  const char* name;
  pc::MouseKind mouse;
  uint16_t version;
  bool starts;
};

class DriverCheck : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverCheck, AMissingOrOldDriverStopsTheProgramWithTheMessage) {
  MtestRun run;
  run.settings.mouse = GetParam().mouse;
  run.settings.driver_version = GetParam().version;
  run.host.wait_ms(3000).checkpoint("after start");
  run.run();
  if (GetParam().starts) {
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(run.host.bells(), 0);
    EXPECT_EQ(row_text(run.host.at("after start").frame, 1, 0, 8), "│ Reset ");
    return;
  }
  EXPECT_FALSE(run.script_ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.host.standard_output_text(),
            "\a\aNorvane mouse driver not install or version error.\r\n");
  EXPECT_EQ(run.host.bells(), 2);
  const pc::Frame& f = run.final_frame;
  EXPECT_EQ(row_text(f, 6, 14, 52), "║  Norvane   (R) Mouse Test Program  Version 3.40  ║");
  EXPECT_EQ(row_text(f, 23, 0, 50), "Norvane mouse driver not install or version error.");
  EXPECT_TRUE(f.cursor.visible);
  EXPECT_EQ(f.cursor.row, 24);
  EXPECT_EQ(f.cursor.col, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverCheck,
                         ::testing::Values(DriverCase{"none", pc::MouseKind::none, 0x0700, false},
                                           DriverCase{"v0240", pc::MouseKind::ps2, 0x0240, false},
                                           DriverCase{"v0241", pc::MouseKind::ps2, 0x0241, true},
                                           DriverCase{"negative", pc::MouseKind::ps2, 0x8241,
                                                      false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Title, ChangesColourTwiceBeforeTheMainScreen) {
  MtestRun run;
  run.host.wait_ms(100).checkpoint("drawn").wait_ms(600).checkpoint("first").wait_ms(400);
  run.host.checkpoint("second").wait_ms(1000).checkpoint("main");
  run.run();
  auto title_attr = [&](const char* at) { return run.host.at(at).frame.attr_at(14, 5); };
  EXPECT_EQ(title_attr("drawn"), 0x0E);
  EXPECT_EQ(title_attr("first"), 0x70);
  EXPECT_EQ(title_attr("second"), 0x71);
  EXPECT_EQ(row_text(run.host.at("main").frame, 1, 0, 8), "│ Reset ");
}

TEST(RightButton, ResetsRangesOnceAfterARangeTest) {
  // Ranges set the way a range test leaves them, then the right button.
  MtestRun ranged;
  ranged.host.wait_ms(50).checkpoint("set").press(kRight).wait_ms(50).checkpoint("reset");
  ranged.run([&](mtest::TestProgram& p) {
    p.driver_mode = 4;
    p.draw_main_screen();
    p.x_min = 100;
    p.x_max = 50;
    p.range_set = 1;
    p.apply_ranges();
    p.show_idle_prompt();
    for (;;) p.poll_mouse();
  });
  const auto& set = ranged.host.at("set").frame;
  EXPECT_EQ(row_text(set, 22, 40, 14), "X   50 to  100");
  EXPECT_EQ(row_text(set, 23, 2, 34), "Press right button to reset range.");
  const auto& f = ranged.host.at("reset").frame;
  EXPECT_EQ(row_text(f, 22, 40, 14), "X    0 to  639");
  EXPECT_EQ(row_text(f, 23, 2, 22), "Press any key to EXIT.");
  EXPECT_EQ(f.attr_at(2, 23), 0x1F);
}

}  // namespace
