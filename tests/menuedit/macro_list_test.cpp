#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists_harness.h"

namespace {

using menuedit::Editor;
using testing_support::row_text;

constexpr uint8_t kLeft = 1, kRight = 2;
constexpr uint8_t kName = 0x1A, kBox = 0x0C;

using Fields = std::vector<std::string>;

TEST(MacroList, HoveringAnEntryHighlightsItAndGapsAndOtherRowsDoNot) {
  struct Case {
    int col, row;
    const char* message;
    const char* detail;
    int lit_col;  // the first highlighted cell, or -1
  } cases[] = {
      {2, 16, "Macro List ( Press L_Btn for Editing )", "Up", 2},
      {22, 16, "Macro List ( Press L_Btn for Editing )", "Right", 13},
      {11, 20, "Macro List ( Press L_Btn for Editing )", "Left", 2},
      {12, 16, "", "", -1},  // the gap before the second column
      {24, 16, "", "", -1},  // past the last macro
      {5, 17, "", "", -1},
      {45, 20, "", "", -1},
      {20, 14, "Add a New Macro Entry", "", 17},
  };
  for (const Case& c : cases) {
    ListsRun run;
    run.host.wait_ms(50).move_to_cell(c.col, c.row).wait_ms(50).checkpoint("hover");
    run.main_loop();
    const pc::Frame& f = run.at("hover");
    EXPECT_EQ(message_of(f), c.message) << c.col << "," << c.row;
    EXPECT_EQ(detail_of(f), c.detail) << c.col << "," << c.row;
    const int width = c.row == 14 ? 13 : 10;
    for (int col = 1; col < 46; ++col) {
      uint8_t attr = f.attr_at(col, c.row);
      bool lit = attr == (kName ^ 0x77) || attr == (0x0A ^ 0x77);
      EXPECT_EQ(lit, c.lit_col >= 0 && col >= c.lit_col && col < c.lit_col + width)
          << c.col << "," << c.row << ": " << col;
    }
  }
}

TEST(MacroList, FourteenMacrosScrollByColumnsToEitherBoundary) {
  ListsRun run;
  run.host.wait_ms(50);
  for (int i = 0; i < 5; ++i) run.click(3, 14).check("left " + std::to_string(i)).host.wait_ms(400);
  for (int i = 0; i < 5; ++i)
    run.click(43, 14).check("right " + std::to_string(i)).host.wait_ms(400);
  run.main_loop([](Editor& e) { add_macros(e.document, 14); });

  EXPECT_EQ(list_fields(run.at("left 0"), 16)[0], "Right");
  EXPECT_EQ(list_fields(run.at("left 3"), 16),
            (Fields{"M13", "M14", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(run.bells_between("left 0", "left 3"), 0);
  EXPECT_EQ(message_of(run.at("left 4")), "End of Macro List Boundary");
  EXPECT_EQ(run.bells_between("left 3", "left 4"), 1);
  EXPECT_EQ(list_fields(run.at("left 4"), 16)[0], "M13") << "nothing moved";
  EXPECT_EQ(list_fields(run.at("right 0"), 16)[0], "M10");
  EXPECT_EQ(list_fields(run.at("right 3"), 16), (Fields{"Up", "Down", "Left", "Right", "M5", "M6",
                                                        "M7", "M8", "M9", "M10", "M11", "M12"}));
  EXPECT_EQ(message_of(run.at("right 4")), "End of Macro List Boundary");
  EXPECT_EQ(run.bells_between("right 3", "right 4"), 1);
}

TEST(MacroList, AddingTheThirteenthMacroBringsItIntoView) {
  ListsRun run;
  run.host.wait_ms(50);
  run.click(20, 14).check("box").click(25, 16).check("entry");
  run.host.type("Thirteen\r").wait_ms(100).checkpoint("added");
  run.main_loop([](Editor& e) { add_macros(e.document, 12); });

  const pc::Frame& box = run.at("box");
  EXPECT_EQ(row_text(box, 15, 24, 17), "╔═══════════════╗");
  EXPECT_EQ(row_text(box, 16, 24, 17), "║ Add New Macro ║");
  EXPECT_EQ(row_text(box, 17, 24, 17), "╚═══════════════╝");
  EXPECT_EQ(box.attr_at(24, 15), kBox);
  EXPECT_EQ(box.attr_at(17, 14), 0x0A ^ 0x77) << "the title that opened the box stays lit";
  EXPECT_EQ(box.attr_at(26, 16), kBox ^ 0x77) << "the item under the pointer";
  EXPECT_EQ(message_of(box), "Add a New Macro");
  EXPECT_EQ(row_text(run.at("entry"), 17, 30, 12), "╔══Macro═══╗");

  const pc::Frame& added = run.at("added");
  EXPECT_EQ(list_fields(added, 16), (Fields{"Right", "M5", "M6", "M7", "M8", "M9", "M10", "M11",
                                            "M12", "Thirteen", "", ""}));
  EXPECT_EQ(row_text(added, 15, 24, 17), std::string(17, ' ')) << "the box has closed";
}

TEST(MacroList, TitlesAlreadyTakenAreRefused) {
  const Fields initial = {"Up", "Down", "Left", "Right", "", "", "", "", "", "", "", ""};
  struct Case {
    const char* name;
    bool rename;  // Rename in the box of Up, or Add on the title
    std::string typed;
    bool refused;
  } cases[] = {
      {"add a duplicate", false, "Down", true},
      {"rename to its own title", true, "Up", true},
      {"rename, case differs", true, "UP", false},
  };
  for (const Case& c : cases) {
    ListsRun run;
    run.host.wait_ms(50);
    if (c.rename) {
      run.click(5, 16).click(11, 19);
    } else {
      run.click(20, 14).click(25, 16);
    }
    run.host.type(c.typed + "\r").wait_ms(50).checkpoint("typed").wait_ms(400).checkpoint("after");
    if (c.refused) run.click(11, 18, kRight).check("closed");
    run.main_loop();
    const pc::Frame& after = run.at("after");
    if (c.refused) {
      EXPECT_EQ(message_of(run.at("typed")), "Macro Title Duplicated") << c.name;
      EXPECT_EQ(list_fields(run.at("closed"), 16), initial) << c.name;
      EXPECT_EQ(c.rename ? row_text(after, 19, 8, 10) : row_text(after, 16, 24, 17),
                c.rename ? "║ Rename ║" : "║ Add New Macro ║")
          << c.name << ": the box stays open";
    } else {
      EXPECT_EQ(list_fields(after, 16)[0], "UP") << c.name;
    }
  }
}

TEST(MacroList, TheFirstFourMacrosCannotBeErasedTheFifthCanAndItsBindingGoes) {
  ListsRun run;
  run.host.wait_ms(50);
  run.click(5, 16).click(11, 20).check("reserved").host.wait_ms(400);
  run.click(11, 20, kRight);
  run.click(16, 18).click(22, 20).check("question").click(22, 20, kRight).check("kept");
  run.click(22, 20).click(22, 20).check("erased");
  run.main_loop([](Editor& e) {
    add_macros(e.document, 5);
    e.document.actions.slot[document::Lt_Btn] = e.document.macros.head()->next->next->next->next;
  });

  EXPECT_EQ(message_of(run.at("reserved")), "This Macro is Reserved, Cannot Erase");
  EXPECT_EQ(run.host.at("reserved").bells, 1);
  EXPECT_EQ(message_of(run.at("question")), "Are You Sure ? (L_Btn/YES)");
  EXPECT_EQ(run.host.at("question").bells, 2);
  EXPECT_EQ(row_text(run.at("kept"), 6, 67, 10), "M5        ");
  const pc::Frame& erased = run.at("erased");
  EXPECT_EQ(list_fields(erased, 16)[4], "");
  EXPECT_EQ(row_text(erased, 6, 67, 10), "NO DEFINED") << "the action panel is redrawn";
  EXPECT_EQ(row_text(erased, 18, 20, 10), "          ") << "the box has closed";
}

TEST(MacroList, ModifyEditsTheKeysAndComesBackToTheBox) {
  ListsRun run;
  run.host.wait_ms(50);
  run.click(5, 18).click(11, 18).check("window");
  run.host.key(3, 46).wait_ms(200).press(kLeft | kRight).wait_ms(50).release(kLeft | kRight);
  run.check("back").click(11, 19).host.type("South\r").wait_ms(100).checkpoint("renamed");
  std::vector<document::KeyCode> codes;
  run.main_loop(nullptr, [&](Editor& e) { codes = e.document.macros.head()->next->keys.codes; });

  EXPECT_EQ(row_text(run.at("window"), 5, 3, 4), "[DN]");
  EXPECT_EQ(row_text(run.at("back"), 19, 8, 10), "║ Rename ║") << "the box is open again";
  EXPECT_EQ(codes, (std::vector<document::KeyCode>{-80, 3}));
  EXPECT_EQ(row_text(run.at("renamed"), 14, 67, 10), "South     ")
      << "Dn_Active shows the new title";
  EXPECT_EQ(list_fields(run.at("renamed"), 16)[1], "South");
}

TEST(MacroList, TheBoxWorksOnTheMacroTheClickLandsOn) {
  // Pressed over "Left", released over "Down" in one burst: the release is the first poll
  // that sees the pointer on "Down".
  ListsRun run;
  run.host.wait_ms(50).move_to_cell(5, 20).wait_ms(50).press(kLeft).wait_ms(50);
  run.host.move_to_cell(5, 18).release(kLeft);
  run.check("box");
  run.main_loop();
  EXPECT_EQ(detail_of(run.at("box")), "Down");
}

// The macro list in selection mode: where each left click leaves the selection.
TEST(MacroList, SelectionModeChoosesOnlyRealMacros) {
  struct Case {
    int col, row;
    bool valid;
    const char* title;
  } cases[] = {
      {5, 16, true, "Up"},     {16, 16, true, "Right"},  {12, 16, false, nullptr},
      {5, 17, false, nullptr}, {27, 16, false, nullptr}, {20, 14, false, nullptr},
      {3, 14, false, nullptr},
  };
  for (const Case& c : cases) {
    ListsRun run;
    run.host.wait_ms(50).click_cell(c.col, c.row).wait_ms(50).checkpoint("after");
    bool valid = false;
    std::string title;
    run.run([&](Editor& e) {
      for (;;) {
        e.poll_pointer();
        e.macro_panel_click(true);
        if (e.editor_state.left_state != menuedit::BUTTON_RELEASED) continue;
        valid = e.selection_valid;
        if (valid) title = e.selected_macro->title;
      }
    });
    EXPECT_EQ(valid, c.valid) << c.col << "," << c.row;
    if (c.valid) {
      EXPECT_EQ(title, c.title) << c.col << "," << c.row;
      EXPECT_EQ(message_of(run.at("after")), "Select Macro Entry ( L_Btn/Yes )");
    }
    if (c.col == 20) {
      EXPECT_EQ(row_text(run.at("after"), 16, 24, 5), "     ") << "no Add box";
    }
  }
}

}  // namespace
