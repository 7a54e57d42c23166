// menutool run in a pseudo-terminal read by a real terminal emulator: the worked example's
// menu file drives a program that writes in hex what it receives.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "menuedit/document/menu_files.h"
#include "pty_session.h"
#include "test_documents.h"
#include "unfit_terminals.h"

namespace {

namespace fs = std::filesystem;

std::string sgr(int code, int col, int row, char final = 'M') {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + final;
}

const std::vector<std::string> kEnvironment{"TERM=xterm-256color", "LANG=C.UTF-8",
                                            "LC_ALL=C.UTF-8",      "COLORTERM=truecolor",
                                            "PATH=/usr/bin:/bin",  "HOME=/tmp"};

// The test's name, as a file's: a parameterised test's holds a slash.
std::string test_name() {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

// A folder of the test's own holding the worked example's compiled file, removed after.
struct ExampleFolder {
  ExampleFolder()
      : dir(fs::temp_directory_path() /
            ("menutool-run-" + std::to_string(::getpid()) + "-" + test_name())) {
    fs::create_directories(dir);
    document::MenuDocument doc;
    document::testing::build_edit_copy(doc);
    EXPECT_TRUE(document::save_compiled_menu(doc, kdb()).ok);
  }
  ~ExampleFolder() { fs::remove_all(dir); }
  fs::path kdb() const { return dir / "EXAMPLE.KDB"; }

  fs::path dir;
};

// menutool run with the worked example's file and `command`.
std::vector<std::string> run_example(const ExampleFolder& folder,
                                     const std::vector<std::string>& command) {
  std::vector<std::string> argv{MENUTOOL_PATH, "run", folder.kdb().string(), "--"};
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

void expect_terminal_given_back(PtySession& pty) {
  EXPECT_FALSE(pty.view().alternate_screen);
  EXPECT_EQ(pty.view().mouse_mode, 0);
  EXPECT_TRUE(pty.view().cursor_visible);
  EXPECT_TRUE(pty.terminal_is_cooked());
}

class MenutoolRun : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> env = kEnvironment;
    if (!host_mouse_.empty()) {
      std::ofstream(folder_.dir / "mouse.txt") << host_mouse_;
      env.push_back("NORVANE_HOST_MOUSE=" + (folder_.dir / "mouse.txt").string());
    }
    pty_.emplace(run_example(folder_, {HEX_CHILD_PATH}), env, 80, 25, cell_width_, cell_height_);
    ASSERT_TRUE(received("ready 80x25"));
  }

  // What the program received, its lines joined with a blank between.
  std::string received_text() {
    std::string text = " ";
    for (int row = 0; row < 25; ++row) {
      std::string line = pty_->view().text(0, row, 80);
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) text += line + " ";
    }
    return text;
  }
  // Waits until the program has received the bytes `hex`, in one read or several.
  bool received(const std::string& hex) {
    return pty_->wait_for(
        [&] { return received_text().find(" " + hex + " ") != std::string::npos; }, 10000);
  }
  void mouse(const std::string& report) {
    pty_->send(report);
    pty_->wait_for([] { return false; }, 60);
  }
  bool menu_shown() { return pty_->view().text(30, 12, 8) == "╔══════╗"; }

  ExampleFolder folder_;
  std::optional<PtySession> pty_;
  int cell_width_ = 0, cell_height_ = 0;  // the terminal tells no pixel size
  std::string host_mouse_;                // a recording of a host mouse, if any
};

// A terminal of 10 x 20 pixel cells, which reports the mouse in pixels when asked.
class MenutoolRunPixels : public MenutoolRun {
 protected:
  void SetUp() override {
    cell_width_ = 10;
    cell_height_ = 20;
    MenutoolRun::SetUp();
  }
  static std::string px(int code, int x, int y, char final = 'M') { return sgr(code, x, y, final); }
};

