/*
 * Plays scripted mouse and key input against the program's range, text cursor, motion, resolution,
 * ratio and conditional off tests and compares the recorded frames with expected text, attributes
 * and pointer. Each test puts its settings in an MtestRun, calls started(), queues steps and named
 * checkpoints on the host, and then calls run(); frames are read after that. Positions are pixels
 * on a 640 by 200 area or text cells of 8 by 8 pixels, so pixel (639, 199) lies in cell (79, 24).
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;
using testing_support::utf8;

// A text position, column first; row_text takes its row before its column.
struct Cell {
  int col, row;
};

// The fatal check leaves this helper before an absent pointer is read. It does not end the calling
// test, so the caller's later checks still run.
void expect_pointer_at(const pc::Frame& f, Cell at, const std::string& what) {
  ASSERT_TRUE(f.pointer) << what;
  EXPECT_EQ(f.pointer->col, at.col) << what;
  EXPECT_EQ(f.pointer->row, at.row) << what;
}

// One typed range, the two lines it has to show and the effect on the pointer.
struct RangeCase {
  const char* name;
  bool mono;
  int cell;
  // The minimum and then the maximum, each ended by a carriage return; a bare return is an empty
  // entry.
  const char* typed;
  const char* x_line;
  const char* y_line;
  // Whether the program treats a range as set, which shows in the highlight and in the offer to
  // reset it with the right button.
  bool applied;
  Cell at_top_left, at_bottom_right;  // where the pointer is drawn at each corner
};

// Every case runs in a fresh program. The pointer is sent to both corners of the screen to find
// where the range stops it, then the right button is pressed and the first corner tried again.
TEST(Range, AppliesTheTypedRangeAndTheRightButtonResetsIt) {
  // A maximum that is empty or below the minimum becomes the limit of the axis, so 100 and 50 give
  // 100 to 639. A minimum above the limit is lowered to it, so 300 on Y gives 199 to 199. A
  // negative minimum is shown as typed, though the pointer still stops at the screen edge. Zero
  // with an empty maximum sets no range at all.
  const RangeCase cases[] = {
      {"maximum below the minimum",
       false,
       kXRangeCell,
       "100\r50\r",
       "X  100 to  639",
       "Y    0 to  199",
       true,
       {12, 0},
       {79, 24}},
      {"minimum above the limit",
       false,
       kYRangeCell,
       "300\r\r",
       "X    0 to  639",
       "Y  199 to  199",
       true,
       {0, 24},
       {79, 24}},
      {"minimum 0, maximum empty",
       false,
       kXRangeCell,
       "0\r\r",
       "X    0 to  639",
       "Y    0 to  199",
       false,
       {0, 0},
       {79, 24}},
      {"minimum 20, maximum empty",
       true,
       kXRangeCell,
       "20\r\r",
       "X   20 to  639",
       "Y    0 to  199",
       true,
       {2, 0},
       {79, 24}},
      {"negative minimum",
       false,
       kXRangeCell,
       "-50\r100\r",
       "X  -50 to  100",
       "Y    0 to  199",
       true,
       {0, 0},
       {12, 24}},
      {"Y range",
       true,
       kYRangeCell,
       "50\r150\r",
       "X    0 to  639",
       "Y   50 to  150",
       true,
       {0, 6},
       {79, 18}},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.settings.mono = c.mono;
    run.started();
    run.click_grid_cell(c.cell).wait_ms(100).checkpoint("asking");
    run.host.type(c.typed).wait_ms(100).checkpoint("set");
    // A corner outside the range leaves the pointer on the nearest bound. With X from 100 the
    // pointer is drawn in column 100 / 8 = 12, and Y from 50 to 150 gives rows 6 and 18.
    run.host.move_to_pixel(0, 0).wait_ms(50).checkpoint("top left");
    run.host.move_to_pixel(639, 199).wait_ms(50).checkpoint("bottom right");
    run.host.press(kRight).wait_ms(50).release(kRight).wait_ms(50).checkpoint("reset");
    // This move comes after the reset and has to reach cell (0, 0), which shows that the driver's
    // range is gone and not just the text about it.
    run.host.move_to_pixel(0, 0).wait_ms(50).checkpoint("free");
    run.run();

    const auto& asking = run.host.at("asking").frame;
    const bool y = c.cell == kYRangeCell;
    EXPECT_EQ(row_text(asking, 20, 2, 35),
              y ? "Define Y Range of Cursor Location :" : "Define X Range of Cursor Location. ")
        << c.name;
    EXPECT_EQ(row_text(asking, 21, 4, 26), "Minimum =        Maximum =") << c.name;
    // The blanks at the end are part of the check: the line has to cover what was written there
    // before.
    EXPECT_EQ(row_text(asking, 23, 2, 35),
              y ? "Scope : 0 (min)  - 199 (max)       " : "Scope : 0 (min)  - 639 (max)       ")
        << c.name;

    const auto& set = run.host.at("set").frame;
    EXPECT_EQ(row_text(set, 22, 40, 14), c.x_line) << c.name;
    EXPECT_EQ(row_text(set, 23, 40, 14), c.y_line) << c.name;
    EXPECT_EQ(row_text(set, 21, 1, 36), std::string(36, ' ')) << c.name << ": entries cleared";
    // The attribute of the box without a highlight, expected when no range was set and again after
    // the reset.
    const uint8_t box = c.mono ? 0x07 : 0x1F;
    if (c.applied) {
      EXPECT_EQ(set.attr_at(45, 21), c.mono ? 0x77 : 0x4F) << c.name;
      EXPECT_EQ(row_text(set, 23, 2, 34), "Press right button to reset range.") << c.name;
      EXPECT_EQ(set.attr_at(2, 23), c.mono ? 0x87 : 0x1F) << c.name;
    } else {
      // With nothing applied, neither the highlight nor the offer to reset may appear.
      EXPECT_EQ(set.attr_at(45, 21), box) << c.name;
      EXPECT_EQ(row_text(set, 23, 2, 34), "Press any key to EXIT.            ") << c.name;
    }
    expect_pointer_at(run.host.at("top left").frame, c.at_top_left, c.name);
    expect_pointer_at(run.host.at("bottom right").frame, c.at_bottom_right, c.name);

    const auto& reset = run.host.at("reset").frame;
    EXPECT_EQ(row_text(reset, 22, 40, 14), "X    0 to  639") << c.name;
    EXPECT_EQ(row_text(reset, 23, 40, 14), "Y    0 to  199") << c.name;
    EXPECT_EQ(reset.attr_at(45, 21), box) << c.name;
    EXPECT_EQ(row_text(reset, 23, 2, 34), "Press any key to EXIT.            ") << c.name;
    expect_pointer_at(run.host.at("free").frame, {0, 0}, c.name);
  }
}

TEST(TextCursor, ShowsEveryGlyphAndIgnoresPressesBesideThem) {
  MtestRun run;
  run.started();
  run.click_grid_cell(kTextCursorCell).wait_ms(100).checkpoint("table");
  // These cells lie just outside the glyphs: one column right of the glyph at (7, 7), one row
  // above the first row, one row below the last, and beyond the last glyph column, 77.
  for (Cell dead : {Cell{8, 7}, Cell{2, 2}, Cell{2, 19}, Cell{79, 7}}) {
    run.host.move_to_cell(dead.col, dead.row).wait_ms(30).press(kLeft).wait_ms(60);
    run.host.release(kLeft).wait_ms(60);
  }
  run.host.checkpoint("after dead presses");
  run.run();

  const auto& f = run.host.at("table").frame;
  EXPECT_EQ(row_text(f, 1, 20, 41), ">>>   Define Text Mode Cursor Style   <<<");
  EXPECT_EQ(row_text(f, 21, 25, 27), "Press Right button to quit.");
  EXPECT_EQ(row_text(f, 23, 25, 28), "Press Left Button to Select.");
  for (int code = 0; code < 256; ++code) {
    // Sixteen codes to a row, five columns apart, starting at (2, 3). Code 65 gives column 5 * 1 +
    // 2 = 7 and row 4 + 3 = 7, the cell pressed for A in the next test.
    int col = 5 * (code % 16) + 2, row = code / 16 + 3;
    EXPECT_EQ(f.char_at(col, row), code);
    EXPECT_EQ(f.attr_at(col, row), 0x0E);
  }
  // Control codes show as their glyphs.
  EXPECT_EQ(row_text(f, 3, 2, 36), utf8(U"     ☺    ☻    ♥    ♦    ♣    ♠    •"));
  EXPECT_EQ(row_text(f, 0, 0, 80), std::string(80, ' ')) << "the main screen is gone";
  EXPECT_FALSE(f.cursor.visible);

  const auto& after = run.host.at("after dead presses").frame;
  EXPECT_EQ(after.text, f.text) << "still the table";
  ASSERT_TRUE(after.pointer);
  // These masks are still the inverting pointer: the first is ANDed with the cell and keeps its
  // character, the second is XORed and flips the colours. A press that counted would have changed
  // them.
  EXPECT_EQ(after.pointer->screen_mask, 0x77FF);
  EXPECT_EQ(after.pointer->cursor_mask, 0x7700);
}

struct GlyphCase {
  const char* name;
  bool mono;
  Cell pressed;
  uint8_t button;
  // With a screen mask of 0 the cell underneath is wiped, and the cursor mask is drawn as it is:
  // attribute in the high byte, character code in the low one. 0x1F41 is therefore an A in
  // attribute 0x1F.
  uint16_t screen_mask, cursor_mask;
};

TEST(TextCursor, TheLeftPressChoosesThePointerAndTheMainScreenComesBack) {
  // The cells follow the table's layout: code 255 is at column 5 * 15 + 2 = 77 and row 15 + 3 =
  // 18. The right button on a glyph quits without choosing, so the masks stay as they were.
  const GlyphCase cases[] = {
      {"A in colour", false, {7, 7}, kLeft, 0x0000, 0x1F41},
      {"A on monochrome", true, {7, 7}, kLeft, 0x0000, 0x0F41},
      {"code 0", false, {2, 3}, kLeft, 0x0000, 0x1F00},
      {"code 255", false, {77, 18}, kLeft, 0x0000, 0x1FFF},
      {"right button", false, {7, 7}, kRight, 0x77FF, 0x7700},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.settings.mono = c.mono;
    run.started();
    run.host.click_cell(70, 3).checkpoint("before");
    run.click_grid_cell(kTextCursorCell).wait_ms(100);
    run.host.move_to_cell(c.pressed.col, c.pressed.row).wait_ms(30).press(c.button).wait_ms(60);
    run.host.release(c.button).wait_ms(100).checkpoint("chosen");
    run.run();
    const auto& before = run.host.at("before").frame;
    const auto& f = run.host.at("chosen").frame;
    for (int row = 0; row < 25; ++row) {
      if (row == 19) continue;  // the position line
      EXPECT_EQ(row_text(f, row), row_text(before, row)) << c.name << " row " << row;
    }
    EXPECT_EQ(f.attr_at(5, 10), before.attr_at(5, 10)) << c.name << ": not highlighted";
    ASSERT_TRUE(f.pointer) << c.name;
    EXPECT_EQ(f.pointer->screen_mask, c.screen_mask) << c.name;
    EXPECT_EQ(f.pointer->cursor_mask, c.cursor_mask) << c.name;
    // The pointer has not moved since the press, so the chosen glyph is drawn over the pressed
    // cell. For the inverting pointer the result would depend on what lies underneath, so it is
    // not compared here.
    if (c.screen_mask == 0) {
      EXPECT_EQ(f.shown_at(c.pressed.col, c.pressed.row), c.cursor_mask) << c.name;
    }
  }
}

// Each reading covers the motion since the one before. Cell (37, 11) is pixel (296, 88), which
// gives 296 across and 88 * 2 = 176 down.
TEST(Motion, ShowsTheMickeysSinceTheLastRead) {
  MtestRun run;
  run.started();
  run.host.move_to_pixel(0, 0).wait_ms(20);
  // Across: one mickey a pixel; down: two. Each move is given time to reach the driver.
  run.host.move_to_cell(37, 11).wait_ms(200).click_cell(37, 11).wait_ms(100).checkpoint("first");
  // This click answers the prompt to continue. It is made on the same cell, so it adds no motion
  // to the next reading.
  run.host.click_cell(37, 11).wait_ms(50).checkpoint("continued");
  run.host.move_to_cell(19, 9).wait_ms(200).click_cell(19, 9).wait_ms(100).checkpoint("second");
  run.run();
  const auto& first = run.host.at("first").frame;
  EXPECT_EQ(row_text(first, 20, 1, 36), "The distance of the MOUSE since LAST");
  EXPECT_EQ(row_text(first, 21, 1, 34), "SAME call is  X :   296  Y :   176");
  EXPECT_EQ(row_text(first, 22, 1, 35), "( Negative shows left/up movement )");
  EXPECT_EQ(row_text(first, 23, 2, 35), "Press any button to continue.      ");
  EXPECT_EQ(first.attr_at(2, 23), 0x9F);
  EXPECT_EQ(row_text(run.host.at("continued").frame, 23, 2, 22), "Press any key to EXIT.");
  // From column 37 to 19 is -18 * 8 = -144, and from row 11 to 9 is -2 * 8 * 2 = -32. A total
  // since the start would have been positive.
  EXPECT_EQ(row_text(run.host.at("second").frame, 21, 1, 34), "SAME call is  X :  -144  Y :   -32");
}

// The count starts from the pointer's position plus the motion not yet read, and further motion is
// added to it. The right button sets it to zero and sends the pointer home; the left one quits.
TEST(Resolution, CountsFromThePointerAndRestartsOnTheRightButton) {
  MtestRun run;
  run.started();
  run.host.move_to_pixel(0, 0).wait_ms(20);
  run.host.press(kRight).wait_ms(50).release(kRight).wait_ms(50);  // before the test: no restart
  run.host.move_to_cell(43, 13).wait_ms(200);
  run.click_grid_cell(kResolutionCell).wait_ms(100).checkpoint("first");
  run.host.move_to_pixel(360, 120).wait_ms(200).checkpoint("moved");
  run.host.press(kRight).wait_ms(50).release(kRight).wait_ms(50).checkpoint("restarted");
  run.host.move_to_pixel(340, 130).wait_ms(200).checkpoint("moved again");
  run.host.click_cell(42, 16).wait_ms(50).checkpoint("quit");
  run.run();
  // The pointer at (344, 104) plus the motion since start-up from (0, 0).
  const auto& first = run.host.at("first").frame;
  // X is 344 + 344 = 688 and Y is 104 + 104 * 2 = 312, as each pixel down counts twice.
  EXPECT_EQ(row_text(first, 20, 1, 34), "The count is  X :   688  Y :   312");
  EXPECT_EQ(row_text(first, 21, 1, 35), "( Negative shows left/up movement )");
  EXPECT_EQ(row_text(first, 22, 2, 33), "Press right button to reset count");
  EXPECT_EQ(first.attr_at(2, 22), 0x12);
  EXPECT_EQ(row_text(first, 23, 2, 34), "Press left button to quit the test");
  EXPECT_EQ(first.attr_at(2, 23), 0x14);
  expect_pointer_at(first, {43, 13}, "first");
  // The move from (344, 104) to (360, 120) adds 16 to X and 16 * 2 = 32 to Y.
  EXPECT_EQ(row_text(run.host.at("moved").frame, 20, 1, 34), "The count is  X :   704  Y :   344");
  const auto& restarted = run.host.at("restarted").frame;
  EXPECT_EQ(row_text(restarted, 20, 1, 34), "The count is  X :     0  Y :     0");
  expect_pointer_at(restarted, {0, 0}, "restarted");
  // The mouse itself was still at (360, 120) when the count restarted, so going to (340, 130)
  // gives -20 and 10 * 2 = 20, though the pointer had been put at the origin.
  EXPECT_EQ(row_text(run.host.at("moved again").frame, 20, 1, 34),
            "The count is  X :   -20  Y :    20");
  EXPECT_EQ(row_text(run.host.at("quit").frame, 20, 1, 36), std::string(36, ' '));
}

struct RatioCase {
  const char* typed;
  std::pair<int, int> ratio;
  const char* shown_next;  // the last ratio, as the next run of the test shows it
};

// Each axis falls back by itself: an empty or zero X becomes 8 and an empty or zero Y becomes 16,
// while a negative value is kept. The typed ratio is checked through the text of a second visit,
// which shows the last one set.
TEST(Ratio, SetsTheTypedRatioWithZeroMeaningTheDefault) {
  const RatioCase cases[] = {
      {"\r\r", {8, 16}, "X =   8  Y =  16"},
      {"0\r0\r", {8, 16}, "X =   8  Y =  16"},
      {"4\r-2\r", {4, -2}, "X =   4  Y =  -2"},
      {"12\r\r", {12, 16}, "X =  12  Y =  16"},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.started();
    run.click_grid_cell(kRatioCell).wait_ms(200).checkpoint("waiting");
    // The program first shows the last ratio with a request to wait and asks for the new one
    // afterwards. Typing starts after 1200 ms more, once the question is up.
    run.host.wait_ms(1200).checkpoint("asking").type(c.typed).wait_ms(50).checkpoint("set");
    run.host.click_cell(10, 10).wait_ms(50);
    run.click_grid_cell(kRatioCell).wait_ms(200).checkpoint("next");
    // Two empty entries on the second visit set the default again, which is why the driver ends
    // with 8 and 16 in every case.
    run.host.wait_ms(1200).type("\r\r").wait_ms(50).click_cell(10, 10);
    run.run();
    const auto& waiting = run.host.at("waiting").frame;
    EXPECT_EQ(row_text(waiting, 20, 2, 32), "Last Ratio Set : (0 for default)") << c.typed;
    EXPECT_EQ(row_text(waiting, 21, 5, 16), "X =   8  Y =  16") << c.typed;
    EXPECT_EQ(row_text(waiting, 23, 5, 17), "Please Wait .....") << c.typed;
    EXPECT_EQ(waiting.attr_at(5, 23), 0x94) << c.typed;
    const auto& asking = run.host.at("asking").frame;
    EXPECT_EQ(row_text(asking, 20, 2, 32), "Set mouse motion/pixel ratio.   ") << c.typed;
    EXPECT_EQ(row_text(asking, 21, 2, 31), "( default value X = 8, Y = 16 )") << c.typed;
    EXPECT_EQ(row_text(asking, 22, 2, 27), "New Ratio :  X =        Y =") << c.typed;
    EXPECT_EQ(row_text(asking, 23, 2, 34), "1 mouse motion = 1/Resolution     ") << c.typed;
    EXPECT_EQ(asking.attr_at(5, 23), 0x1F) << c.typed;
    EXPECT_EQ(row_text(run.host.at("set").frame, 23, 2, 35), "Press any button to continue.      ")
        << c.typed;
    EXPECT_EQ(row_text(run.host.at("next").frame, 21, 5, 16), c.shown_next) << c.typed;
    EXPECT_EQ(run.driver_ratio, (std::pair{8, 16})) << c.typed << ": set again by the second run";
  }
}

// One visit is enough here, so that the typed values are the last ones the driver receives and no
// later default covers them.
TEST(Ratio, TheDriverTakesTheTypedValues) {
  MtestRun run;
  run.started();
  // The single wait of 1400 ms covers both the waiting message and the change to the question.
  run.click_grid_cell(kRatioCell).wait_ms(1400).type("4\r-2\r").wait_ms(50).click_cell(10, 10);
  run.run();
  EXPECT_EQ(run.driver_ratio, (std::pair{4, -2}));
}

// A pixel position and whether the pointer is still visible there.
struct OffCase {
  int x, y;
  bool drawn;
};

TEST(ConditionalOff, HidesThePointerOverTheBoxBoundsIncluded) {
  // Hiding goes by whole text cells. Pixel 479 shares column 59 with the bound 472 and is hidden,
  // while 480 is in column 60 and drawn; likewise row 137 is hidden with 136, and 144 is the first
  // drawn below.
  const OffCase cases[] = {
      {128, 64, false},  {127, 64, true},  {472, 136, false}, {479, 136, false}, {480, 136, true},
      {300, 137, false}, {300, 144, true}, {300, 63, true},   {300, 100, false}, {40, 104, true},
  };
  MtestRun run;
  run.started();
  run.click_grid_cell(kConditionalOffCell).wait_ms(100).checkpoint("shown");
  // The coordinates serve as the checkpoint's name. The loop at the end of the test builds the
  // same text to find the frame again, so the pairs have to differ and both places have to use one
  // format.
  for (const auto& c : cases)
    run.host.move_to_pixel(c.x, c.y).wait_ms(50).checkpoint(std::to_string(c.x) + "," +
                                                            std::to_string(c.y));
  run.run();
  const auto& f = run.host.at("shown").frame;
  EXPECT_EQ(row_text(f, 20, 2, 20), "Condition Off Area :");
  EXPECT_EQ(row_text(f, 21, 2, 35), "Left  Bound = 128 Right Bound = 472");
  EXPECT_EQ(row_text(f, 22, 2, 35), "Upper Bound =  64 Lower Bound = 136");
  EXPECT_EQ(row_text(f, 23, 2, 35), "Please try to OFF the cursor now.  ");
  const char* box[] = {
      "╔══════════════════════════════════════════╗",
      "║           Condition  Off  Area           ║",
      "╠══════════════════════════════════════════╣",
      "║                                          ║",
      "║    1.  Set Cursor as Default Location    ║",
      "║        ( 0 , 0 )                         ║",
      "║                                          ║",
      "║    2.  Exit.                             ║",
      "║                                          ║",
      "╚══════════════════════════════════════════╝",
  };
  // The drawn box is the hidden area itself: columns 16 to 59 and rows 8 to 17 start at pixels 128
  // to 472 and 64 to 136, the bounds printed above.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(row_text(f, 8 + i, 16, 44), box[i]) << "box row " << i;
    EXPECT_EQ(f.attr_at(16, 8 + i), 0x0E);
  }
  EXPECT_EQ(f.attr_at(2, 20), 0x1F);
  for (const auto& c : cases) {
    std::string name = std::to_string(c.x) + "," + std::to_string(c.y);
    EXPECT_EQ(run.host.at(name).frame.pointer.has_value(), c.drawn) << name;
  }
}

TEST(ConditionalOff, KeyOneHomesThePointerKeyTwoEndsOthersAreIgnored) {
  MtestRun run;
  run.started();
  run.host.click_cell(70, 3).checkpoint("before");
  run.click_grid_cell(kConditionalOffCell).wait_ms(100);
  run.host.move_to_pixel(300, 100).wait_ms(50);
  // Keys without a character arrive as 0 plus a scan code. Alt+M has scan code 50, which is also
  // the character code of '2', so a program that mixed the two up would end the test here.
  run.host.key('3', 4).key(0, 50).key(0, 72).wait_ms(50).checkpoint("other keys");  // Alt+M, Up
  run.host.key('1', 2).wait_ms(50).checkpoint("home");
  // The pointer goes back into the area after being sent home, to show that key 1 moves it without
  // lifting the condition.
  run.host.move_to_pixel(200, 80).wait_ms(50).checkpoint("inside again");
  run.host.key('2', 3).wait_ms(50).checkpoint("ended");
  run.run();
  // Key 2 ends this test but not the program, which has to be still running when the script is
  // finished.
  EXPECT_TRUE(run.script_ended) << "the program goes on";

  const auto& other = run.host.at("other keys").frame;
  EXPECT_EQ(row_text(other, 9, 16, 44), "║           Condition  Off  Area           ║");
  EXPECT_FALSE(other.pointer);
  expect_pointer_at(run.host.at("home").frame, {0, 0}, "key 1");
  EXPECT_FALSE(run.host.at("inside again").frame.pointer);

  const auto& before = run.host.at("before").frame;
  const auto& ended = run.host.at("ended").frame;
  for (int row = 0; row < 25; ++row) {
    if (row == 19) continue;  // the position line
    EXPECT_EQ(row_text(ended, row), row_text(before, row)) << "row " << row;
    // The fatal check stops at the first cell that differs, instead of reporting a whole screen of
    // them.
    for (int col = 0; col < 80; ++col)
      ASSERT_EQ(ended.attr_at(col, row), before.attr_at(col, row)) << col << "," << row;
  }
  // Pixel (200, 80) is cell (25, 10), inside the former area. The pointer is drawn there without
  // having moved, so leaving the test lifts the condition.
  expect_pointer_at(ended, {25, 10}, "after the test");
}

}  // namespace
