#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing_harness.h"

namespace {

using testing_support::row_text;

constexpr uint8_t kName = 0x1A, kBox = 0x0C, kForm = 0x0D, kVideo = 0x07;

std::vector<std::string> numbered(const std::string& stem, int count) {
  std::vector<std::string> titles;
  for (int i = 1; i <= count; ++i) titles.push_back(stem + std::to_string(i));
  return titles;
}

// The rows of a drawing from `row`, `width` cells from column 7.
std::vector<std::string> drawing(const pc::Frame& f, int row, int rows, int width) {
  std::vector<std::string> lines;
  for (int i = 0; i < rows; ++i) lines.push_back(row_text(f, row + i, 7, width));
  return lines;
}

// "Edit" (first in the list, its view at column 7, row 7) with the given options.
void open_edit(EditingRun& run, const std::vector<std::string>& options) {
  run.setup = [options](document::MenuDocument& doc) { add_menu(doc, "Edit", options); };
  run.host.wait_ms(50);
  run.checkpoint("main").click(3, 6);
}

TEST(MenuView, AnEmptyMenuGetsItsFirstOptionFromTheOneItemBox) {
  EditingRun run;
  open_edit(run, {});
  run.checkpoint("open").hover(12, 8).checkpoint("title");
  run.click(10, 10).checkpoint("box").click(15, 12).checkpoint("entry");
  run.type("Copy\r").checkpoint("added").click(10, 10, kRight).checkpoint("closed");
  run.run_main();

  const pc::Frame& open = run.frame("open");
  EXPECT_EQ(drawing(open, 7, 5, 8),
            (std::vector<std::string>{"╔══════╗", "║ Edit ║", "╟──────╢", "║      ║", "╚══════╝"}));
  EXPECT_EQ(open.attr_at(7, 7), kVideo);
  EXPECT_TRUE(lit(open, 2, 6, 10, kName)) << "the list entry stays marked";
  EXPECT_FALSE(open.pointer.has_value());

  const pc::Frame& title = run.frame("title");
  EXPECT_EQ(message_of(title), "Modify Menu Entry");
  EXPECT_EQ(detail_of(title), "Edit");
  EXPECT_TRUE(lit(title, 9, 8, 4, kVideo));

  const pc::Frame& box = run.frame("box");
  EXPECT_EQ(row_text(box, 11, 13, 10), "╔════════╗");
  EXPECT_EQ(row_text(box, 12, 13, 10), "║  Add   ║");
  EXPECT_EQ(row_text(box, 13, 13, 10), "╚════════╝");
  EXPECT_TRUE(lit(box, 9, 10, 4, kVideo)) << "the clicked line stays marked";
  EXPECT_TRUE(lit(box, 15, 12, 6, kBox));
  EXPECT_EQ(message_of(box), "Add New Option");
  EXPECT_EQ(detail_of(box), "") << "the blank option has no title";
  EXPECT_EQ(row_text(run.frame("entry"), 13, 19, 12), "╔══OPTION══╗");

  EXPECT_EQ(
      drawing(run.frame("added"), 7, 5, 9),
      (std::vector<std::string>{"╔══════╗ ", "║ Edit ║ ", "╟──────╢ ", "║ Copy ║ ", "╚══════╝ "}));
  EXPECT_EQ(row_text(run.frame("added"), 12), row_text(run.frame("main"), 12));

  const pc::Frame& closed = run.frame("closed");
  const pc::Frame& main = run.frame("main");
  for (int row = 4; row <= 12; ++row) EXPECT_EQ(row_text(closed, row), row_text(main, row)) << row;
  ASSERT_TRUE(closed.pointer.has_value());
  EXPECT_EQ(closed.pointer->col, 3) << "back where the entry was clicked";
  EXPECT_EQ(closed.pointer->row, 6);
}

// "Long", third in the list (its view at column 7, row 11), with `options` options.
void open_third(EditingRun& run, int options) {
  run.setup = [options](document::MenuDocument& doc) {
    add_menu(doc, "A");
    add_menu(doc, "B");
    add_menu(doc, "Long", numbered("o", options));
  };
  run.host.wait_ms(50);
  run.click(3, 10);
}

TEST(MenuView, ErasingTheMenuFromItsTitleLineClosesTheView) {
  EditingRun run;
  run.setup = [](document::MenuDocument& doc) {
    doc.actions.slot[document::Lt_Btn] = &add_menu(doc, "Edit", {"Copy"});
    add_menu(doc, "View");
  };
  run.host.wait_ms(50);
  run.checkpoint("main").click(3, 6).click(10, 8).checkpoint("menu box");
  run.click(15, 11).click(15, 11).checkpoint("erased");
  run.run_main();
  EXPECT_EQ(row_text(run.frame("menu box"), 10, 13, 10), "║ Rename ║");
  const pc::Frame& erased = run.frame("erased");
  EXPECT_EQ(row_text(erased, 6, 2, 10), "View      ");
  EXPECT_EQ(row_text(erased, 8, 2, 10), "          ");
  EXPECT_EQ(row_text(erased, 6, 67, 10), "NO DEFINED");
  for (int row : {7, 9, 10, 11, 12})
    EXPECT_EQ(row_text(erased, row, 0, 47), row_text(run.frame("main"), row, 0, 47)) << row;
  ASSERT_TRUE(erased.pointer.has_value());
  EXPECT_EQ(erased.pointer->col, 3);
  EXPECT_EQ(erased.pointer->row, 6);
}

TEST(MenuView, FifteenOptionsMoveTheDrawingUpOverHalfTheEntry) {
  EditingRun run;
  open_third(run, 15);
  run.checkpoint("open");
  run.run_main();
  const pc::Frame& f = run.frame("open");
  EXPECT_EQ(row_text(f, 5, 7, 8), "╔══════╗");
  EXPECT_EQ(row_text(f, 6, 7, 8), "║ Long ║");
  EXPECT_EQ(row_text(f, 10, 7, 8), "║  o3  ║");
  EXPECT_EQ(row_text(f, 22, 7, 8), "║ o15  ║");
  EXPECT_EQ(row_text(f, 23, 7, 8), "╚══════╝");
  EXPECT_TRUE(lit(f, 2, 10, 5, kName)) << "only the five cells left of the drawing";
  EXPECT_EQ(row_text(f, 10, 2, 5), "Long ");
}

TEST(OptionBox, MovesUpNearTheBottomAndNamesItsOption) {
  EditingRun run;
  open_third(run, 8);
  run.click(9, 20).checkpoint("box").hover(15, 21).checkpoint("erase");
  run.run_main();
  const pc::Frame& box = run.frame("box");
  const std::vector<std::string> lines = {"╔════════╗", "║ Add ↑  ║", "║ Add ↓  ║", "║ Modify ║",
                                          "║ Rename ║", "║ Erase  ║", "╚════════╝"};
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(row_text(box, 16 + int(i), 13, 10), lines[i]) << i;
  EXPECT_EQ(box.attr_at(13, 16), kBox);
  EXPECT_TRUE(lit(box, 9, 20, 4, kVideo)) << "the option's line stays marked";
  EXPECT_EQ(message_of(box), "Add New Option Above this One");
  EXPECT_EQ(detail_of(box), "o7");
  EXPECT_EQ(message_of(run.frame("erase")), "Erase this Option Entry");
}

TEST(OptionBox, AddsAboveTheFirstAndAfterTheLast) {
  EditingRun run;
  open_edit(run, {"A", "B"});
  run.click(9, 10).click(15, 12).type("X\r").checkpoint("above");
  run.click(9, 12).click(15, 15).type("Y\r").checkpoint("after");
  run.run_main();
  EXPECT_EQ(drawing(run.frame("above"), 10, 4, 8),
            (std::vector<std::string>{"║  X   ║", "║  A   ║", "║  B   ║", "╚══════╝"}));
  EXPECT_EQ(drawing(run.frame("after"), 10, 5, 8),
            (std::vector<std::string>{"║  X   ║", "║  A   ║", "║  B   ║", "║  Y   ║", "╚══════╝"}));
}

TEST(OptionBox, TwentyOptionsAreTheMost) {
  EditingRun run;
  open_edit(run, numbered("o", 20));
  run.checkpoint("open").click(9, 3).checkpoint("box");
  run.click(15, 5).checkpoint("above").host.wait_ms(400);
  run.click(15, 6).checkpoint("after").host.wait_ms(400);
  run.checkpoint("still open");
  run.run_main();
  EXPECT_EQ(row_text(run.frame("open"), 0, 7, 8), "╔══════╗") << "20 options: from row 0";
  EXPECT_EQ(row_text(run.frame("open"), 23, 7, 8), "╚══════╝");
  for (const char* name : {"above", "after"}) {
    const pc::Snapshot& s = run.host.at(name);
    EXPECT_EQ(message_of(s.frame), "Option Entry > 19, Too Many !") << name;
    EXPECT_EQ(row_text(s.frame, 6, 19, 12), row_text(run.frame("box"), 6, 19, 12))
        << "no entry box";
  }
  EXPECT_EQ(run.host.at("after").bells, run.host.at("above").bells + 1);
  const pc::Frame& still = run.frame("still open");
  EXPECT_EQ(row_text(still, 4, 13, 10), "╔════════╗");
  EXPECT_EQ(row_text(still, 23, 7, 8), "╚══════╝") << "nothing added";
}

TEST(OptionBox, ADuplicateTitleStandsOnlyWhenConfirmed) {
  EditingRun run;
  open_edit(run, {"Copy"});
  run.click(9, 10).click(15, 13).type("Copy\r").checkpoint("question").host.wait_ms(400);
  run.click(15, 13, kRight).checkpoint("refused");
  run.click(15, 13).type("Copy\r").host.wait_ms(400);
  run.click(15, 13).checkpoint("accepted");
  run.run_main();
  const pc::Snapshot& question = run.host.at("question");
  EXPECT_EQ(message_of(question.frame), "Title Duplicated, Do You Want? (L_B/Yes)");
  const pc::Frame& refused = run.frame("refused");
  EXPECT_EQ(message_of(refused), "Add New Option After this One") << "the box stays open";
  EXPECT_EQ(row_text(refused, 11, 7, 6), "╚═════") << "the box covers the drawing's right edge";
  EXPECT_EQ(drawing(run.frame("accepted"), 10, 3, 8),
            (std::vector<std::string>{"║ Copy ║", "║ Copy ║", "╚══════╝"}));
}

TEST(OptionBox, RenameWidensTheDrawingAndEraseAsksFirst) {
  EditingRun run;
  open_edit(run, {"Copy", "Cut"});
  run.click(9, 10).click(15, 15).checkpoint("entry");
  run.type("Paste special\r").checkpoint("renamed");
  // The box of a line in the wider drawing stands further right.
  run.click(9, 11).click(25, 17).checkpoint("question").click(25, 17, kRight);
  run.checkpoint("kept").click(25, 17).click(25, 17).checkpoint("erased");
  run.run_main();
  EXPECT_EQ(row_text(run.frame("entry"), 16, 19, 12), "╔══Option══╗");
  EXPECT_EQ(
      drawing(run.frame("renamed"), 7, 6, 17),
      (std::vector<std::string>{"╔═══════════════╗", "║     Edit      ║", "╟───────────────╢",
                                "║ Paste special ║", "║      Cut      ║", "╚═══════════════╝"}));
  EXPECT_EQ(message_of(run.frame("question")), "Are You Sure ? (L_Btn/Yes)");
  EXPECT_EQ(run.host.at("question").bells, run.host.at("renamed").bells + 1);
  EXPECT_EQ(row_text(run.frame("kept"), 11, 7, 17), "║      Cut      ║");
  EXPECT_EQ(drawing(run.frame("erased"), 10, 2, 17),
            (std::vector<std::string>{"║ Paste special ║", "╚═══════════════╝"}));
  EXPECT_EQ(row_text(run.frame("erased"), 12), row_text(run.frame("main"), 12));
}

TEST(OptionDataDialog, ShowsNulNoDefinedAndTheCount) {
  EditingRun run;
  open_edit(run, {"Copy"});
  run.click(9, 10).click(15, 14).checkpoint("dialog");
  run.hover(20, 16).checkpoint("follow").hover(20, 17).checkpoint("states");
  run.run_main();
  const pc::Frame& f = run.frame("dialog");
  const std::vector<std::string> lines = {
      "╔═══════════════════════════╗", "║ Modify  Macro:  ( No:NUL) ║",
      "║ Follow Action: NO-DEFINED ║", "║    Modify  Mouse  State   ║",
      "╚═══════════════════════════╝"};
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(row_text(f, 14 + int(i), 19, 29), lines[i]) << i;
  EXPECT_EQ(f.attr_at(19, 14), kForm);
  EXPECT_EQ(f.attr_at(42, 15), kName);
  EXPECT_EQ(f.attr_at(36, 16), kName);
  EXPECT_EQ(message_of(f), "Define the Macro Data");
  EXPECT_EQ(detail_of(f), "Copy");
  EXPECT_TRUE(lit(f, 21, 15, 14, kForm));
  EXPECT_TRUE(lit(f, 15, 14, 4, kBox)) << "Modify stays marked";
  EXPECT_EQ(message_of(run.frame("follow")), "Define the Follow Action Entry");
  EXPECT_EQ(message_of(run.frame("states")), "Modify Mouse States");
  EXPECT_TRUE(lit(run.frame("states"), 21, 17, 24, kForm));
}

TEST(OptionDataDialog, StandsAtColumn50WhenTheBoxIsFarRight) {
  EditingRun run;
  run.setup = [](document::MenuDocument& doc) {
    for (const std::string& title : numbered("M", 9)) add_menu(doc, title);
    add_menu(doc, "Eighteen chars ttl", {"Copy"})
        .options.head()
        ->keys.codes.assign({'a', 'b', 'c', 'd', 'e', 'f', 'g'});
  };
  run.host.wait_ms(50);
  run.click(36, 6).click(42, 10).checkpoint("box").click(62, 14).checkpoint("dialog");
  run.run_main();
  EXPECT_EQ(row_text(run.frame("box"), 11, 60, 10), "╔════════╗");
  const pc::Frame& f = run.frame("dialog");
  EXPECT_EQ(row_text(f, 14, 50, 29), "╔═══════════════════════════╗");
  EXPECT_EQ(row_text(f, 15, 50, 29), "║ Modify  Macro:  ( No:  7) ║");
}

TEST(FollowAction, IsAMenuOrAMacroPickedInItsListOrNone) {
  EditingRun run;
  open_edit(run, {"Copy"});
  run.click(9, 10).click(15, 14).click(20, 16).checkpoint("box");
  run.click(45, 17).checkpoint("menu list").click(4, 6).checkpoint("menu");
  run.click(20, 16).click(45, 18).click(4, 18).checkpoint("macro");
  run.click(20, 16).click(45, 19).checkpoint("none");
  run.run_main();

  const pc::Frame& box = run.frame("box");
  const std::vector<std::string> lines = {"╔═══════════╗", "║   MENU    ║", "║   MACRO   ║",
                                          "║-  EMPTY  -║", "╚═══════════╝"};
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(row_text(box, 16 + int(i), 41, 13), lines[i]) << i;
  EXPECT_TRUE(lit(box, 21, 16, 14, kForm)) << "the label stays marked";

  const pc::Frame& list = run.frame("menu list");
  EXPECT_EQ(row_text(list, 6, 0, 12), "│ Edit      ") << "the list drawn over the view";
  EXPECT_EQ(row_text(list, 7, 7, 8), "        ");
  ASSERT_TRUE(list.pointer.has_value());

  const pc::Frame& menu = run.frame("menu");
  EXPECT_EQ(row_text(menu, 16, 36, 10), "Edit      ");
  EXPECT_EQ(row_text(menu, 8, 7, 8), "║ Edit ║") << "the view is back";
  EXPECT_FALSE(menu.pointer.has_value());
  EXPECT_EQ(row_text(run.frame("macro"), 16, 36, 10), "Down      ");
  EXPECT_EQ(row_text(run.frame("none"), 16, 36, 10), "NO-DEFINED");
}

TEST(FollowAction, ItsBoxRisesNearTheBottom) {
  EditingRun run;
  open_third(run, 8);
  run.click(9, 20).click(15, 19).checkpoint("dialog").click(20, 21).checkpoint("box");
  run.run_main();
  EXPECT_EQ(row_text(run.frame("dialog"), 19, 19, 29), "╔═══════════════════════════╗");
  const pc::Frame& box = run.frame("box");
  EXPECT_EQ(row_text(box, 19, 41, 13), "╔═══════════╗");
  EXPECT_EQ(row_text(box, 23, 41, 13), "╚═══════════╝");
  EXPECT_TRUE(lit(box, 21, 21, 14, kForm));
}

// The option's mouse state on the action panel, through the dialog's third item.
TEST(ModifyMouseStates, EveryChangeCanBeNoneNoChangeOrAValue) {
  EditingRun run;
  open_edit(run, {"Copy"});
  run.click(9, 10).click(15, 14).click(20, 17).checkpoint("panel");
  run.click(60, 6).checkpoint("button box").click(70, 10).checkpoint("released");
  run.click(60, 12).checkpoint("motion box").click(70, 14, kRight);
  run.click(62, 20).type("0\r").checkpoint("zero");
  run.click(72, 20).type("3\r").checkpoint("three");
  run.hover(60, 4).checkpoint("title row");
  run.click(60, 6, kRight).checkpoint("dialog");
  run.host.click_cell(20, 17, kRight).click_cell(20, 17, kRight).wait_ms(50);
  run.open_file_box();
  run.type_save_name("opt").click_cell(61, 4).wait_ms(200);
  run.run_main();

  const pc::Frame& panel = run.frame("panel");
  EXPECT_EQ(row_text(panel, 4, 49, 31), "┌────▌ Modify Mouse State ▐───┐");
  for (int row = 6; row <= 18; row += 2) EXPECT_EQ(row_text(panel, row, 67, 10), "NO CHANGE ");
  EXPECT_EQ(row_text(panel, 20, 52, 26), "Sens. : X-  NULL  Y-  NULL");
  EXPECT_TRUE(panel.pointer.has_value());

  const std::vector<std::string> button = {"╔═══════════╗", "║   MENU    ║", "║   MACRO   ║",
                                           "║-  EMPTY  -║", "║-NO CHANGE-║", "╚═══════════╝"};
  for (size_t i = 0; i < button.size(); ++i)
    EXPECT_EQ(row_text(run.frame("button box"), 7 + int(i), 67, 13), button[i]) << i;
  EXPECT_EQ(row_text(run.frame("released"), 6, 67, 10), "NO DEFINED");
  const std::vector<std::string> motion = {"╔═══════════╗", "║   MACRO   ║", "║-  EMPTY  -║",
                                           "║-NO CHANGE-║", "╚═══════════╝"};
  for (size_t i = 0; i < motion.size(); ++i)
    EXPECT_EQ(row_text(run.frame("motion box"), 13 + int(i), 67, 13), motion[i]) << i;
  EXPECT_EQ(row_text(run.frame("zero"), 20, 63, 5), " NULL") << "0 is taken for an option";
  EXPECT_EQ(message_of(run.frame("zero")), "X Movement Sensitivity (Pixel/Mickey)")
      << "no complaint";
  EXPECT_EQ(row_text(run.frame("three"), 20, 73, 5), "    3");
  EXPECT_EQ(message_of(run.frame("title row")), "") << "held below the title: no reset here";

  const pc::Frame& dialog = run.frame("dialog");
  EXPECT_EQ(row_text(dialog, 4, 49, 31), "┌────▌ Pre-Defined Action ▐───┐");
  EXPECT_EQ(row_text(dialog, 6, 67, 10), "NO DEFINED") << "the global Lt_Btn";
  EXPECT_EQ(row_text(dialog, 12, 67, 10), "Up        ");
  EXPECT_EQ(row_text(dialog, 15, 19, 29), "║ Modify  Macro:  ( No:NUL) ║");

  std::string kds = read_file(run.c / "OPT.KDS");
  EXPECT_NE(kds.find(" R 0 3  X00  X01  X01  X01  X01  X01  X01 "), std::string::npos) << kds;
}

}  // namespace
