// mtest itself in a pseudo-terminal, read by a real terminal emulator, driven by the
// escape sequences a terminal sends for its mouse and keys.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>

#include "mtest_session.h"
#include "unfit_terminals.h"

namespace {

void expect_terminal_given_back(PtySession& s) {
  EXPECT_FALSE(s.view().alternate_screen);
  EXPECT_EQ(s.view().mouse_mode, 0);
  EXPECT_TRUE(s.view().cursor_visible);
  EXPECT_TRUE(s.terminal_is_cooked());
  EXPECT_NE(s.output().find("\x1b[?1006l"), std::string::npos);  // SGR reports off too
}

TEST(MtestTerminal, MainScreenLampsPositionAndTheExitCell) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  auto& view = s->view();
  EXPECT_TRUE(view.alternate_screen);
  EXPECT_EQ(view.mouse_mode, 3);  // every motion
  EXPECT_FALSE(view.cursor_visible);
  EXPECT_EQ(view.text(0, 0, 4), "┌───");
  EXPECT_EQ(view.text(0, 1, 8), "│ Reset ");
  EXPECT_EQ(view.text(38, 16, 8), "│ EXIT  ");
  EXPECT_EQ(view.cell(1, 1).fg, kGrey);
  EXPECT_EQ(view.cell(1, 1).bg, kBlue);
  EXPECT_EQ(view.cell(59, 12).ch, U'║');  // the mouse picture
  EXPECT_EQ(view.cell(59, 12).fg, kLightGreen);
  EXPECT_TRUE(shows(*s, 43, 19, "320  Y   96"));

  s->send(sgr(35, 20, 10));  // motion, no button
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 43, 19, "160  Y   80"); }));
  // The pointer: the cell's colours inverted, (0x17 AND 0x77FF) XOR 0x7700.
  ASSERT_TRUE(s->wait_for([&] { return view.cell(20, 10).bg == kBrown; }));
  EXPECT_EQ(view.cell(20, 10).fg, kBlack);

  s->send(sgr(0, 70, 2));  // left button down over the title box: nothing runs
  ASSERT_TRUE(s->wait_for([&] { return view.cell(60, 12).bg == kRed; }));
  EXPECT_EQ(view.cell(67, 15).bg, kRed);
  EXPECT_EQ(view.cell(69, 12).bg, kBlue);
  EXPECT_TRUE(shows(*s, 43, 19, "560  Y   16"));
  s->send(sgr(2, 70, 2));  // the right one too
  ASSERT_TRUE(s->wait_for([&] { return view.cell(69, 12).bg == kRed; }));
  s->send(sgr(0, 70, 2, 'm'));
  ASSERT_TRUE(s->wait_for([&] { return view.cell(60, 12).bg == kBlue; }));
  EXPECT_EQ(view.cell(69, 12).bg, kRed);
  s->send(sgr(2, 70, 2, 'm'));
  ASSERT_TRUE(s->wait_for([&] { return view.cell(69, 12).bg == kBlue; }));

  s->send(sgr(0, 45, 16));  // the EXIT cell
  auto status = s->wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_terminal_given_back(*s);
}

TEST(MtestTerminal, At80x24ItAsksForRoomShowsAllButTheBottomEdgesAndGivesTheSizeBack) {
  auto s = start({}, 80, 24);
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 2, 23, "Press any key to EXIT."); }));
  EXPECT_NE(s->output().find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_EQ(s->view().text(0, 0, 4), "┌───");
  EXPECT_EQ(s->view().text(0, 1, 8), "│ Reset ");
  EXPECT_EQ(s->view().text(38, 16, 8), "│ EXIT  ");
  EXPECT_TRUE(shows(*s, 43, 19, "320  Y   96"));
  s->send(sgr(35, 20, 23));  // the last line is PC row 23
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 43, 19, "160  Y  184"); }));
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
  EXPECT_TRUE(s->output().ends_with("\x1b[?1049l\x1b[8;24;80t")) << "its size given back";
  expect_terminal_given_back(*s);
}

// The whole screen but the POSITION line, which follows the pointer.
std::string screen_but_position(VtermView& view) {
  std::string text;
  for (int row = 0; row < 25; ++row)
    if (row != 19) text += view.text(0, row, 80) + "\n";
  return text;
}