TEST_F(MenutoolRun, TheWorkedExampleTypesCtrlCFromItsMenuAndUpFromMotion) {
  EXPECT_TRUE(pty_->view().alternate_screen);
  EXPECT_EQ(pty_->view().mouse_mode, 3);

  mouse(sgr(35, 5, 5));
  mouse(sgr(0, 5, 5));  // Lt_Btn: the menu "Edit" pops up at 30, 12 in attribute 7
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  EXPECT_EQ(pty_->view().text(30, 13, 8), "║ Edit ║");
  EXPECT_EQ(pty_->view().text(30, 14, 8), "╟──────╢");
  EXPECT_EQ(pty_->view().text(30, 15, 8), "║ Copy ║");
  EXPECT_EQ(pty_->view().text(30, 16, 8), "╚══════╝");
  auto cell = pty_->view().cell(32, 13);
  EXPECT_EQ(cell.fg, (std::array<uint8_t, 3>{170, 170, 170}));
  EXPECT_EQ(cell.bg, (std::array<uint8_t, 3>{0, 0, 0}));
  mouse(sgr(0, 5, 5, 'm'));

  mouse(sgr(35, 33, 15));  // over Copy: highlighted, grey and black swapped
  ASSERT_TRUE(pty_->wait_for([&] { return pty_->view().cell(32, 15).bg[0] == 170; }));
  mouse(sgr(0, 33, 15));
  mouse(sgr(0, 33, 15, 'm'));
  ASSERT_TRUE(received("03"));
  EXPECT_FALSE(menu_shown());

  // Five cells up: 80 mickeys at Y_SEN 10, the Up macro eight times.
  for (int row = 14; row >= 10; --row) mouse(sgr(35, 33, row));
  std::string eight_ups;
  for (int i = 0; i < 8; ++i) eight_ups += std::string(i ? " " : "") + "1B 5B 41";
  EXPECT_TRUE(received(eight_ups));
  EXPECT_EQ(received_text().find("1B 5B 3C"), std::string::npos);  // no mouse report passed on

  pty_->send("q");
  auto status = pty_->wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 7);
  EXPECT_FALSE(pty_->view().alternate_screen);
  EXPECT_EQ(pty_->view().mouse_mode, 0);
  EXPECT_TRUE(pty_->view().cursor_visible);
  EXPECT_TRUE(pty_->terminal_is_cooked());
}

TEST_F(MenutoolRun, KeysReachTheProgramAsTypedAndItsKeyModesAndSizeToo) {
  pty_->send("\x1b");  // no menu is open: Esc is the program's
  EXPECT_TRUE(received("1B"));
  pty_->send("x\x1b[1;5A");  // a letter and Ctrl+Up
  EXPECT_TRUE(received("78 1B 5B 31 3B 35 41"));

  pty_->send("a");  // the program asks for application cursor keys
  ASSERT_TRUE(received("61"));
  mouse(sgr(35, 40, 12));
  mouse(sgr(35, 40, 11));  // one row up: 16 mickeys, one Up at Y_SEN 10
  EXPECT_TRUE(received("1B 4F 41"));

  pty_->resize(100, 30);
  pty_->wait_for([] { return false; }, 100);
  pty_->send("s");
  EXPECT_TRUE(received("size 100x30"));
}

TEST_F(MenutoolRun, AMenuClosesWithEscOrARightClickAndTheProgramDrawsOnUnderIt) {
  mouse(sgr(35, 5, 5));
  mouse(sgr(0, 5, 5));
  mouse(sgr(0, 5, 5, 'm'));
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  pty_->send("s");  // the program writes while the menu is up
  ASSERT_TRUE(pty_->wait_for([&] { return pty_->view().text(0, 2, 16) == "size 80x25      "; }));
  EXPECT_TRUE(menu_shown());
  pty_->send("\x1b");
  ASSERT_TRUE(pty_->wait_for([&] { return !menu_shown(); }));

  mouse(sgr(0, 5, 5));
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  mouse(sgr(0, 5, 5, 'm'));
  mouse(sgr(2, 33, 15));
  mouse(sgr(2, 33, 15, 'm'));
  ASSERT_TRUE(pty_->wait_for([&] { return !menu_shown(); }));
  pty_->send("q");
  ASSERT_TRUE(pty_->wait_exit());
  // Neither Esc nor a click came through; only the two keys did.
  EXPECT_EQ(received_text().find(" 1B "), std::string::npos) << received_text();
  EXPECT_EQ(received_text().find(" 03 "), std::string::npos);
}

