// The PS/2 attribute screen and the mouse command screen, run from the grid over the
// emulated PS/2 mouse.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "mtest/ps2/screens.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;

// The grid's PS/2 Mouse Attr. cell is clicked once start-up is over.
pc::ScriptedHost& open_attribute_screen(MtestRun& run) {
  // The steps are only queued on the scripted host; nothing plays until the test calls run.run().
  // The 300 ms let the screen be drawn before the next step, and the host is returned so that a
  // test can chain its own keys and checkpoints.
  return run.host.wait_ms(2000).click_cell(24, 13).wait_ms(300);
}

// Stores a hook that makes the emulated PS/2 mouse refuse, so it has to be called before
// run.run(). It replaces whatever hook run.prepare held.
void refusing_mouse(MtestRun& run) {
  run.prepare = [](pc::Machine& m) { m.ps2_mouse()->set_refuses(true); };
}

// Takes the column before the row, as attr_at does, while row_text takes the row first. It reads a
// recorded checkpoint, so it belongs after run.run().
std::string text(const MtestRun& run, const char* at, int col, int row, int width) {
  return row_text(run.host.at(at).frame, row, col, width);
}

TEST(AttributeScreen, ShowsTheMenuAndTheDeviceStatusAndGivesTheScreenBack) {
  MtestRun run;
  // This picture of the main screen is the reference for the comparison after the return, so it
  // has to be taken before the click.
  run.host.wait_ms(2000).checkpoint("main");
  open_attribute_screen(run).checkpoint("screen").type("9").wait_ms(300).checkpoint("back");
  run.run();
  const pc::Frame& f = run.host.at("screen").frame;
  EXPECT_EQ(row_text(f, 0, 0, 57), std::string(57, ' '));
  EXPECT_EQ(row_text(f, 2, 1, 41), "    1) Enable / Disable   2) Reset Device");
  EXPECT_EQ(row_text(f, 6, 1, 11), "    9) EXIT");
  EXPECT_EQ(row_text(f, 13, 1, 37), "*****     REPORT     STATUS     *****");
  EXPECT_EQ(row_text(f, 14, 1, 17), "   Device Enable ");
  EXPECT_EQ(row_text(f, 15, 1, 36), "   Stream Mode       4 Count(s) / mm");
  EXPECT_EQ(row_text(f, 16, 1, 41), "   1:1 Scaling     100 Reports per second");
  EXPECT_EQ(row_text(f, 23, 1, 29), "LEFT Button or KEY to select.");
  EXPECT_EQ(f.attr_at(1, 14), 0x1F);
  // The cursor stands on the prompt row, where the choice is awaited; back on the main screen it
  // has to be hidden again.
  EXPECT_TRUE(f.cursor.visible);
  EXPECT_EQ(f.cursor.col, 33);
  EXPECT_EQ(f.cursor.row, 1);

  const pc::Frame& main = run.host.at("main").frame;
  const pc::Frame& back = run.host.at("back").frame;
  // Row 19 shows the pointer position, and the pointer has moved to the clicked cell since the
  // first picture, so that row is left out of the comparison.
  for (int row = 0; row < 25; ++row)
    if (row != 19) {
      EXPECT_EQ(row_text(back, row), row_text(main, row)) << "row " << row;
    }
  EXPECT_EQ(back.attr_at(24, 13), 0x17);
  EXPECT_FALSE(back.cursor.visible);
}

TEST(AttributeScreen, MonochromeTextIsBrightBlinking) {
  MtestRun run;
  run.settings.mono = true;
  open_attribute_screen(run).checkpoint("screen");
  run.run();
  // 0x87 is attribute 7, light text on black, with bit 7 added, the blink bit of text mode.
  EXPECT_EQ(run.host.at("screen").frame.attr_at(1, 13), 0x87);
}

struct ModeCase {
  const char* name;
  pc::MouseKind mouse;
};

class NotPs2 : public ::testing::TestWithParam<ModeCase> {};