TEST(MtestTerminal, TheTerminalsRepliesAndNoiseChangeNothingAndTheNextClickWorks) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  const std::string before = screen_but_position(s->view());
  // mtest ends on any key: noise read as a key would end it.
  const std::pair<const char*, std::string> noise[] = {
      {"long SS3 digits", "\x1bO" + std::string(1000, '7') + "P"},
      {"cursor position report", "\x1b[12;40R"},
      {"device attributes", "\x1b[?64;1;2;6;9;15;18;21;22c\x1b[>41;379;0c"},
      {"colour reports", "\x1b]11;rgb:0000/0000/0000\x07\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
      {"focus events", "\x1b[I\x1b[O"},
      {"mode report", "\x1b[?1036;1$y"},
      {"overlong CSI", "\x1b[" + std::string(300, ';') + "A"},
      {"overlong OSC", "\x1b]2;" + std::string(5000, 'x') + "\x1b\\"},
      {"DCS reply", "\x1bP>|XTerm(379)\x1b\\"},
  };
  for (const auto& [name, bytes] : noise) {
    SCOPED_TRACE(name);
    s->send(bytes);
    ASSERT_TRUE(click(*s, 70, 2)) << "the next click lights the left button";
    ASSERT_TRUE(s->wait_for([&] { return s->view().cell(60, 12).bg == kBlue; }));
  }
  EXPECT_FALSE(s->wait_exit(200).has_value()) << "no key reached it";
  EXPECT_EQ(screen_but_position(s->view()), before);
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
}

TEST(MtestTerminal, PixelReportsPlaceThePointerAndCountMotionInsideACell) {
  auto s = start({}, 80, 25, 10, 20);
  ASSERT_TRUE(at_main_screen(*s));
  EXPECT_NE(s->output().find("\x1b[?1016$p"), std::string::npos) << "asked whether it knows them";
  EXPECT_EQ(s->output().find("\x1b[?1016h"), std::string::npos) << "not turned on unasked";
  s->send("\x1b[?1016;2$y");  // known, and off
  ASSERT_TRUE(s->wait_for([&] { return s->output().find("\x1b[?1016h") != std::string::npos; }));
  s->send("\x1b[?1016;1$y");  // on: the reports from here on are pixels
  auto px = [](int code, int x, int y, char final = 'M') {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" +
           std::to_string(y + 1) + final;
  };
  s->send(px(35, 205, 105));  // cell (20, 5), half-way across and a quarter down
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 43, 19, "160  Y   40"); }));

  s->send(px(0, 455, 265));  // Resolution, at cell (45, 13)
  ASSERT_TRUE(s->wait_for([&] { return s->view().cell(60, 12).bg == kRed; }));
  s->send(px(0, 455, 265, 'm'));
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 1, 20, "The count is"); }));
  const std::string count = s->view().text(1, 20, 34);
  s->send(px(35, 458, 265));  // 3 pixels right, in the same cell
  EXPECT_TRUE(s->wait_for([&] { return s->view().text(1, 20, 34) != count; }, 3000))
      << "still " << count;
  s->send(px(0, 458, 265) + px(0, 458, 265, 'm'));
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
  EXPECT_NE(s->output().find("\x1b[?1016l"), std::string::npos);
}

TEST(MtestTerminal, CtrlCIsAKeyThatEndsIt) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  s->send("\x03");
  auto status = s->wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_terminal_given_back(*s);
}

TEST(MtestTerminal, MonochromeShowsGreyAndReverse) {
  auto s = start({"NORVANE_VIDEO=mono"});
  ASSERT_TRUE(at_main_screen(*s));
  auto& view = s->view();
  EXPECT_EQ(view.cell(1, 1).fg, kGrey);
  EXPECT_EQ(view.cell(1, 1).bg, kBlack);
  EXPECT_FALSE(view.cell(60, 12).reverse);
  s->send(sgr(0, 70, 2));
  ASSERT_TRUE(s->wait_for([&] { return view.cell(60, 12).reverse; }));
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
  expect_terminal_given_back(*s);
}

TEST(MtestTerminal, ATooSmallTerminalSaysWhatIsMissingUntilResized) {
  auto s = start({}, 70, 20);
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 0, 0, "mtest needs 80 x 24;"); }));
  EXPECT_TRUE(shows(*s, 0, 1, "this terminal is 70 x 20:"));
  EXPECT_TRUE(shows(*s, 0, 2, "10 more columns"));
  EXPECT_TRUE(shows(*s, 0, 3, "4 more rows"));
  s->resize(90, 30);
  ASSERT_TRUE(at_main_screen(*s));
  EXPECT_EQ(s->view().text(2, 1, 5), "Reset");
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
}