TEST_F(MenutoolRun, AMenuIsChosenFromInOneStrokeOrByTheKeysWhichThenStayOurs) {
  mouse(sgr(35, 5, 5));
  mouse(sgr(0, 5, 5));  // pressed: the menu pops up
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  mouse(sgr(32, 20, 10));
  mouse(sgr(32, 33, 15));  // dragged onto "Copy", and let go there
  mouse(sgr(0, 33, 15, 'm'));
  ASSERT_TRUE(received("03"));
  EXPECT_FALSE(menu_shown());

  mouse(sgr(0, 33, 15));
  mouse(sgr(0, 33, 15, 'm'));  // a click opens it, and it stays
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  pty_->send("\x1b[B");  // Down: "Copy" lit
  ASSERT_TRUE(pty_->wait_for([&] { return pty_->view().cell(32, 15).bg[0] == 170; }));
  pty_->send("\r");
  ASSERT_TRUE(received("03 03"));  // on the line after the first
  EXPECT_FALSE(menu_shown());
  pty_->send("\x1b[B\r");  // no menu: the program's
  EXPECT_TRUE(received("1B 5B 42 0D"));
  EXPECT_EQ(received_text().find(" 1B 5B 42 "), received_text().find(" 1B 5B 42 0D "))
      << "Down reached the program under the menu: " << received_text();
}

// A program that asks for the mouse gets the buttons the file binds to nothing, and the wheel;
// the left button, which pops up the menu, stays the menu's.
TEST_F(MenutoolRun, TheProgramsOwnMouseGetsTheFreeButtonsAndTheWheel) {
  pty_->send("p");
  ASSERT_TRUE(received("70"));
  mouse(sgr(2, 10, 3));
  mouse(sgr(34, 11, 3));
  mouse(sgr(2, 11, 3, 'm'));
  EXPECT_TRUE(received("1B 5B 3C 32 3B 31 31 3B 34 4D"));  // ESC [ < 2 ; 11 ; 4 M
  EXPECT_TRUE(received("1B 5B 3C 33 34 3B 31 32 3B 34 4D"));
  EXPECT_TRUE(received("1B 5B 3C 32 3B 31 32 3B 34 6D"));
  mouse(sgr(65, 12, 3));  // a wheel step down
  EXPECT_TRUE(received("1B 5B 3C 36 35 3B 31 33 3B 34 4D"));

  mouse(sgr(0, 5, 5));  // Lt_Btn: the menu
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  mouse(sgr(0, 5, 5, 'm'));
  mouse(sgr(2, 33, 15));  // a right click on the menu closes it: the menu's too
  mouse(sgr(2, 33, 15, 'm'));
  ASSERT_TRUE(pty_->wait_for([&] { return !menu_shown(); }));
  pty_->send("s");
  ASSERT_TRUE(received("73"));
  EXPECT_EQ(received_text().find("3B 36 4D"), std::string::npos) << received_text();
  EXPECT_EQ(received_text().find("3B 31 36 4D"), std::string::npos) << received_text();
}

