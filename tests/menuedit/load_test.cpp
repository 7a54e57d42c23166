#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/decompile.h"
#include "menuedit/document/menu_text.h"
#include "test_documents.h"

namespace {

using testing_support::row_text;

constexpr uint8_t kRight = 2;

std::string corpus(const std::string& name) {
  return read_file(std::string(KDS_CORPUS_DIR) + "/" + name);
}

// The picker's rows from row 4 down, as text.
std::vector<std::string> picker(const pc::Frame& f, int rows) {
  std::vector<std::string> out;
  for (int row = 4; row < 4 + rows; ++row) out.push_back(row_text(f, row, 62, 16));
  return out;
}

std::vector<std::string> picker_of(const std::string& drive, const std::vector<int>& numbers) {
  std::vector<std::string> out = {"╓─↑─── " + drive + ": ───↓─╖"};
  for (int n : numbers) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.KDS", n);
    out.push_back("║      " + std::string(name) + " ║");
  }
  out.push_back("╙──────────────╜");
  return out;
}

TEST(Picker, ShowsTenNamesInOrderAndScrollsToEitherEnd) {
  EditorRun run;
  for (int n = 12; n >= 1; --n) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.kds", n);
    run.c.put(name, "");
  }
  run.c.put("OTHER.TXT", "");
  std::filesystem::create_directory(run.c / "DIR.KDS");
  run.open_file_box();
  run.click_item(3).checkpoint("open");
  for (int i = 1; i <= 3; ++i) run.host.click_cell(64, 4).checkpoint("up " + std::to_string(i));
  run.host.click_cell(75, 4).checkpoint("down 1").click_cell(75, 4).click_cell(75, 4);
  run.host.checkpoint("down 3").move_to_cell(70, 7).wait_ms(50).checkpoint("hover");
  run.run();

  auto first_ten = [](int from) {
    std::vector<int> n;
    for (int i = from; i < from + 10; ++i) n.push_back(i);
    return n;
  };
  const pc::Snapshot& open = run.host.at("open");
  EXPECT_EQ(picker(open.frame, 12), picker_of("C", first_ten(1)));
  EXPECT_EQ(open.frame.attr_at(62, 4), 0x0C);
  EXPECT_EQ(picker(run.host.at("up 1").frame, 12), picker_of("C", first_ten(2)));
  EXPECT_EQ(picker(run.host.at("up 2").frame, 12), picker_of("C", first_ten(3)));
  const pc::Snapshot& end = run.host.at("up 3");
  EXPECT_EQ(picker(end.frame, 12), picker_of("C", first_ten(3)));
  // "No More File" is written over by the hint of the arrow at the next poll: the bell says it.
  EXPECT_EQ(end.bells, run.host.at("up 2").bells + 1);
  EXPECT_EQ(run.host.at("up 2").bells, open.bells);
  EXPECT_EQ(picker(run.host.at("down 1").frame, 12), picker_of("C", first_ten(2)));
  const pc::Snapshot& start = run.host.at("down 3");
  EXPECT_EQ(picker(start.frame, 12), picker_of("C", first_ten(1)));
  EXPECT_EQ(start.bells, end.bells + 1);

  const pc::Frame& hover = run.host.at("hover").frame;
  for (int col = 63; col <= 76; ++col)
    EXPECT_EQ(hover.attr_at(col, 7), col >= 64 && col <= 75 ? 0x0C ^ 0x77 : 0x0C) << col;
  EXPECT_EQ(message_of(hover), "L_Btn - Select Menu File");
  EXPECT_EQ(detail_of(hover), "F03.KDS");
}