TEST(MtestTerminal, AKeyTypedWhileTheTerminalIsTooSmallWaitsForTheScreen) {
  auto s = start({}, 70, 20);
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 0, 0, "mtest needs 80 x 24;"); }));
  // Past the title (about 1.3 s), the main loop ends the program on any key it sees.
  EXPECT_FALSE(s->wait_exit(3000).has_value());
  s->send("q");
  EXPECT_FALSE(s->wait_exit(1500).has_value()) << "the key must not end an unseen program";
  s->resize(90, 30);
  auto status = s->wait_exit();
  ASSERT_TRUE(status.has_value()) << "the key reaches it once the screen can be seen";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(MtestTerminal, OfTheMouseWhileTheTerminalIsTooSmallOnlyWhereItEndsUpCounts) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  s->resize(70, 20);
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 0, 0, "mtest needs 80 x 24;"); }));
  s->send(sgr(0, 24, 4) + sgr(0, 24, 4, 'm'));  // a click on Set Cursor Pos., unseen
  s->send(sgr(35, 70, 2));
  s->resize(80, 25);
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 43, 19, "560  Y   16"); }));
  EXPECT_TRUE(shows(*s, 2, 23, "Press any key to EXIT.")) << "no test ran";
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
}

TEST(MtestTerminal, TheDriverMessageFollowsTheRestoredTerminal) {
  auto s = start({"NORVANE_MOUSE=none"});
  auto status = s->wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  // Its bells rang while it ran; the terminal, cooked again, puts a CR before the LF.
  EXPECT_EQ(s->output_after_leaving(), "Norvane mouse driver not install or version error.\r\r\n");
  EXPECT_EQ(s->view().bells, 2);
  expect_terminal_given_back(*s);
}

TEST(MtestTerminal, NumbersTypedIntoAnEntryAreNotWrittenAgainAfterTheEnd) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  ASSERT_TRUE(click(*s, 24, 4));  // Set Cursor Pos.
  ASSERT_TRUE(s->wait_for([&] { return s->view().cursor_visible; }));
  s->send("347\x7f\r");
  ASSERT_TRUE(s->wait_for([&] { return s->view().cursor_col() == 25; }));
  s->send("56\r");
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 40, 19, "X   32  Y   56"); }));
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
  EXPECT_EQ(s->output_after_leaving(), "");
  expect_terminal_given_back(*s);
}

class EndedBySignal : public testing::TestWithParam<int> {};

TEST_P(EndedBySignal, GivesTheTerminalBack) {
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  s->send(sgr(0, 70, 2));  // a button held when the signal comes
  ASSERT_TRUE(s->wait_for([&] { return s->view().cell(60, 12).bg == kRed; }));
  kill(s->pid(), GetParam());
  auto status = s->wait_exit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), GetParam());
  expect_terminal_given_back(*s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV),
                         [](const auto& signal_info) {
                           return std::string(sigabbrev_np(signal_info.param));
                         });

class TerminalWithoutCursorAddressing : public testing::TestWithParam<UnfitTerminal> {};

TEST_P(TerminalWithoutCursorAddressing, IsToldSoBeforeAnythingIsSent) {
  std::vector<std::string> env = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=/tmp"};
  if (GetParam().term) env.push_back(std::string("TERM=") + GetParam().term);
  PtySession s({MTEST_PATH}, env, 80, 25);
  auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  EXPECT_NE(s.output().find(GetParam().says), std::string::npos) << s.output();
  EXPECT_NE(s.output().find("needs a terminal that can"), std::string::npos) << s.output();
  EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "no control sequence sent";
  EXPECT_TRUE(s.terminal_is_cooked());
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalWithoutCursorAddressing, testing::ValuesIn(kUnfitTerminals),
                         unfit_terminal_name);

TEST(MtestTerminal, StandardInputThatIsNotATerminalIsAUsageError) {
  FILE* p = popen(MTEST_PATH " </dev/null 2>&1", "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(text.find("standard input is not a terminal"), std::string::npos) << text;
}

}  // namespace