// The refusal appears in the message box at row 20 and goes away without a key. It is looked for
// 300 ms after the button release and has to be gone 2000 ms later.
TEST_P(NotPs2, SaysForPs2OnlyForAWhile) {
  MtestRun run;
  run.settings.mouse = GetParam().mouse;
  // A serial mouse's packet takes longer to arrive.
  run.host.wait_ms(2000).checkpoint("main").move_to_cell(24, 13).wait_ms(100).press(1);
  // Press and release are separate steps with 100 ms between them, so that each reaches the
  // program as its own event.
  run.host.wait_ms(100).release(1).wait_ms(300).checkpoint("refused").wait_ms(2000);
  run.host.checkpoint("after");
  run.run();
  const pc::Frame& refused = run.host.at("refused").frame;
  EXPECT_EQ(row_text(refused, 20, 5, 13), "For PS/2 only");
  EXPECT_EQ(refused.attr_at(5, 20), 0x94);
  const pc::Frame& main = run.host.at("main").frame;
  // The rows above the message box still hold the main screen, which shows that the attribute
  // screen was not opened.
  for (int row = 0; row < 18; ++row) EXPECT_EQ(row_text(refused, row), row_text(main, row));
  EXPECT_EQ(text(run, "after", 1, 20, 20), std::string(20, ' '));
  EXPECT_EQ(text(run, "after", 2, 23, 22), "Press any key to EXIT.");
}

INSTANTIATE_TEST_SUITE_P(Modes, NotPs2,
                         ::testing::Values(ModeCase{"Microsoft", pc::MouseKind::microsoft},
                                           ModeCase{"PcMouse", pc::MouseKind::pcmouse}),
                         [](const auto& p) { return std::string(p.param.name); });

// Key 1 switches the device off, and from then on key 9 asks before it leaves. Answering n returns
// to the menu with the question wiped; answering y leaves, and the mouse works again on the main
// screen.
TEST(AttributeScreen, DisableThenExitAsksAndOnlyYesLeavesWithTheDeviceOn) {
  MtestRun run;
  open_attribute_screen(run).type("1").wait_ms(300).checkpoint("disabled");
  // Row 4 is a menu row, so a working mouse would bring the bar there. The attribute checked later
  // is 0x1F, plain text, and not 0x4E, the bar.
  run.host.move_to_cell(30, 4).wait_ms(100).checkpoint("moved");
  run.host.type("9").wait_ms(200).checkpoint("question").type("n").wait_ms(300);
  run.host.checkpoint("kept").type("9").wait_ms(200).type("y").wait_ms(500);
  run.host.move_to_cell(30, 20).wait_ms(100).checkpoint("main");
  run.run();
  // The trailing blanks matter: this prompt is shorter than the 29 columns of the one about the
  // left button, and without the padding the end of the old text would stay.
  EXPECT_EQ(text(run, "disabled", 1, 23, 29), "Press KEY to select.         ");
  EXPECT_EQ(text(run, "disabled", 1, 14, 17), "   Device Disable");
  // The device sends nothing: the mouse does not move the bar, nor the pointer.
  EXPECT_EQ(run.host.at("moved").frame.attr_at(26, 4), 0x1F);
  const pc::Frame& q = run.host.at("question").frame;
  EXPECT_EQ(row_text(q, 20, 1, 21), "Mouse is DISABLE now,");
  EXPECT_EQ(row_text(q, 21, 3, 26), "do you realy want to exit?");
  EXPECT_EQ(row_text(q, 22, 5, 8), "Y/N ==> ");
  EXPECT_EQ(q.attr_at(1, 20), 0x94);
  EXPECT_EQ(q.attr_at(5, 22), 0x14);
  // The answer is typed right behind the question: it starts at column 5 and is 8 characters long,
  // so the cursor is at 5 + 8 = 13.
  EXPECT_EQ(q.cursor.col, 13);
  EXPECT_EQ(q.cursor.row, 22);
  for (int row = 20; row <= 22; ++row)
    EXPECT_EQ(text(run, "kept", 1, row, 28), std::string(28, ' ')) << "nothing of the question";
  EXPECT_EQ(text(run, "kept", 1, 1, 27), "*** Make a following choice");
  EXPECT_EQ(text(run, "main", 0, 1, 8), "│ Reset ");
  // Cells are 8 pixels wide and high, so the move to cell (30, 20) shows as X 240 and Y 160.
  EXPECT_EQ(text(run, "main", 43, 19, 11), "240  Y  160") << "the pointer moves again";
}