TEST(Picker, WithoutFilesOpensEmptySoTheDriveCanBeChanged) {
  EditorRun run;
  run.open_file_box();
  run.click_item(3).checkpoint("message").wait_ms(kBeepPauseMs).checkpoint("open");
  run.host.click_cell(70, 9, kRight).wait_ms(50).checkpoint("closed");
  run.run();
  EXPECT_EQ(message_of(run.host.at("message").frame), "Menu Data File (~.KDS) not Exist");
  EXPECT_EQ(picker(run.host.at("open").frame, 2), picker_of("C", {}));
  const pc::Frame& closed = run.host.at("closed").frame;
  EXPECT_EQ(row_text(closed, 3, 59, 9), "║ Load  ║") << "back in the File box";
  EXPECT_EQ(row_text(closed, 4, 68, 9), "Action ▐─") << "the picker has gone";
  EXPECT_EQ(closed.attr_at(61, 3), 0x0C ^ 0x77);
}

TEST(DriveBox, HoveringPicksTheDriveAndARightClickKeepsThePreviousOne) {
  EditorRun run;
  DriveDir b("B");
  run.settings.drives.push_back({'B', b.path});
  run.c.put("F01.KDS", "");
  b.put("F02.KDS", "");
  b.put("F03.KDS", "");
  run.open_file_box();
  run.click_item(3).click_cell(69, 4).checkpoint("drive box");
  run.host.move_to_cell(73, 6).wait_ms(50).checkpoint("hover B").click_cell(73, 6, kRight);
  run.host.wait_ms(50).checkpoint("kept").click_cell(69, 4).click_cell(73, 6).wait_ms(50);
  run.host.checkpoint("changed").click_cell(69, 4).click_cell(73, 8).wait_ms(100);
  run.host.checkpoint("missing drive").wait_ms(kBeepPauseMs).checkpoint("back");
  run.run();

  const pc::Frame& box = run.host.at("drive box").frame;
  const std::vector<std::string> drives = {"╓────╖", "║ A: ║", "║ B: ║", "║ C: ║",
                                           "║ D: ║", "║ E: ║", "║ F: ║", "╙────╜"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row_text(box, 4 + i, 71, 6), drives[size_t(i)]);
  EXPECT_EQ(box.attr_at(71, 4), 0x0D);
  EXPECT_EQ(message_of(box), "Device A:") << "the pointer starts on drive A";

  const pc::Frame& hover = run.host.at("hover B").frame;
  EXPECT_EQ(message_of(hover), "Device B:");
  EXPECT_EQ(hover.attr_at(73, 6), 0x0D ^ 0x77);
  EXPECT_EQ(hover.attr_at(74, 6), 0x0D ^ 0x77);
  EXPECT_EQ(hover.attr_at(75, 6), 0x0D);

  EXPECT_EQ(picker(run.host.at("kept").frame, 3), picker_of("C", {1}));
  EXPECT_EQ(picker(run.host.at("changed").frame, 4), picker_of("B", {2, 3}));
  EXPECT_EQ(message_of(run.host.at("missing drive").frame), "Disk D: Error");
  const pc::Frame& back = run.host.at("back").frame;
  EXPECT_EQ(row_text(back, 4, 59, 19), "║ Save  ║Action ▐──") << "the picker has closed";
  EXPECT_EQ(message_of(back), "Load Menu Data from Disk");
  EXPECT_EQ(run.drive_at_end, 'B') << "the drive of the last list shown";
}

TEST(LoadFlow, CancellingThePickerOrTheConfirmationLeavesTheDocument) {
  EditorRun run;
  run.c.put("DEMO.KDS", corpus("ok-worked-example.KDS"));
  run.open_file_box();
  run.click_item(3).click_cell(66, 5).checkpoint("asked").click_cell(66, 5, kRight);
  run.host.wait_ms(50).checkpoint("still open").click_cell(66, 5, kRight).wait_ms(50);
  run.host.checkpoint("cancelled");
  run.run();
  const pc::Snapshot& asked = run.host.at("asked");
  EXPECT_EQ(message_of(asked.frame), "L_Btn/Loading, R_Btn/Abort");
  EXPECT_EQ(asked.bells, 1);
  EXPECT_EQ(picker(run.host.at("still open").frame, 1)[0], "╓─↑─── C: ───↓─╖");
  const pc::Frame& cancelled = run.host.at("cancelled").frame;
  EXPECT_EQ(row_text(cancelled, 5, 59, 9), "║ Abort ║");
  EXPECT_EQ(row_text(cancelled, 6, 2, 10), "          ") << "no menu came in";
  EXPECT_EQ(row_text(cancelled, 1, 64, 10), "          ");
}

