#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing_harness.h"

namespace {

using testing_support::row_text;

constexpr uint8_t kName = 0x1A, kPanel = 0x0A, kBox = 0x0C;

TEST(ActionPanel, HoverLightsTheFieldAndNamesTheEventAndItsTarget) {
  struct Case {
    int col, row;
    const char* message;
    const char* detail;
    int lit_col, lit_width;  // width 0: nothing lit
    uint8_t attr;
  };
  const std::vector<Case> cases = {
      {60, 6, "Set Action when Left Button Press", "", 67, 10, kName},
      {50, 8, "Set Action when Right Button Press", "", 67, 10, kName},
      {78, 10, "Set Action when Middle Button Press", "", 67, 10, kName},
      {52, 12, "Set Action when Mouse Move Up", "Up", 67, 10, kName},
      {52, 14, "Set Action when Mouse Move Down", "Down", 67, 10, kName},
      {52, 16, "Set Action when Mouse Move Left", "Left", 67, 10, kName},
      {70, 18, "Set Action when Mouse Move Right", "Right", 67, 10, kName},
      {60, 20, "X Movement Sensitivity (Pixel/Mickey)", "", 63, 5, kName},
      {68, 20, "X Movement Sensitivity (Pixel/Mickey)", "", 63, 5, kName},
      {70, 20, "Y Movement Sensitivity (Pixel/Mickey)", "", 73, 5, kName},
      {54, 4, "Reset as Initial Action", "", 56, 18, kPanel},
      {75, 4, "Reset as Initial Action", "", 56, 18, kPanel},
      {69, 20, "", "", 0, 0, 0},
      {53, 4, "", "", 0, 0, 0},
      {76, 4, "", "", 0, 0, 0},
      {60, 7, "", "", 0, 0, 0},
      {60, 21, "", "", 0, 0, 0},
  };
  EditingRun run;
  run.host.wait_ms(50);
  for (size_t i = 0; i < cases.size(); ++i)
    run.hover(cases[i].col, cases[i].row).checkpoint(std::to_string(i));
  run.run_main();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const pc::Frame& f = run.frame(std::to_string(i));
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    EXPECT_EQ(message_of(f), c.message);
    EXPECT_EQ(detail_of(f), c.detail);
    if (c.lit_width > 0) {
      EXPECT_TRUE(lit(f, c.lit_col, c.row, c.lit_width, c.attr));
    }
    int lit_cells = 0;
    for (int row = 4; row <= 21; ++row)
      for (int col = 50; col <= 78; ++col) lit_cells += f.attr_at(col, row) & 0x40 ? 1 : 0;
    // Only a lit field has a light background in the panel (the pointer's cell aside).
    EXPECT_LE(lit_cells, c.lit_width + 1);
  }
}

