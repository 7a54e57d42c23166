// menutool run under floods of 50 MB from the program, on a busy machine and traced by strace
// (which slows menutool's every system call while the program runs on at full speed): every
// run ends with the program's status and the terminal given back.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menuedit/document/menu_files.h"
#include "pty_session.h"
#include "spinning.h"
#include "test_documents.h"

namespace {

namespace fs = std::filesystem;

// Under AddressSanitizer a megabyte takes menutool five times as long: floods of 4 MB there,
// still past the one write that broke libvterm's stack.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kFloodBytes = 4 << 20;
#else
constexpr size_t kFloodBytes = 50 << 20;
#endif

// Every processor the test may run on kept busy.
int processors() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(0, sizeof cpus, &cpus);
  return std::max(1, CPU_COUNT(&cpus));
}

std::string strace_path() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

class Floods : public testing::Test {
 protected:
  void SetUp() override {
    strace_ = strace_path();
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed (apt-get install strace)";
    dir_ = fs::temp_directory_path() / ("menutool-flood-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    document::MenuDocument doc;
    document::testing::build_edit_copy(doc);
    ASSERT_TRUE(document::save_compiled_menu(doc, dir_ / "EXAMPLE.KDB").ok);
    std::ofstream big(dir_ / "BIG.TXT");
    std::string lines;
    for (long i = 0; lines.size() < kFloodBytes; ++i) {
      lines += "line " + std::to_string(i) + " of the flood, and some more text to fill it\n";
    }
    big << lines;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // `count` floods of the three kinds in turn: a file, seq and yes, each about 50 MB.
  void flood(int count) {
    const std::vector<std::vector<std::string>> kinds = {
        {"cat", (dir_ / "BIG.TXT").string()},
        {"seq", "1", std::to_string(kFloodBytes / 8)},
        {"/bin/sh", "-c", "yes | head -c " + std::to_string(kFloodBytes)},
    };
    Spinning load(processors());
    for (int i = 0; i < count; ++i) {
      const auto& kind = kinds[size_t(i) % kinds.size()];
      SCOPED_TRACE("flood " + std::to_string(i + 1) + ": " + kind[0]);
      std::vector<std::string> argv{
          strace_, "-o", "/dev/null", MENUTOOL_PATH, "run", (dir_ / "EXAMPLE.KDB").string(), "--"};
      argv.insert(argv.end(), kind.begin(), kind.end());
      // LeakSanitizer cannot work under ptrace: it would fail the run.
      PtySession pty(argv,
                     {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                      "ASAN_OPTIONS=detect_leaks=0"},
                     80, 24);
      auto status = pty.wait_exit(15 * 60 * 1000);
      ASSERT_TRUE(status) << "still running";
      ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
      EXPECT_EQ(WEXITSTATUS(*status), 0);
      EXPECT_FALSE(pty.view().alternate_screen);
      EXPECT_EQ(pty.view().mouse_mode, 0);
      EXPECT_TRUE(pty.terminal_is_cooked());
    }
  }

  std::string strace_;
  fs::path dir_;
};

// Three floods, or as many as NORVANE_FLOODS says: 100 for the goal in full (about forty
// minutes on two processors).
TEST_F(Floods, EndWellUnderLoadAndStrace) {
  const char* floods = std::getenv("NORVANE_FLOODS");
  flood(floods ? std::max(1, std::atoi(floods)) : 3);
}

}  // namespace