TEST(LoadFlow, ALoadedDocumentSavesAsTheMenuToolWritesIt) {
  for (const char* file : {"ok-worked-example.KDS", "ok-mouse-state.KDS", "ok-no-macros.KDS"}) {
    EditorRun run;
    run.c.put("DEMO.KDS", corpus(file));
    run.open_file_box();
    run.load_file(0);
    run.open_file_box();
    run.click_item(4).checkpoint("entry");
    run.host.type(std::string(14, '\b') + "copy\r").wait_ms(50).click_cell(61, 4).wait_ms(100);
    run.run();
    EXPECT_EQ(detail_of(run.host.at("entry").frame), "C:DEMO.KDS") << file;
    EXPECT_EQ(row_text(run.final_frame, 1, 64, 10), "C:DEMO.KDS") << file;

    DriveDir ref("ref");
    std::string tool = MENUTOOL;
    std::string in = (run.c / "DEMO.KDS").string();
    ASSERT_EQ(std::system((tool + " compile " + in + " " + (ref / "R.KDB").string()).c_str()), 0);
    ASSERT_EQ(std::system((tool + " rewrite " + in + " " + (ref / "R.KDS").string()).c_str()), 0);
    EXPECT_EQ(read_file(run.c / "COPY.KDB"), read_file(ref / "R.KDB")) << file;
    EXPECT_EQ(read_file(run.c / "COPY.KDS"), read_file(ref / "R.KDS")) << file;
    EXPECT_EQ(read_file(run.c / "DEMO.KDS"), corpus(file)) << "loading changes no file";
  }
}

TEST(LoadFlow, ADamagedFileBringsBackTheInitialDocument) {
  EditorRun run;
  run.c.put("DEMO.KDS", corpus("ok-worked-example.KDS"));
  run.c.put("ZDAMAGED.KDS", corpus("damaged-cut-codes.KDS"));
  run.open_file_box();
  run.load_file(0).wait_ms(100).checkpoint("loaded");
  run.open_file_box();
  run.click_item(3).click_cell(66, 6).wait_ms(50).click_cell(66, 6).wait_ms(100);
  run.host.checkpoint("message").wait_ms(400).checkpoint("after");
  run.run();
  EXPECT_EQ(row_text(run.host.at("loaded").frame, 6, 2, 10), "Edit      ");
  EXPECT_EQ(message_of(run.host.at("message").frame), "Disk I/O Error - File (~.KDS) Error");
  const pc::Frame& after = run.host.at("after").frame;
  EXPECT_EQ(row_text(after, 6, 2, 10), "          ");
  EXPECT_EQ(row_text(after, 6, 67, 10), "NO DEFINED");
  EXPECT_EQ(row_text(after, 16, 2, 21), "Up         Right     ");
  EXPECT_EQ(row_text(after, 20, 63, 15), "    5  Y-    10");
  EXPECT_EQ(row_text(after, 1, 64, 12), "            ") << "the document has no file";
  EXPECT_EQ(row_text(after, 5, 59, 9), "         ") << "the File box has closed";
  EXPECT_EQ(read_file(run.c / "ZDAMAGED.KDS"), corpus("damaged-cut-codes.KDS"));
}

// The file named on the command line, opened before the main loop starts.
TEST(StartFile, OpensAsLoadWouldAndSavesGoToIt) {
  EditorRun run;
  run.c.put("demo.kds", corpus("ok-worked-example.KDS"));
  run.start_file = "C:DEMO.KDS";
  run.host.wait_ms(100).checkpoint("started");
  run.open_file_box();
  run.click_item(4).checkpoint("entry");
  run.host.type("\r").wait_ms(50).click_cell(61, 4).wait_ms(100);
  run.run();
  const pc::Frame& started = run.host.at("started").frame;
  EXPECT_EQ(row_text(started, 6, 2, 10), "Edit      ");
  EXPECT_EQ(row_text(started, 6, 67, 10), "Edit      ") << "Lt_Btn is bound to it";
  EXPECT_EQ(row_text(started, 1, 64, 10), "C:DEMO.KDS");
  EXPECT_EQ(detail_of(run.host.at("entry").frame), "C:DEMO.KDS");
  // The save replaces the file it was opened from, whatever the case of its name.
  EXPECT_EQ(document::testing::file_names(run.c.path),
            (std::vector<std::string>{"DEMO.KDB", "demo.kds"}));
  EXPECT_EQ(read_file(run.c / "demo.kds"), corpus("ok-worked-example.KDS"));
}

