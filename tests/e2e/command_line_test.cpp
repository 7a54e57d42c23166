// The options every program takes: the short forms are the long ones, nothing else is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The name is also the word the version line has to start with, the key to menutool's own
// expectations and the ending of the test's name.
struct Program {
  const char* name;
  const char* path;
};

// Compared as a whole, so two runs are equal only if both status and output agree. A status of -1
// means that the pipe could not be opened or the command did not exit normally.
struct Result {
  int status;
  std::string out;  // standard output; standard error is dropped
  bool operator==(const Result&) const = default;
};

// The argument goes into the shell's command line unquoted, so "-V -h" arrives as two arguments.
// Input is /dev/null, so that a program that starts to read meets the end at once instead of
// waiting.
Result run(const Program& program, const std::string& argument) {
  const std::string command =
      std::string(program.path) + " " + argument + " </dev/null 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {-1, {}};
  std::string text;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class CommandLine : public testing::TestWithParam<Program> {};

TEST_P(CommandLine, ShortOptionsSayWhatTheLongOnesSay) {
  const Program& program = GetParam();
  const Result help = run(program, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("-h | --help | -V | --version"), std::string::npos) << help.out;
  EXPECT_EQ(run(program, "-h"), help);

  const Result version = run(program, "--version");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start; the space keeps a longer name
  // from passing.
  EXPECT_EQ(version.out.rfind(std::string(program.name) + " ", 0), 0u) << version.out;
  // The first line break has to be the last character. Empty output would pass here, since both
  // sides are then npos, but it fails the check above.
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
  EXPECT_EQ(run(program, "-V"), version);
}

// What the programs read from the environment: the emulated PC's settings (menutool run only
// the video's and the mouse's), the terminal's and the locale's; menutool run also the shell.
TEST_P(CommandLine, HelpNamesEveryVariableTheProgramReads) {
  const Program& program = GetParam();
  const bool menutool = std::string(program.name) == "menutool";
  std::vector<std::string> variables = {"NORVANE_VIDEO",
                                        "NO_COLOR",
                                        "NORVANE_HOST_MOUSE",
                                        "NORVANE_HOST_MOUSE_GRAB",
                                        "TERM",
                                        "COLORTERM",
                                        "LC_ALL",
                                        "LC_CTYPE",
                                        "LANG"};
  const std::vector<std::string> pc_only = {"NORVANE_MOUSE", "NORVANE_PS2_MOUSE", "NORVANE_DRIVES"};
  if (menutool) variables.push_back("SHELL");
  const std::string help = run(program, "--help").out;
  for (const std::string& variable : pc_only) {
    // Checked both ways: menutool's help must leave these out, the other programs' help must name
    // them.
    EXPECT_EQ(help.find(variable) != std::string::npos, !menutool) << variable;
  }
  for (const std::string& variable : variables) {
    EXPECT_NE(help.find(variable), std::string::npos) << variable;
  }
}

TEST_P(CommandLine, NearMissesAreUsageErrors) {
  for (const char* wrong : {"-v", "-H", "-hV", "-help", "--h", "-V -h"}) {
    // A usage error leaves standard output empty, so a script that captures it never takes a
    // message for a result.
    EXPECT_EQ(run(GetParam(), wrong), (Result{2, ""})) << wrong;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine,
                         testing::Values(Program{"mtest", MTEST_PATH},
                                         Program{"menuedit", MENUEDIT_PATH},
                                         Program{"menutool", MENUTOOL_PATH}),
                         [](const auto& program) { return std::string(program.param.name); });

}  // namespace