// For a program that does not read the mouse, a wheel step on its alternate screen is the
// cursor keys a terminal's alternate scroll sends: three.
TEST_F(MenutoolRun, TheWheelTypesUpAndDownOnTheProgramsAlternateScreen) {
  mouse(sgr(64, 10, 3));  // the main screen: nothing
  pty_->send("w");        // the alternate screen: what it received is not seen there
  ASSERT_TRUE(pty_->wait_for([&] { return received_text() == " "; }));
  mouse(sgr(64, 10, 3));
  EXPECT_TRUE(received("1B 5B 41 1B 5B 41 1B 5B 41"));
  pty_->send("a");  // application cursor keys
  ASSERT_TRUE(received("61"));
  mouse(sgr(65, 10, 3));
  EXPECT_TRUE(received("1B 4F 42 1B 4F 42 1B 4F 42"));
  EXPECT_EQ(received_text(), " 1B 5B 41 1B 5B 41 1B 5B 41 61 1B 4F 42 1B 4F 42 1B 4F 42 ");
}

TEST_F(MenutoolRun, KilledWithAMenuUpItGivesTheTerminalBack) {
  mouse(sgr(0, 5, 5));
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  kill(pty_->pid(), SIGTERM);
  auto status = pty_->wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_FALSE(pty_->view().alternate_screen);
  EXPECT_EQ(pty_->view().mouse_mode, 0);
  EXPECT_TRUE(pty_->terminal_is_cooked());
}

TEST_F(MenutoolRunPixels, CountsAPixelAsOneMickeyAcrossAndTwoDownAndKeepsTheReplyToItself) {
  // Asked whether it knows pixel reports, the terminal says it does and they are off; told to
  // send them, it says they are on.
  ASSERT_NE(pty_->output().find("\x1b[?1016$p"), std::string::npos);
  pty_->send("\x1b[?1016;2$y");
  ASSERT_TRUE(pty_->wait_for(
      [&] { return pty_->output().find("\x1b[?1016h\x1b[?1016$p") != std::string::npos; }));
  pty_->send("\x1b[?1016;1$y");
  mouse(px(35, 55, 105));
  mouse(px(0, 55, 105));  // in cell (5, 5)
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }));
  mouse(px(0, 55, 105, 'm'));
  mouse(px(35, 335, 305));  // cell (33, 15): Copy
  mouse(px(0, 335, 305));
  mouse(px(0, 335, 305, 'm'));
  ASSERT_TRUE(received("03"));

  for (int y = 295; y >= 265; y -= 10) mouse(px(35, 335, y));  // 40 pixels up: 80 mickeys
  std::string eight_ups;
  for (int i = 0; i < 8; ++i) eight_ups += std::string(i ? " " : "") + "1B 5B 41";
  EXPECT_TRUE(received(eight_ups));
  EXPECT_EQ(received_text().find("1B 5B 3F"), std::string::npos) << received_text();
}

// A recording of a mouse as a Linux input device gives it: from 3 s, a left click, a click
// where the pointer then stands, and 80 counts up.
class MenutoolRunHostMouse : public MenutoolRun {
 protected:
  void SetUp() override {
    auto frame = [&](double at, std::vector<std::string> events) {
      char time[32];
      std::snprintf(time, sizeof time, "E: %.6f ", at);
      events.push_back("0000 0000 0");  // SYN_REPORT
      std::string text;
      for (const auto& event : events) text += time + event + "\n";
      return text;
    };
    const std::string left_down = "0001 0110 1", left_up = "0001 0110 0", up = "0002 0001 -10";
    host_mouse_ = frame(0, {}) + frame(3.0, {left_down}) + frame(3.1, {left_up}) +
                  frame(4.0, {left_down}) + frame(4.1, {left_up});
    for (int i = 0; i < 8; ++i) host_mouse_ += frame(5.0 + 0.01 * i, {up});
    MenutoolRun::SetUp();
  }
};

