#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;
using testing_support::utf32;
using testing_support::utf8;

// The main screen as a user sees it after start-up in PS/2 mode, pointer not drawn.
const std::vector<std::string> kMainScreen = {
    "┌─────────────────┐┌─────────────────┐┌─────────────────┐┌─────────────────────┐",
    "│ Reset           ││ Enable Cursor   ││ Disable Cursor  ││   Norvane  Mouse    │",
    "└─────────────────┘└─────────────────┘└─────────────────┘│ Test Program V3.40  │",
    "┌─────────────────┐┌─────────────────┐┌─────────────────┐│                     │",
    "│ Read Btn. & Pos.││ Set Cursor Pos. ││ Get Btn. Press  ││ Copyright (c) 2026  │",
    "└─────────────────┘└─────────────────┘└─────────────────┘│   (R) NORVANE       │",
    "┌─────────────────┐┌─────────────────┐┌─────────────────┐│ The Norvane authors │",
    "│ Get Btn. Release││ Set X Range     ││ Set Y Range     ││  Free to use, copy  │",
    "└─────────────────┘└─────────────────┘└─────────────────┘│     and change.     │",
    "┌─────────────────┐┌─────────────────┐┌─────────────────┐│                     │",
    "│ Text Cursor     ││ Motion Number   ││ Movement/Pixel  ││          ║          │",
    "└─────────────────┘└─────────────────┘└─────────────────┘│ ╔════════╬════════╗ │",
    "┌─────────────────┐┌─────────────────┐┌─────────────────┐│ ║        ║        ║ │",
    "│ Conditional OFF ││ PS/2 Mouse Attr.││ Resolution      ││ ║        ║        ║ │",
    "└─────────────────┘└─────────────────┘└─────────────────┘│ ║        ║        ║ │",
    "┌─────────────────┐┌─────────────────┐┌─────────────────┐│ ║        ║        ║ │",
    "│ Report Rate     ││ Tracking Speed  ││ EXIT            ││ ╠════════╩════════╣ │",
    "└─────────────────┘└─────────────────┘└─────────────────┘│ ║                 ║ │",
    "┌─────────>>>  Message  <<<──────────┐┌─>> POSITION  <<─┐│ ║                 ║ │",
    "├────────────────────────────────────┤│ X  320  Y   96  ││ ║                 ║ │",
    "│                                    │└─────────────────┘│ ║                 ║ │",
    "│                                    │┌──>>> RANGE <<<──┐│ ║    PS/2 Mode    ║ │",
    "│                                    ││ X    0 to  639  ││ ║                 ║ │",
    "│ Press any key to EXIT.             ││ Y    0 to  199  ││ ╚═════════════════╝ │",
    "└────────────────────────────────────┘└─────────────────┘└─────────────────────┘",
};

const std::vector<std::string> kThreeButtonMouse = {
    "╔═════╦══╩══╦═════╗", "║     ║     ║     ║", "║     ║     ║     ║",
    "║     ║     ║     ║", "║     ║     ║     ║", "╠═════╩═════╩═════╣",
};

struct ModeCase {
  const char* name;
  pc::MouseKind mouse;
  std::optional<uint16_t> reported_mode;
  bool mono;
  const char* mode_line;      // body row 21, columns 60-76
  int mode_first, mode_last;  // the columns the mode line's attribute covers
  bool three_buttons;
};

// Replaces `width` columns of a UTF-8 row from `col` on.
std::string splice(const std::string& row, int col, const std::string& piece) {
  std::u32string wide = utf32(row);
  std::u32string part = utf32(piece);
  wide.replace(size_t(col), part.size(), part);
  return utf8(wide);
}

class MainScreen : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MainScreen, IsDrawnCellByCell) {
  const ModeCase& c = GetParam();
  MtestRun run;
  run.settings.mouse = c.mouse;
  run.settings.reported_mode = c.reported_mode;
  run.settings.mono = c.mono;
  run.host.wait_ms(3000).checkpoint("main");
  run.run();
  ASSERT_TRUE(run.script_ended);
  const pc::Frame& f = run.host.at("main").frame;

  std::vector<std::string> expected = kMainScreen;
  if (c.three_buttons)
    for (int row = 11; row <= 16; ++row)
      expected[size_t(row)] =
          splice(expected[size_t(row)], 59, kThreeButtonMouse[size_t(row - 11)]);
  expected[21] = splice(expected[21], 60, c.mode_line);
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(row_text(f, row), expected[size_t(row)]) << "row " << row;

  // Attributes by region: grid, boxes, mouse picture, mode line.
  const uint8_t grid = c.mono ? 0x07 : 0x17, box = c.mono ? 0x07 : 0x1F,
                picture = c.mono ? 0x07 : 0x1A, mode = c.mono ? 0x70 : 0x1C;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      uint8_t want = row < 18 && col < 57 ? grid : box;
      if (row >= 11 && row <= 23 && col >= 59 && col <= 77) want = picture;
      if (row == 21 && col >= c.mode_first && col <= c.mode_last) want = mode;
      ASSERT_EQ(f.attr_at(col, row), want) << "col " << col << " row " << row;
    }
  }

  // The pointer: centred by the reset, shown by inverting the cell's colours.
  ASSERT_TRUE(f.pointer.has_value());
  EXPECT_EQ(f.pointer->col, 40);
  EXPECT_EQ(f.pointer->row, 12);
  EXPECT_EQ(f.shown_at(40, 12), (uint16_t(grid << 8 | 0xC4) & 0x77FF) ^ 0x7700);
  EXPECT_FALSE(f.cursor.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MainScreen,
    ::testing::Values(
        ModeCase{"ps2_colour", pc::MouseKind::ps2, {}, false, "    PS/2 Mode    ", 63, 73, false},
        ModeCase{"ps2_mono", pc::MouseKind::ps2, {}, true, "    PS/2 Mode    ", 63, 73, false},
        ModeCase{
            "microsoft", pc::MouseKind::microsoft, {}, false, " Microsoft  Mode ", 61, 75, false},
        ModeCase{"pcmouse", pc::MouseKind::pcmouse, {}, false, "  PC Mouse Mode  ", 61, 75, true},
        ModeCase{
            "pcmouse_mono", pc::MouseKind::pcmouse, {}, true, "  PC Mouse Mode  ", 61, 75, true},
        ModeCase{"unknown", pc::MouseKind::ps2, uint16_t(7), false, "                 ", 0, -1,
                 false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
