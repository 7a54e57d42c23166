#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path CORPUS = KDS_CORPUS_DIR;
constexpr const char* DAMAGED = "Disk I/O Error - File (~.KDS) Error\n";

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

class MenutoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("menutool_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  ToolRun run(const std::string& args) const {
    const fs::path out = dir / "stdout";
    const fs::path err = dir / "stderr";
    const std::string command = std::string(MENUTOOL) + " " + args + " >" + out.string() + " 2>" +
                                err.string() + " </dev/null";
    const int status = std::system(command.c_str());
    ToolRun result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  static std::string corpus(const char* name) { return (CORPUS / name).string(); }

  fs::path dir;
};

TEST_F(MenutoolTest, HelpAndVersion) {
  const ToolRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("menutool compile IN.KDS OUT.KDB"));
  const ToolRun version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "menutool 1.30\n");
}

TEST_F(MenutoolTest, UsageErrorsExitWith2) {
  for (const char* args :
       {"", "frobnicate x", "compile only-one.KDS", "check", "dump a b", "--help extra"}) {
    const ToolRun result = run(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_THAT(result.err, HasSubstr("usage:")) << args;
  }
}

TEST_F(MenutoolTest, CheckAcceptsOrNamesTheDamage) {
  EXPECT_EQ(run("check " + corpus("ok-worked-example.KDS")).status, 0);
  const ToolRun damaged = run("check " + corpus("damaged-long-title.KDS"));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.err, DAMAGED);
  const ToolRun missing = run("check " + (dir / "NONE.KDS").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Disk I/O Error ( Cannot Open ~.KDS File )\n");
}

TEST_F(MenutoolTest, CompileAndRewriteTheWorkedExample) {
  const fs::path kdb = dir / "EDIT.KDB";
  const fs::path kds = dir / "EDIT.KDS";
  EXPECT_EQ(run("compile " + corpus("ok-worked-example.KDS") + " " + kdb.string()).status, 0);
  EXPECT_EQ(fs::file_size(kdb), 92u);
  EXPECT_EQ(run("rewrite " + corpus("ok-worked-example.KDS") + " " + kds.string()).status, 0);
  EXPECT_EQ(contents(kds), contents(CORPUS / "ok-worked-example.KDS"));
}

TEST_F(MenutoolTest, FailuresTouchNoOutputFile) {
  const fs::path out = dir / "OUT.KDB";
  put(out, "old");
  const ToolRun damaged = run("compile " + corpus("damaged-cut-codes.KDS") + " " + out.string());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.err, DAMAGED);

  const fs::path big = dir / "BIG.KDS";
  put(big, " 5 10  0 1  X00  X00  X00  X21  X00  X00  X00 \n\r T :big\t 4100 \n\r S" +
               std::string(4100, 'a') + "S");
  const ToolRun too_large = run("compile " + big.string() + " " + out.string());
  EXPECT_EQ(too_large.status, 1);
  EXPECT_EQ(too_large.err, "MENU DATA TOO LARGE (>4K), CANNOT SAVE\nDisk I/O Error, Abort Save\n");
  EXPECT_EQ(contents(out), "old");

  const ToolRun unwritable = run("rewrite " + corpus("ok-worked-example.KDS") + " " +
                                 (dir / "absent" / "OUT.KDS").string());
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "File Open Error (~.KDS)\nDisk I/O Error, Abort Save\n");
}

TEST_F(MenutoolTest, DumpListsBothKindsOfFile) {
  const fs::path kdb = dir / "edit.kdb";
  ASSERT_EQ(run("compile " + corpus("ok-mouse-state.KDS") + " " + kdb.string()).status, 0);
  const ToolRun compiled = run("dump " + kdb.string());
  EXPECT_EQ(compiled.status, 0);
  EXPECT_THAT(compiled.out, HasSubstr("  Lt_Btn     menu 1 @18\n"));
  EXPECT_THAT(compiled.out, HasSubstr("    ╔═══════╗\n    ║ Edit  ║\n    ╟───────╢\n"));
  EXPECT_THAT(compiled.out, HasSubstr("Option 1 @84: keys ^C ^PGUP\n    follow: menu 1 @18\n"));
  EXPECT_THAT(compiled.out, HasSubstr("      Up_Active  macro 3 @134\n"));
  EXPECT_THAT(compiled.out, HasSubstr("Macro 4 @138: [RGT]\n"));

  const ToolRun text = run("dump " + corpus("ok-mouse-state.KDS"));
  EXPECT_EQ(text.status, 0);
  EXPECT_THAT(text.out, HasSubstr("Menu 1 \"Edit\": column 30, row 12, attribute 7\n"));
  EXPECT_THAT(text.out, HasSubstr("    ║ a:b c ║\n"));
  EXPECT_THAT(text.out,
              HasSubstr("  Option 2 \"a:b c\": keys (none)\n    follow: macro 4 \"Right\""));

  put(dir / "BAD.KDB", std::string(17, '\0'));
  const ToolRun bad = run("dump " + (dir / "BAD.KDB").string());
  EXPECT_EQ(bad.status, 1);
  EXPECT_THAT(bad.err, HasSubstr("ends inside a record"));
}

}  // namespace