// The flag and the prompt follow the choice even when the BIOS refuses both calls.
TEST(AttributeScreen, EnableDisableTwiceComesBackEvenWhenBothCallsFail) {
  MtestRun run;
  refusing_mouse(run);
  // The error uses the prompt's own row and stays for a short time. The checkpoint at 100 ms
  // catches it, and the following second lets the prompt return before the next step.
  open_attribute_screen(run).type("1").wait_ms(100).checkpoint("error").wait_ms(1000);
  run.host.move_to_cell(30, 4).wait_ms(300).checkpoint("first");
  // The second press of 1 flips the flag back. The bar then follows the mouse, which was reporting
  // all along, since the refused call had not silenced it.
  run.host.type("1").wait_ms(1000).move_to_cell(30, 5).wait_ms(300).checkpoint("second");
  run.run();
  EXPECT_EQ(text(run, "error", 1, 23, 29), "$$$$$ SET ATTR. ERROR!       ");
  EXPECT_EQ(run.host.at("error").frame.attr_at(1, 23), 0x14);
  EXPECT_EQ(text(run, "first", 1, 23, 29), "Press KEY to select.         ");
  EXPECT_EQ(run.host.at("first").frame.attr_at(26, 4), 0x1F) << "the mouse is not taken";
  EXPECT_EQ(text(run, "second", 1, 23, 29), "LEFT Button or KEY to select.");
  EXPECT_EQ(run.host.at("second").frame.attr_at(26, 5), 0x4E) << "the bar follows again";
}

TEST(AttributeScreen, ResetLeavesTheDeviceSilentAndTheMenuOnKeys) {
  MtestRun run;
  // Keys 3 and 7 set 200 reports a second, so that the 100 seen after the reset can only come from
  // the reset.
  open_attribute_screen(run).type("3").wait_ms(300).type("7").wait_ms(300);
  run.host.type("2").wait_ms(300).move_to_cell(30, 3).wait_ms(300).checkpoint("reset");
  run.run();
  const pc::Frame& f = run.host.at("reset").frame;
  EXPECT_EQ(row_text(f, 23, 1, 29), "Press KEY to select.         ");
  EXPECT_EQ(row_text(f, 14, 1, 17), "   Device Disable");
  EXPECT_EQ(row_text(f, 16, 19, 23), " 100 Reports per second") << "200 before the reset";
  // The move to row 3 came after the reset; plain text there shows that the bar did not follow.
  EXPECT_EQ(f.attr_at(26, 3), 0x1F);
}

// A PS/2 mouse as the host's kernel keeps it (psmouse: 8 counts a millimetre): the panel shows
// the device's settings from the first look; a reset gives the mouse's own defaults.
TEST(AttributeScreen, AMouseTheHostSetUpShowsItsSettingsUntilReset) {
  MtestRun run;
  // The pair is the report rate and the resolution code. Code 3 stands for 8 counts per
  // millimetre, as code 2 stands for the 4 seen after the reset.
  run.settings.ps2_setup = pc::Ps2Setup{60, 3};
  // The first checkpoint comes before any key, so its values are read from the device when the
  // screen opens.
  open_attribute_screen(run).checkpoint("entry").type("2").wait_ms(300).checkpoint("reset");
  run.run();
  EXPECT_EQ(text(run, "entry", 19, 15, 18), "   8 Count(s) / mm");
  EXPECT_EQ(text(run, "entry", 19, 16, 23), "  60 Reports per second");
  EXPECT_EQ(text(run, "reset", 19, 15, 18), "   4 Count(s) / mm");
  EXPECT_EQ(text(run, "reset", 19, 16, 23), " 100 Reports per second");
}