TEST(StartFile, ADamagedFileGivesTheLoadMessageAndTheInitialDocument) {
  EditorRun run;
  run.c.put("DEMO.KDS", corpus("damaged-cut-codes.KDS"));
  run.start_file = "C:DEMO.KDS";
  run.host.wait_ms(50).checkpoint("message").wait_ms(kBeepPauseMs + 100).checkpoint("after");
  run.run();
  EXPECT_EQ(message_of(run.host.at("message").frame), "Disk I/O Error - File (~.KDS) Error");
  EXPECT_EQ(run.host.at("message").bells, 1);
  const pc::Frame& after = run.host.at("after").frame;
  EXPECT_EQ(row_text(after, 6, 2, 10), "          ");
  EXPECT_EQ(row_text(after, 16, 2, 21), "Up         Right     ");
  EXPECT_EQ(row_text(after, 20, 63, 15), "    5  Y-    10");
  EXPECT_EQ(row_text(after, 1, 64, 12), "            ") << "as after Load: no file name";
  EXPECT_EQ(read_file(run.c / "DEMO.KDS"), corpus("damaged-cut-codes.KDS"));
}

TEST(StartFile, AFileNotThereYetIsTheNameOfTheFirstSave) {
  EditorRun run;
  run.start_file = "C:NEW.KDS";
  run.host.wait_ms(100).checkpoint("started");
  run.open_file_box();
  run.click_item(4);
  run.host.type("\r").wait_ms(50).click_cell(61, 4).wait_ms(100);
  run.run();
  const pc::Snapshot& started = run.host.at("started");
  EXPECT_EQ(row_text(started.frame, 1, 64, 10), "C:NEW.KDS ");
  EXPECT_EQ(message_of(started.frame), "");
  EXPECT_EQ(started.bells, 0);
  EXPECT_EQ(document::testing::file_names(run.c.path),
            (std::vector<std::string>{"NEW.KDB", "NEW.KDS"}));
}

// What menutool decompile makes of the compiled file of every document the tests make, the
// editor opens and saves as it was: the same menu text file, the same compiled file.
TEST(StartFile, ADecompiledFileIsSavedUnchanged) {
  for (const auto& named : document::testing::every_test_document(KDS_CORPUS_DIR)) {
    SCOPED_TRACE(named.name);
    document::MenuDocument doc;
    named.build(doc);
    document::renumber_and_measure(doc);
    std::string image;
    ASSERT_TRUE(document::write_compiled_menu(doc, image).ok);
    const document::CompiledReadResult read = document::read_compiled_menu(image);
    ASSERT_TRUE(read.file);
    document::MenuDocument decompiled;
    ASSERT_TRUE(document::decompile_menu(*read.file, image, decompiled).outcome.ok);
    document::renumber_and_measure(decompiled);
    const std::string text = document::write_menu_text(decompiled);

    EditorRun run;
    run.c.put("DEMO.KDS", text);
    run.start_file = "C:DEMO.KDS";
    run.host.wait_ms(100);
    run.open_file_box();
    run.click_item(4);
    run.host.type("\r").wait_ms(50).click_cell(61, 4).wait_ms(100).checkpoint("saved");
    run.run();
    EXPECT_EQ(run.host.at("saved").bells, 0) << "no failure was said";
    EXPECT_EQ(read_file(run.c / "DEMO.KDS"), text);
    EXPECT_EQ(read_file(run.c / "DEMO.KDB"), image);
  }
}

}  // namespace
