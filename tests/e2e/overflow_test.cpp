// A program that overflows its stack still gives the terminal back: the fatal signal's
// handler runs on a stack of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "pty_session.h"

namespace {

TEST(StackOverflow, GivesTheTerminalBackAndEndsWithSigsegv) {
  PtySession pty({OVERFLOWING_PROGRAM_PATH}, {"TERM=xterm-256color", "LANG=C.UTF-8"}, 80, 25);
  ASSERT_TRUE(pty.wait_for([&] { return pty.view().text(0, 0, 5) == "taken"; }));
  ASSERT_TRUE(pty.view().alternate_screen);
  ASSERT_EQ(pty.view().mouse_mode, 3);
  pty.send("x");
  auto status = pty.wait_exit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
  EXPECT_FALSE(pty.view().alternate_screen);
  EXPECT_EQ(pty.view().mouse_mode, 0);
  EXPECT_TRUE(pty.view().cursor_visible);
  EXPECT_TRUE(pty.terminal_is_cooked());
}

}  // namespace