TEST_F(MenutoolRunHostMouse, CountsTheHostMousesMickeysAndMovesAPointerOfItsOwn) {
  mouse(sgr(0, 5, 5));  // the terminal's mouse is not the runtime's now
  mouse(sgr(0, 5, 5, 'm'));
  ASSERT_TRUE(pty_->wait_for([&] { return menu_shown(); }, 10000));
  auto pointer = pty_->view().cell(32, 15);  // on the first option, the option lit
  EXPECT_TRUE(pointer.reverse);
  EXPECT_EQ(pointer.bg, (std::array<uint8_t, 3>{170, 170, 170}));
  EXPECT_TRUE(received("03"));
  std::string eight_ups;
  for (int i = 0; i < 8; ++i) eight_ups += std::string(i ? " " : "") + "1B 5B 41";
  EXPECT_TRUE(received(eight_ups));
  EXPECT_EQ(received_text().find("1B 5B 3C"), std::string::npos);
}

// menutool run that cannot run says why, as the other commands do, and leaves the terminal
// as it was.
TEST(MenutoolRunRefuses, WithoutAFileAWrongFileOrAProgramThatCannotStart) {
  const fs::path dir =
      fs::temp_directory_path() / ("menutool-refuses-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  document::MenuDocument doc;
  document::testing::build_edit_copy(doc);
  ASSERT_TRUE(document::save_compiled_menu(doc, dir / "GOOD.KDB").ok);
  fs::copy_file(dir / "GOOD.KDB", dir / "CUT.KDB");
  fs::resize_file(dir / "CUT.KDB", 40);
  std::ofstream{dir / "EMPTY.KDS"};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
    std::string setting = {};
  };
  const Case cases[] = {
      {{"run"}, 2, "usage: menutool"},
      {{"run", (dir / "NONE.KDB").string()}, 1, "NONE.KDB: No such file or directory"},
      {{"run", "-"}, 1, "menutool: standard input: run takes the menu file by its name"},
      {{"run", (dir / "CUT.KDB").string()}, 1, "CUT.KDB: offset 40: the file ends inside"},
      {{"run", (dir / "GOOD.KDB").string(), "--", "/no/such/program"},
       2,
       "menutool: cannot run /no/such/program: No such file or directory"},
      {{"run", (dir / "EMPTY.KDS").string()},
       1,
       "EMPTY.KDS:1: Disk I/O Error - File (~.KDS) Error: no menus and no macros"},
      {{"run", (dir / "GOOD.KDB").string()},
       2,
       "menutool: NORVANE_WHEEL_LINES: \"many\" is not a number from 0 to 100",
       "NORVANE_WHEEL_LINES=many"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> argv{MENUTOOL_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env{"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    if (!c.setting.empty()) env.push_back(c.setting);
    PtySession pty(argv, env, 80, 25);
    auto status = pty.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), c.status);
    EXPECT_NE(pty.output().find(c.says), std::string::npos) << pty.output();
    EXPECT_FALSE(pty.view().alternate_screen);
    EXPECT_EQ(pty.view().mouse_mode, 0);
    EXPECT_TRUE(pty.terminal_is_cooked());
  }
  fs::remove_all(dir);
}

class MenutoolRunWithoutCursorAddressing : public testing::TestWithParam<UnfitTerminal> {};

TEST_P(MenutoolRunWithoutCursorAddressing, IsRefusedBeforeAnythingIsSent) {
  ExampleFolder folder;
  std::vector<std::string> env = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=/tmp"};
  if (GetParam().term) env.push_back(std::string("TERM=") + GetParam().term);
  PtySession pty(run_example(folder, {HEX_CHILD_PATH}), env, 80, 25);
  auto status = pty.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  EXPECT_NE(pty.output().find(GetParam().says), std::string::npos) << pty.output();
  EXPECT_NE(pty.output().find("menutool run draws a full screen and needs a terminal that can"),
            std::string::npos);
  EXPECT_EQ(pty.output().find('\x1b'), std::string::npos) << "no control sequence sent";
  EXPECT_TRUE(pty.terminal_is_cooked());
}

INSTANTIATE_TEST_SUITE_P(Terms, MenutoolRunWithoutCursorAddressing,
                         testing::ValuesIn(kUnfitTerminals), unfit_terminal_name);

// A program that closes its terminal and lives on, as a daemon does, ends the run: it is hung
// up on, as a closed terminal window hangs up.
TEST(MenutoolRunEnds, WhenTheProgramLetsGoOfItsTerminalByHangingUpOnIt) {
  ExampleFolder folder;
  PtySession pty(run_example(folder, {"/bin/sh", "-c",
                                      "echo letting go; exec sleep 60 </dev/null >/dev/null 2>&1"}),
                 kEnvironment, 80, 25);
  auto status = pty.wait_exit(20000);
  ASSERT_TRUE(status) << "the run went on after the program let go of its terminal";
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGHUP);
  expect_terminal_given_back(pty);
}