// Key 6 opens the size menu with its warning and key 3 picks 3 bytes. The confirmation replaces
// the warning for a while, then the prompt returns in its keys-only form because the device is
// left disabled.
TEST(AttributeScreen, PackageSizeWarnsThenSaysWhatWasSet) {
  MtestRun run;
  open_attribute_screen(run).type("6").wait_ms(300).checkpoint("warning").type("3");
  run.host.wait_ms(300).checkpoint("set").wait_ms(2000).checkpoint("after");
  run.run();
  const pc::Frame& w = run.host.at("warning").frame;
  EXPECT_EQ(row_text(w, 20, 5, 14), "!! WARNNING !!");
  EXPECT_EQ(w.attr_at(5, 20), 0x94);
  EXPECT_EQ(row_text(w, 21, 1, 28), "When package size is change,");
  EXPECT_EQ(row_text(w, 22, 1, 32), "mouse's move will be irregular !");
  EXPECT_EQ(row_text(w, 23, 1, 29), "Default value is 3 bytes.    ") << "nothing of the prompt";
  EXPECT_EQ(w.attr_at(1, 21), 0x1E);
  EXPECT_EQ(row_text(w, 10, 3, 31), " 7)  7 bytes  8)  8 bytes  ==> ");
  const pc::Frame& s = run.host.at("set").frame;
  EXPECT_EQ(row_text(s, 21, 1, 35), "Data package is set to 3 byte(s)   ");
  // 0x9E is the warning's 0x1E with the blink bit 0x80 added.
  EXPECT_EQ(s.attr_at(1, 21), 0x9E);
  EXPECT_EQ(row_text(s, 20, 1, 20), std::string(20, ' '));
  EXPECT_EQ(row_text(s, 22, 1, 35), std::string(35, ' '));
  const pc::Frame& a = run.host.at("after").frame;
  EXPECT_EQ(row_text(a, 21, 1, 35), std::string(35, ' '));
  EXPECT_EQ(row_text(a, 23, 1, 29), "Press KEY to select.         ");
  EXPECT_EQ(row_text(a, 14, 1, 17), "   Device Disable");
}

// One run of keys and the text it has to leave at a given column and row. The keys are typed one
// by one, so "41" is menu item 4 followed by choice 1.
struct StatusCase {
  const char* name;
  const char* keys;
  int col, row;
  const char* shown;
};

class Choice : public ::testing::TestWithParam<StatusCase> {};

// What a choice sets, as the device reports it back.
TEST_P(Choice, ShowsWhatTheDeviceReports) {
  const StatusCase& c = GetParam();
  MtestRun run;
  open_attribute_screen(run);
  // The 1500 ms after each key let a menu open or a result message pass, so that the next key is
  // read by the right menu.
  for (const char* k = c.keys; *k; ++k) run.host.type(std::string(1, *k)).wait_ms(1500);
  run.host.checkpoint("shown");
  run.run();
  // The width comes from the expected text, so whatever follows it on the row is not checked.
  EXPECT_EQ(text(run, "shown", c.col, c.row, int(std::string(c.shown).size())), c.shown);
}

