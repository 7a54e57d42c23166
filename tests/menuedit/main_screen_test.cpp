#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using menuedit::Region;
using testing_support::row_text;

// The main screen of a fresh document, pointer not drawn.
const std::vector<std::string> kMainScreen = {
    "┌──────────────────────────────────────────────────────╥──────╥────────────────┐",
    "│     Norvane  Mouse  Menu  Editor  Version  1.30      ║ File ║                │",
    "└──────────────────────────────────────────────────────╨──────╨────────────────┘",
    "                                                                                ",
    "┌─ ← ───────────▌ Menu   List ▐─────────── → ─┐  ┌────▌ Pre-Defined Action ▐───┐",
    "│                                             │  │                             │",
    "│                                             │  │  Lt_Btn     :   NO DEFINED  │",
    "│                                             │  │                             │",
    "│                                             │  │  Rt_Btn     :   NO DEFINED  │",
    "│                                             │  │                             │",
    "│                                             │  │  Mid_Btn    :   NO DEFINED  │",
    "│                                             │  │                             │",
    "└─────────────────────────────────────────────┘  │  Up_Active  :   Up          │",
    "                                                 │                             │",
    "┌─ ← ───────────▌ Macro  List ▐─────────── → ─┐  │  Dn_Active  :   Down        │",
    "│                                             │  │                             │",
    "│ Up         Right                            │  │  Lt_Active  :   Left        │",
    "│                                             │  │                             │",
    "│ Down                                        │  │  Rt_Active  :   Right       │",
    "│                                             │  │                             │",
    "│ Left                                        │  │  Sens. : X-     5  Y-    10 │",
    "│                                             │  │                             │",
    "└─────────────────────────────────────────────┘  └─────────────────────────────┘",
    "                                                                                ",
    "Status :                                                                        ",
};

struct Scheme {
  const char* name;
  bool mono;
  uint8_t title, panel, field, status, detail;
};

// The attribute a cell of the fresh main screen has.
uint8_t expected_attr(const Scheme& s, int col, int row) {
  bool list_field = (row == 6 || row == 8 || row == 10 || row == 16 || row == 18 || row == 20) &&
                    col >= 2 && col <= 44 && (col - 1) % 11 != 0;
  bool action_field = (row >= 6 && row <= 18 && row % 2 == 0 && col >= 67 && col <= 76) ||
                      (row == 20 && ((col >= 63 && col <= 67) || (col >= 73 && col <= 77)));
  if (row <= 2) return s.title;
  if (list_field || action_field) return s.field;
  if (row == 24) return col >= 55 ? s.detail : s.status;
  bool list_panel = col <= 46 && ((row >= 4 && row <= 12) || (row >= 14 && row <= 22));
  bool action_panel = col >= 49 && row >= 4 && row <= 22;
  return list_panel || action_panel ? s.panel : 0x07;
}

class MainScreen : public ::testing::TestWithParam<Scheme> {};

TEST_P(MainScreen, IsDrawnCellByCell) {
  const Scheme& s = GetParam();
  EditorRun run;
  run.settings.mono = s.mono;
  run.host.wait_ms(500).checkpoint("main");
  run.run();
  ASSERT_TRUE(run.script_ended);
  const pc::Frame& f = run.host.at("main").frame;
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(row_text(f, row), kMainScreen[size_t(row)]) << "row " << row;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      ASSERT_EQ(f.attr_at(col, row), expected_attr(s, col, row)) << "col " << col << " row " << row;
  // The pointer: centred by the driver reset, its cell's colours inverted.
  ASSERT_TRUE(f.pointer.has_value());
  EXPECT_EQ(f.pointer->col, 40);
  EXPECT_EQ(f.pointer->row, 12);
  EXPECT_EQ(f.pointer->screen_mask, 0x77FF);
  EXPECT_EQ(f.pointer->cursor_mask, 0x7700);
  EXPECT_FALSE(f.cursor.visible);
}

INSTANTIATE_TEST_SUITE_P(Adapters, MainScreen,
                         ::testing::Values(Scheme{"colour", false, 0x0B, 0x0A, 0x1A, 0x5A, 0x5E},
                                           Scheme{"mono", true, 0x07, 0x07, 0x78, 0x78, 0x78}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HitTest, RegionsAndTheirEdgeCells) {
  struct Case {
    int col, row;
    Region region;
  } cases[] = {
      {1, 3, Region::menu_list},     {45, 11, Region::menu_list},    {0, 5, Region::none},
      {46, 5, Region::none},         {79, 10, Region::none},         {20, 12, Region::none},
      {1, 13, Region::macro_list},   {45, 21, Region::macro_list},   {20, 22, Region::none},
      {50, 4, Region::action_panel}, {78, 21, Region::action_panel}, {50, 21, Region::action_panel},
      {49, 10, Region::none},        {50, 22, Region::none},         {55, 0, Region::file_label},
      {62, 2, Region::file_label},   {54, 1, Region::none},          {63, 1, Region::none},
      {47, 8, Region::none},         {30, 24, Region::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menuedit::hit_test(c.col, c.row), c.region) << c.col << "," << c.row;
}

TEST(MainLoop, FileLabelHighlightsItsFourLettersAndLeavingClearsIt) {
  EditorRun run;
  run.host.wait_ms(100).move_to_cell(55, 0).wait_ms(50).checkpoint("corner");
  run.host.move_to_cell(62, 2).wait_ms(50).checkpoint("other corner");
  run.host.move_to_cell(20, 5).wait_ms(50).checkpoint("menu list");
  run.host.move_to_cell(60, 1).wait_ms(50).checkpoint("again");
  run.host.move_to_cell(79, 1).wait_ms(50).checkpoint("frame");
  run.run();
  for (const char* name : {"corner", "other corner", "again"}) {
    const pc::Frame& f = run.host.at(name).frame;
    for (int col = 55; col <= 62; ++col) {
      bool lit = col >= 57 && col <= 60;
      EXPECT_EQ(f.attr_at(col, 1), lit ? 0x0B ^ 0x77 : 0x0B) << name << " col " << col;
    }
    EXPECT_EQ(message_of(f), "Disk I/O or End of Menu Editing") << name;
    EXPECT_EQ(detail_of(f), "") << name;
  }
  for (const char* name : {"menu list", "frame"}) {
    const pc::Frame& f = run.host.at(name).frame;
    EXPECT_EQ(f.attr_at(57, 1), 0x0B) << name;
    EXPECT_EQ(message_of(f), "") << name;
  }
}

TEST(StartUp, WithoutADriverTheMessageGoesToStandardOutput) {
  EditorRun run;
  run.settings.mouse = pc::MouseKind::none;
  run.run();
  EXPECT_FALSE(run.script_ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.host.standard_output_text(), "\r\n\r\n\aCannot find NoMouse\r\n\a");
  EXPECT_TRUE(run.final_frame.cursor.visible);
  EXPECT_EQ(run.final_frame.cursor.start, 6);
  EXPECT_EQ(run.final_frame.cursor.end, 7);
  EXPECT_EQ(row_text(run.final_frame, 0, 0, 20), "                    ")
      << "only the mode set has touched the screen";
}

}  // namespace