// While the program does not read, what is typed waits in the user's terminal beyond a small
// buffer; once it reads, it gets every byte, in order.
TEST(MenutoolRunInput, WaitsInTheUsersTerminalWhileTheProgramDoesNotReadAndLosesNothing) {
  ExampleFolder folder;
  const fs::path go = folder.dir / "go", got = folder.dir / "got";
  PtySession pty(
      run_example(folder, {"/bin/sh", "-c",
                           "stty raw -echo; echo waiting; while [ ! -e " + go.string() +
                               " ]; do sleep 0.05; done; head -c 4194304 >" + got.string()}),
      kEnvironment, 80, 25);
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(0, 0, 7) == "waiting"; }));
  std::string typed;
  for (int i = 0; typed.size() < 4194304; ++i) typed += char('a' + (i * 7 + i / 26) % 26);
  size_t taken = 0;
  for (int still = 0; still < 20 && taken < typed.size();) {
    size_t n = pty.offer(std::string_view(typed).substr(taken));
    taken += n;
    still = n ? 0 : still + 1;
    pty.pump(50);
  }
  EXPECT_LT(taken, 1u << 20) << "taken while the program did not read";
  std::ofstream{go};
  pty.send(std::string_view(typed).substr(taken));
  auto status = pty.wait_exit(60000);
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  std::ifstream in(got, std::ios::binary);
  const std::string received{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(received.size(), typed.size());
  EXPECT_TRUE(received == typed) << "the bytes came out of order or changed";
}

// The keys and the resizes are seen while the program floods its screen.
TEST(MenutoolRunFlood, KeysAndResizesReachTheProgramMeanwhile) {
  ExampleFolder folder;
  const fs::path size = folder.dir / "size";
  PtySession pty(run_example(folder, {HEX_CHILD_PATH, "flood", size.string()}), kEnvironment, 80,
                 25);
  // A few screens; under AddressSanitizer a turn of the flood is slow.
  ASSERT_TRUE(pty.wait_for([&] { return pty.output().size() > 20000; }, 60000));
  pty.resize(100, 30);
  pty.wait_for([] { return false; }, 200);
  pty.send("q");
  auto status = pty.wait_exit(60000);
  ASSERT_TRUE(status) << "the key did not get through the flood";
  EXPECT_EQ(WEXITSTATUS(*status), 7);
  std::ifstream in(size);
  std::string seen;
  in >> seen;
  EXPECT_EQ(seen, "100x30");
  expect_terminal_given_back(pty);
}