// Scaling is a switch: one 7 gives 2:1 and a second one brings 1:1 back. The cases that begin with
// 8 go through the command screen and are read there, since no key leaves it.
INSTANTIATE_TEST_SUITE_P(
    Status, Choice,
    ::testing::Values(StatusCase{"Resolution1", "41", 19, 15, "   1 Count(s) / mm"},
                      StatusCase{"Resolution2", "42", 19, 15, "   2 Count(s) / mm"},
                      StatusCase{"Resolution8", "44", 19, 15, "   8 Count(s) / mm"},
                      StatusCase{"Rate40", "33", 19, 16, "  40 Reports per second"},
                      StatusCase{"Rate200", "37", 19, 16, " 200 Reports per second"},
                      StatusCase{"Scaling21", "7", 1, 16, "   2:1 Scaling"},
                      StatusCase{"ScalingBack", "77", 1, 16, "   1:1 Scaling"},
                      StatusCase{"Remote", "83", 1, 15, "   Remote Mode"},
                      StatusCase{"RemoteThenStream", "835", 1, 15, "   Stream Mode"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AttributeScreen, ReadDeviceTypeShowsTheId) {
  MtestRun run;
  open_attribute_screen(run).type("5").wait_ms(300).checkpoint("id");
  run.run();
  EXPECT_EQ(text(run, "id", 1, 8, 24), "***** Device id Code = 0");
}

struct DownwardCase {
  const char* name;
  pc::Ps2Model model;
  char id;
};

// GoogleTest finds this overload through the namespace of the type and uses it to print the
// parameter; without it the struct would be printed as raw bytes.
void PrintTo(const DownwardCase& c, std::ostream* out) {
  *out << c.name;
}

class RatesDownward : public ::testing::TestWithParam<DownwardCase> {};

// Rates tried downward from 200 (200, 100, 80) are the wheel mice's sequence: a plain mouse
// stays a plain one, a wheel mouse says it is one.
TEST_P(RatesDownward, TheDeviceIdIsTheModels) {
  const DownwardCase& c = GetParam();
  MtestRun run;
  run.settings.ps2_model = c.model;
  open_attribute_screen(run);
  // Three pairs of keys: 3 opens the rate menu each time, and 7, 6 and 5 pick 200, 100 and 80.
  for (char k : std::string("373635")) run.host.type(std::string(1, k)).wait_ms(1500);
  // Here 5 is the menu item that reads the device type. Inside the rate menu the same key means
  // 80, so the wait after the last pair has to be long enough for that menu to close.
  run.host.checkpoint("80").type("5").wait_ms(300).checkpoint("id");
  run.run();
  EXPECT_EQ(text(run, "80", 19, 16, 23), "  80 Reports per second");
  EXPECT_EQ(text(run, "id", 1, 8, 24), std::string("***** Device id Code = ") + c.id);
}

// Both wheel models answer 3 after this sequence. In the common wheel mouse protocol the further
// id 4 takes 200, 200, 80.
INSTANTIATE_TEST_SUITE_P(Models, RatesDownward,
                         ::testing::Values(DownwardCase{"Plain", pc::Ps2Model::plain, '0'},
                                           DownwardCase{"Wheel", pc::Ps2Model::wheel, '3'},
                                           DownwardCase{"Five", pc::Ps2Model::five, '3'}),
                         [](const auto& p) { return std::string(p.param.name); });

// Set Default on the command screen: scaling 1:1 and the device silent, so a scaling switch
// afterwards gives 2:1 again.
TEST(AttributeScreen, SetDefaultOnTheCommandScreenResetsScalingAndTheMouse) {
  MtestRun run;
  // The first 7 gives 2:1, so that Set Default has something to undo. Key 8 opens the command
  // screen, and there the same key leads back.
  open_attribute_screen(run).type("7").wait_ms(1500).type("8").wait_ms(300).type("2");
  run.host.wait_ms(300).checkpoint("defaults").type("8").wait_ms(300).checkpoint("back");
  run.host.type("7").wait_ms(1500).checkpoint("switched");
  run.run();
  EXPECT_EQ(text(run, "defaults", 1, 16, 14), "   1:1 Scaling");
  EXPECT_EQ(text(run, "defaults", 1, 23, 29), "Press KEY to select.         ");
  EXPECT_EQ(text(run, "back", 1, 14, 17), "   Device Disable");
  EXPECT_EQ(text(run, "back", 1, 23, 29), "Press KEY to select.         ");
  // Had the program kept its old note of 2:1, this switch would have gone to 1:1.
  EXPECT_EQ(text(run, "switched", 1, 16, 14), "   2:1 Scaling");
}

// The entry's remainder is sent and its echo shown: 300 gives 300 - 236 = 64, and -5 comes back as
// 5 without its sign. The checkpoints are named after the entries, with the carriage return
// included.
TEST(CommandScreen, EchoTestSendsTheEntryModulo236UntilZero) {
  MtestRun run;
  open_attribute_screen(run).type("8").wait_ms(300).type("4").wait_ms(300).checkpoint("echo");
  // Each echo takes five bytes to the controller, each after its settling delay.
  for (const char* entry : {"300\r", "-5\r", "235\r"})
    run.host.type(entry).wait_ms(600).checkpoint(entry).wait_ms(1000);
  // 236 modulo 236 is 0, so this entry ends the test just as a typed 0 does.
  run.host.type("236\r").wait_ms(300).checkpoint("ended").type("8").wait_ms(300);
  run.host.checkpoint("attribute screen");
  run.run();
  const pc::Frame& e = run.host.at("echo").frame;
  EXPECT_EQ(row_text(e, 14, 1, 17), "   Device Disable");
  EXPECT_EQ(row_text(e, 15, 1, 14), "     Wrap Mode");
  EXPECT_EQ(row_text(e, 20, 1, 27), "Key in a number range 0-235");
  EXPECT_EQ(row_text(e, 21, 1, 26), "0 for END, others for test");
  EXPECT_EQ(e.attr_at(1, 21), 0x14);
  EXPECT_EQ(row_text(e, 22, 1, 21), "==>        Return :  ");
  EXPECT_EQ(row_text(e, 23, 1, 29), "Press KEY to select.         ");
  EXPECT_EQ(text(run, "300\r", 1, 22, 24), "==> 300    Return :   64");
  EXPECT_EQ(text(run, "-5\r", 1, 22, 24), "==> -5     Return :    5");
  EXPECT_EQ(text(run, "235\r", 1, 22, 24), "==> 235    Return :  235");
  for (int row = 20; row <= 22; ++row)
    EXPECT_EQ(text(run, "ended", 1, row, 35), std::string(35, ' '));
  // The end of the echo test leads back to the command menu, not to the attribute screen; the next
  // 8 does that.
  EXPECT_EQ(text(run, "ended", 3, 11, 46), " 7)  Read Data          8)  EXIT to PS/2 Attr.");
  EXPECT_EQ(text(run, "attribute screen", 1, 23, 29), "Press KEY to select.         ");
}

TEST(CommandScreen, ResendAndReadDataShowTheBytesInHex) {
  MtestRun run;
  open_attribute_screen(run).type("8").wait_ms(300).type("1").wait_ms(300).checkpoint("resend");
  // The wait lets the resent bytes disappear, so that the next result is not mixed with them.
  run.host.wait_ms(1500).type("7").wait_ms(300).checkpoint("read");
  run.run();
  // The status report's three bytes again: enabled, resolution 2, 100 a second.
  EXPECT_EQ(text(run, "resend", 1, 20, 27), "The Resend data are : (HEX)");
  // The digits are hexadecimal without a prefix: 64 is 100 in decimal, and the enabled flag is bit
  // 5 of the 20.
  EXPECT_EQ(text(run, "resend", 3, 21, 12), "20,   2,  64");
  EXPECT_EQ(text(run, "read", 1, 20, 27), "The Return data are : (HEX)");
  // With no movement and no button down, a PS/2 movement packet still has bit 3 of its first byte
  // set, hence the 8.
  EXPECT_EQ(text(run, "read", 3, 21, 12), " 8,   0,   0");
}

TEST(CommandScreen, AFailedCommandSaysError) {
  MtestRun run;
  refusing_mouse(run);
  open_attribute_screen(run).type("8").wait_ms(300).type("7").wait_ms(300).checkpoint("error");
  run.host.wait_ms(1600).checkpoint("after");
  run.run();
  EXPECT_EQ(text(run, "error", 3, 20, 9), "ERROR !!!");
  // The heading for the bytes must be absent as well: an error shows no data.
  EXPECT_EQ(text(run, "error", 1, 20, 27).find("The Return"), std::string::npos);
  EXPECT_EQ(text(run, "after", 3, 20, 9), std::string(9, ' '));
}

// Each entry of keys is typed as a whole and given two seconds, so entries for the echo test carry
// their own carriage return. The last key, 8, leaves the screen and makes the call return.
struct ResultCase {
  const char* name;
  std::vector<const char*> keys;
  int result;
};

class CommandResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(CommandResult, TellsWhatTheVisitChanged) {
  MtestRun run;
  run.host.wait_ms(100);
  for (const char* k : GetParam().keys) run.host.type(k).wait_ms(2000);
  // The call never returns -1 in these cases, so a run that does not get to the assignment fails
  // the comparison.
  int result = -1;
  // The screen is called directly instead of through the grid, which gives access to its return
  // value. 0x1F and 0x4E are the text and bar attributes seen in the tests above.
  run.run(
      [&](mtest::TestProgram& p) { result = mtest::mouse_command_screen(p, 0x1F, 0x4E, false); });
  EXPECT_EQ(result, GetParam().result);
}

// The result is a set of bits: 2 for Set Default and 8 for an ended echo test, so both together
// give 10. Resending data, or going to remote mode and back to stream mode, adds nothing.
INSTANTIATE_TEST_SUITE_P(Visits, CommandResult,
                         ::testing::Values(ResultCase{"Nothing", {"1", "8"}, 0},
                                           ResultCase{"SetDefault", {"2", "8"}, 2},
                                           ResultCase{"WrapEnded", {"4", "0\r", "8"}, 8},
                                           ResultCase{"Both", {"2", "4", "7\r", "0\r", "8"}, 10},
                                           ResultCase{"RemoteOnly", {"3", "5", "8"}, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
