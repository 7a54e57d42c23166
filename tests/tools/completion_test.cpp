// The bash completion of the three programs, asked as bash asks it: the words so far, the
// replies sorted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each case writes a small script that sources the completion, fills in the variables bash would
// set, calls the program's completion function and prints what it left in COMPREPLY. The files in
// the scratch directory are the ones the replies can name.
class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("completion_" + std::to_string(::getpid()));
    fs::create_directories(dir / "menus");
    // Empty files are enough, as the cases look only at names: extensions in mixed case must
    // match, and notes.txt must appear in no reply.
    for (const char* name : {"a.kds", "B.KDS", "c.Kdb", "notes.txt"}) std::ofstream(dir / name);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The replies to the words, the last being the one completed, one a line, sorted.
  std::string complete(const std::string& words) const {
    // The words go in as shell source, so a quoted empty string becomes an empty last word. The
    // temporary stream closes at the end of the statement, before bash reads the script. With no
    // replies printf still prints one newline, hence the "\n" expected below.
    std::ofstream(dir / "ask.sh") << "cd " << dir << " && source " << COMPLETION << "\n"
                                  << "COMP_WORDS=(" << words << ")\n"
                                  << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                  << "_norvane_${COMP_WORDS[0]}\n"
                                  << "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // The C locale sorts by byte, so B.KDS comes before a.kds on any machine.
    FILE* bash = ::popen(("bash " + (dir / "ask.sh").string() + " | LC_ALL=C sort").c_str(), "r");
    std::string replies;
    char buffer[256];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, bash))
      replies.append(buffer, got);
    ::pclose(bash);
    return replies;
  }

  fs::path dir;
};

TEST_F(Completion, OptionsCommandsAndTheMenuFilesEachPlaceTakes) {
  struct Case {
    const char* words;
    const char* replies;
  };
  // ask.sh is the script itself, in the directory being completed.
  const Case cases[] = {
      {"mtest -", "--help\n--list-mice\n--report\n--version\n-V\n-h\n"},
      {"mtest --report --c", "--chatter\n--cpi\n--csv\n"},
      {"mtest --report --cpi \"\"", "\n"},
      {"mtest --report --seconds 5 a", "a.kds\nask.sh\nauto\n"},
      {"mtest --list-mice \"\"", "\n"},
      {"menuedit --l", "--list-mice\n"},
      {"menuedit \"\"", "B.KDS\na.kds\nmenus\n"},
      {"menutool \"\"",
       "--help\n--version\n-V\n-h\ncheck\ncompile\ndecompile\ndump\nrewrite\nrun\n"},
      {"menutool de", "decompile\n"},
      {"menutool compile \"\"", "B.KDS\na.kds\nmenus\n"},
      {"menutool compile a.kds \"\"", "c.Kdb\nmenus\n"},
      {"menutool decompile \"\"", "c.Kdb\nmenus\n"},
      {"menutool decompile c.Kdb B", "B.KDS\n"},
      {"menutool dump \"\"", "B.KDS\na.kds\nc.Kdb\nmenus\n"},
      {"menutool check a.kds \"\"", "\n"},
      {"menutool run \"\"", "B.KDS\na.kds\nc.Kdb\nmenus\n"},
      {"menutool run c.Kdb \"\"", "--\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.words), c.replies) << c.words;
}

// After `run FILE --` the command is one of the shell's.
TEST_F(Completion, RunsCommandIsAnyCommand) {
  // Searched for, not compared whole, since the other commands starting with "bas" depend on the
  // machine.
  EXPECT_NE(complete("menutool run c.Kdb -- bas").find("bash\n"), std::string::npos);
}

}  // namespace
