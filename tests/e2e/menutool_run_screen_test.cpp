// What menutool run shows of a program and leaves after it, in a pseudo-terminal read by a real
// terminal emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "menuedit/document/menu_files.h"
#include "pty_session.h"
#include "test_documents.h"

namespace {

namespace fs = std::filesystem;

class MenutoolRunScreen : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("menutool-run-screen-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    document::MenuDocument doc;
    document::testing::build_edit_copy(doc);
    ASSERT_TRUE(document::save_compiled_menu(doc, dir_ / "EXAMPLE.KDB").ok);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // menutool run with a shell command, in a terminal of 80 x 25.
  PtySession& run(const std::string& script) {
    pty_.emplace(std::vector<std::string>{MENUTOOL_PATH, "run", (dir_ / "EXAMPLE.KDB").string(),
                                          "--", "/bin/sh", "-c", script},
                 std::vector<std::string>{"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                          "PATH=/usr/bin:/bin"},
                 80, 25);
    return *pty_;
  }

  fs::path dir_;
  std::optional<PtySession> pty_;
};

// As when run in the terminal itself: a line-mode program's lines stay on its normal screen
// after the run, the cursor after them; a program on the alternate screen leaves nothing.
TEST_F(MenutoolRunScreen, WhatALineModeProgramPrintedStaysAfterTheRun) {
  PtySession& pty = run("echo hi; printf '\\033[1mthere\\033[0m\\n'; printf 'no newline'");
  auto status = pty.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(pty.view().alternate_screen);
  EXPECT_EQ(pty.view().text(0, 0, 5), "hi   ");
  EXPECT_EQ(pty.view().text(0, 1, 5), "there");
  EXPECT_TRUE(pty.view().cell(0, 1).bold);
  EXPECT_EQ(pty.view().text(0, 2, 10), "no newline");
  EXPECT_EQ(pty.view().cursor_row(), 2);
  EXPECT_EQ(pty.view().cursor_col(), 10);
  EXPECT_EQ(pty.output_after_leaving().find("hi\r"), 0u);

  PtySession& full =
      run("printf '\\033[?1049h\\033[5;5Hfull screen'; sleep 0.2; printf '\\033[?1049l'");
  ASSERT_TRUE(full.wait_exit());
  EXPECT_EQ(full.output_after_leaving().find("full"), std::string::npos);
  EXPECT_EQ(full.view().text(0, 4, 20), std::string(20, ' '));
}

// A program that writes nothing yet is shown at once; its window title reaches the terminal
// without its control characters, and the terminal's own comes back at the end; faint passes.
TEST_F(MenutoolRunScreen, ShowsASilentProgramAtOncePassesItsTitleAndFaint) {
  PtySession& pty = run("sleep 1; printf '\\033]2;my\\001 title\\007\\033[2mdim\\033[0m'; sleep 1");
  // Before it writes anything: the cleared screen, with nothing typed or moved.
  ASSERT_TRUE(pty.wait_for([&] { return pty.output().find("\x1b[2J") != std::string::npos; }, 900));
  EXPECT_NE(pty.output().find("\x1b[22;0t"), std::string::npos);  // the title saved
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(0, 0, 3) == "dim"; }));
  EXPECT_NE(pty.output().find("\x1b]2;my title\x1b\\"), std::string::npos);
  EXPECT_NE(pty.output().find("\x1b[2mdim"), std::string::npos);
  ASSERT_TRUE(pty.wait_exit());
  EXPECT_NE(pty.output().rfind("\x1b[23;0t"), std::string::npos);  // and restored
}

}  // namespace