// The action choice box of a slot, the document with or without a menu.
TEST(ActionChoiceBox, OffersMenuOnlyForButtonsAndOnlyWhenThereIsAMenu) {
  struct Case {
    const char* name;
    bool with_menu;
    int row;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"button, no menu", false, 6, {"   MACRO   ", "-  EMPTY  -"}},
      {"button, a menu", true, 8, {"   MENU    ", "   MACRO   ", "-  EMPTY  -"}},
      {"motion, a menu", true, 12, {"   MACRO   ", "-  EMPTY  -"}},
      {"motion, no menu", false, 18, {"   MACRO   ", "-  EMPTY  -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditingRun run;
    if (c.with_menu) run.setup = [](document::MenuDocument& doc) { add_menu(doc, "Edit"); };
    run.host.wait_ms(50).checkpoint("before");
    run.click(60, c.row).checkpoint("open");
    run.hover(70, c.row + 1 + int(c.items.size())).checkpoint("last");
    run.click(70, c.row + 2, kRight).checkpoint("closed");
    run.run_main();

    const pc::Frame& open = run.frame("open");
    std::vector<std::string> lines = {"╔═══════════╗"};
    for (const auto& item : c.items) lines.push_back("║" + item + "║");
    lines.push_back("╚═══════════╝");
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(row_text(open, c.row + 1 + int(i), 67, 13), lines[i]);
    EXPECT_EQ(open.attr_at(67, c.row + 1), kBox);
    EXPECT_TRUE(lit(open, 67, c.row, 10, kName)) << "the slot's value stays marked";
    EXPECT_TRUE(lit(open, 69, c.row + 2, 9, kBox)) << "the first item is lit";
    EXPECT_FALSE(open.pointer.has_value());
    const char* first_hint = c.items.size() == 3 ? "Select Menu Action" : "Select Macro Action";
    EXPECT_EQ(message_of(open), first_hint);
    EXPECT_EQ(message_of(run.frame("last")), "Release Mouse Action Definition")
        << "the pointer is held on the item rows";

    const pc::Frame& closed = run.frame("closed");
    const pc::Frame& before = run.frame("before");
    for (int row = 4; row <= 22; ++row)
      EXPECT_EQ(row_text(closed, row, 49, 31), row_text(before, row, 49, 31)) << row;
    ASSERT_TRUE(closed.pointer.has_value());
    EXPECT_EQ(closed.pointer->col, 67) << "put back on the slot's field";
    EXPECT_EQ(closed.pointer->row, c.row);
  }
}

TEST(ActionChoiceBox, EmptyReleasesASlotAndInitValueBindsItAgainOnlyOnYes) {
  EditingRun run;
  run.host.wait_ms(50);
  run.click(60, 14).click(70, 17).checkpoint("released");  // Dn_Active, EMPTY
  run.click(60, 4).checkpoint("question").click(62, 6, kRight).checkpoint("refused");
  run.click(60, 4).click(62, 6).checkpoint("reset");
  run.run_main();

  EXPECT_EQ(row_text(run.frame("released"), 14, 67, 10), "NO DEFINED");
  EXPECT_EQ(row_text(run.frame("released"), 15, 67, 13), "            │") << "the box has closed";

  const pc::Snapshot& question = run.host.at("question");
  EXPECT_EQ(row_text(question.frame, 5, 60, 15), "╔═════════════╗");
  EXPECT_EQ(row_text(question.frame, 6, 60, 15), "║ Init. Value ║");
  EXPECT_EQ(row_text(question.frame, 7, 60, 15), "╚═════════════╝");
  EXPECT_TRUE(lit(question.frame, 62, 6, 11, kBox));
  EXPECT_TRUE(lit(question.frame, 56, 4, 18, kPanel)) << "the panel title stays marked";
  EXPECT_EQ(message_of(question.frame), "Are You Sure ? (L_Btn/Yes)");
  EXPECT_EQ(question.bells, run.host.at("released").bells + 1);

  const pc::Frame& refused = run.frame("refused");
  EXPECT_EQ(row_text(refused, 14, 67, 10), "NO DEFINED");
  EXPECT_EQ(row_text(refused, 6, 52, 25), "Lt_Btn     :   NO DEFINED") << "the box has closed";
  ASSERT_TRUE(refused.pointer.has_value());
  EXPECT_EQ(refused.pointer->col, 57);
  EXPECT_EQ(refused.pointer->row, 4);

  EXPECT_EQ(row_text(run.frame("reset"), 14, 67, 10), "Down      ");
}

TEST(Sensitivity, MainTableTakesOneTo32767) {
  EditingRun run;
  run.host.wait_ms(50);
  run.click(62, 20).checkpoint("entry");
  // A complaint rings and pauses before the entry starts again.
  run.type("0\r").checkpoint("zero");
  run.host.wait_ms(400);
  run.type("32768").checkpoint("large");
  run.host.wait_ms(400);
  run.type("7\r").checkpoint("x");
  run.click(75, 20).type("32767").click(75, 20).checkpoint("y");  // a left click confirms
  run.click(75, 20).type("12").click(75, 20, kRight).checkpoint("cancelled");
  run.run_main();

  const pc::Frame& entry = run.frame("entry");
  EXPECT_EQ(row_text(entry, 21, 67, 12), "╔══X_SEN═══╗");
  EXPECT_EQ(message_of(run.frame("zero")), "Too small ( Min=    1 )");
  EXPECT_EQ(message_of(run.frame("large")), "Too Large ( Max=32767 )");
  const pc::Frame& x = run.frame("x");
  EXPECT_EQ(row_text(x, 20, 63, 5), "    7");
  EXPECT_EQ(row_text(x, 21, 67, 13), "            │") << "the entry box has closed";
  EXPECT_EQ(row_text(run.frame("y"), 20, 73, 5), "32767");
  EXPECT_EQ(row_text(run.frame("cancelled"), 20, 73, 5), "32767");
}

TEST(Sensitivity, ZeroFromAFileShowsAsTheNumberOnTheMainScreen) {
  EditingRun run;
  run.setup = [](document::MenuDocument& doc) { doc.actions.X_SEN = 0; };
  run.host.wait_ms(50).checkpoint("main");
  run.run_main();
  EXPECT_EQ(row_text(run.frame("main"), 20, 63, 5), "    0");
}

}  // namespace