// Stopped with kill -TSTP, resized, and brought back with fg, as from a shell: the program gets
// the new size, which was told to the shell while menutool was stopped.
TEST(MenutoolRunStop, AResizeWhileStoppedReachesTheProgramOnFg) {
  ExampleFolder folder;
  std::vector<std::string> env = kEnvironment;
  env.push_back("PS1=$ ");
  PtySession pty({"/bin/bash", "--norc", "--noprofile", "-i"}, env, 80, 25);
  std::string line;
  for (const auto& arg : run_example(folder, {HEX_CHILD_PATH})) line += arg + " ";
  pty.send(line + "\r");
  auto shows = [&](const std::string& text) {
    return pty.wait_for([&] {
      for (int row = 0; row < 30; ++row) {
        if (pty.view().text(0, row, 80).find(text) != std::string::npos) return true;
      }
      return false;
    });
  };
  ASSERT_TRUE(shows("ready 80x25"));
  std::ifstream children("/proc/" + std::to_string(pty.pid()) + "/task/" +
                         std::to_string(pty.pid()) + "/children");
  pid_t menutool = 0;
  ASSERT_TRUE(children >> menutool);
  kill(menutool, SIGTSTP);
  ASSERT_TRUE(pty.wait_for([&] { return !pty.view().alternate_screen; }));
  ASSERT_TRUE(shows("Stopped"));
  pty.resize(100, 30);
  // The key typed on with fg waits in the terminal for the program, and is read in the same
  // turn as the continue: the program has the new size before it.
  pty.send("fg\rs");
  EXPECT_TRUE(shows("size 100x30"));
  pty.send("q");
  ASSERT_TRUE(pty.wait_for([&] { return !pty.view().alternate_screen; }));
  pty.send("exit\r");
  ASSERT_TRUE(pty.wait_exit());
}

// A menu text file runs as the compiled file it compiles to: the user's source will do.
TEST(MenutoolRunTextFile, RunsWithTheMenusItCompilesTo) {
  ExampleFolder folder;
  document::MenuDocument doc;
  document::testing::build_edit_copy(doc);
  ASSERT_TRUE(document::save_menu_text(doc, folder.dir / "EXAMPLE.KDS").ok);
  PtySession pty(
      {MENUTOOL_PATH, "run", (folder.dir / "EXAMPLE.KDS").string(), "--", HEX_CHILD_PATH},
      kEnvironment, 80, 25);
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(0, 0, 11) == "ready 80x25"; }));
  pty.send(sgr(0, 5, 5));
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(30, 15, 8) == "║ Copy ║"; }));
  pty.send(sgr(0, 5, 5, 'm') + sgr(0, 33, 15) + sgr(0, 33, 15, 'm'));
  EXPECT_TRUE(pty.wait_for([&] { return pty.view().text(0, 1, 2) == "03"; }));
}

// Nine options at 80 x 10: the box stands at the top with six of them and scrolls with the
// highlight, so that every one can be chosen.
TEST(MenutoolRunTallMenu, ShowsWhatFitsAndScrollsToTheRest) {
  ExampleFolder folder;
  document::MenuDocument doc;
  document::make_initial_document(doc);
  document::PopupMenu& menu = document::testing::add_menu(doc, "Nine");
  menu.Y_Loc = 3;
  for (char digit = '1'; digit <= '9'; ++digit) {
    document::testing::add_option(menu, std::string(1, digit), {document::KeyCode(digit)});
  }
  doc.actions.slot[document::Lt_Btn] = &menu;
  ASSERT_TRUE(document::save_compiled_menu(doc, folder.dir / "NINE.KDB").ok);
  PtySession pty({MENUTOOL_PATH, "run", (folder.dir / "NINE.KDB").string(), "--", HEX_CHILD_PATH},
                 kEnvironment, 80, 10);
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(0, 0, 11) == "ready 80x10"; }));
  pty.send(sgr(0, 5, 5) + sgr(0, 5, 5, 'm'));
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(30, 9, 8) == "╚═════▼╝"; }));
  EXPECT_EQ(pty.view().text(30, 0, 8), "╔══════╗");
  EXPECT_EQ(pty.view().text(30, 8, 8), "║  6   ║");
  for (int i = 0; i < 9; ++i) pty.send("\x1b[B");  // down to "9"
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(30, 8, 8) == "║  9   ║"; }));
  EXPECT_EQ(pty.view().text(30, 2, 8), "╟─────▲╢");
  EXPECT_EQ(pty.view().text(30, 9, 8), "╚══════╝");
  pty.send("\r");
  EXPECT_TRUE(pty.wait_for([&] { return pty.view().text(0, 1, 2) == "39"; }));
}

}  // namespace