namespace {

// Rt_Btn to the menu, Mid_Btn to the second macro, both picked in their lists; the file
// keeps the slot order Lt, Mid, Rt with the kind of each.
TEST(ListSelection, BindsButtonsToAMenuAndAMacroInTheirSlots) {
  EditingRun run;
  run.setup = [](document::MenuDocument& doc) { add_menu(doc, "Edit"); };
  run.host.wait_ms(50);
  run.click(60, 8).click(70, 10).checkpoint("menu list").hover(4, 6).checkpoint("entry");
  run.hover(12, 6).checkpoint("gap").click(4, 6).checkpoint("menu bound");
  run.click(60, 10).click(70, 13).checkpoint("macro list").hover(4, 18).checkpoint("macro");
  run.click(4, 18).checkpoint("macro bound");
  run.click(60, 6).click(70, 8).click(4, 16, kRight).checkpoint("cancelled");
  run.open_file_box();
  run.type_save_name("bound").click_cell(61, 4).wait_ms(200);
  run.run_main();

  const pc::Frame& list = run.frame("menu list");
  ASSERT_TRUE(list.pointer.has_value()) << "the pointer shows in the list";
  EXPECT_EQ(list.pointer->col, 2);
  EXPECT_EQ(list.pointer->row, 6);
  EXPECT_EQ(row_text(list, 10, 67, 13), "║   MENU    ║") << "the box waits for the list";
  const pc::Frame& entry = run.frame("entry");
  EXPECT_EQ(message_of(entry), "Select Menu Entry ( L_Btn/Yes )");
  EXPECT_EQ(detail_of(entry), "Edit");
  EXPECT_EQ(message_of(run.frame("gap")), "");
  const pc::Frame& bound = run.frame("menu bound");
  EXPECT_EQ(row_text(bound, 8, 67, 10), "Edit      ");
  EXPECT_EQ(row_text(bound, 9, 67, 13), "            │") << "the box has closed";

  const pc::Frame& macros = run.frame("macro list");
  ASSERT_TRUE(macros.pointer.has_value());
  EXPECT_EQ(macros.pointer->row, 16);
  EXPECT_EQ(message_of(run.frame("macro")), "Select Macro Entry ( L_Btn/Yes )");
  EXPECT_EQ(row_text(run.frame("macro bound"), 10, 67, 10), "Down      ");

  const pc::Frame& cancelled = run.frame("cancelled");
  EXPECT_EQ(row_text(cancelled, 6, 67, 10), "NO DEFINED") << "a right click in the list";
  EXPECT_EQ(row_text(cancelled, 7, 67, 13), "            │") << "the box has closed";

  std::string kds = read_file(run.c / "BOUND.KDS");
  EXPECT_EQ(kds.substr(0, 26), " 5 10  1 4  X00  X22  X11 ");
}

}  // namespace
