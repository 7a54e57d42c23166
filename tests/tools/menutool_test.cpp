/*
 * Runs the built menutool as a separate process and judges it by what its user sees: exit status,
 * the two output streams and the files it leaves. Ordinary tests hand a command line to run(),
 * which goes through the shell and returns a ToolRun. The interrupted save uses spawn() and
 * wait_for() instead, because it needs the program's own process id to kill it. The failures form
 * a table of Failure values, which one test body runs against files that MenutoolFailure::SetUp
 * prepares. Status 0 stands for success, 1 for a job that failed and 2 for a wrong command line.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/menu_text.h"
#include "test_documents.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Must be an absolute path, as must MENUTOOL: run() and spawn() both change into the test's folder
// before either is used.
const fs::path CORPUS = KDS_CORPUS_DIR;

// Reads in binary so that compiled files, zero bytes included, compare byte for byte. A file that
// cannot be opened gives an empty string, the same as an empty file; names() is what tells the two
// apart.
std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the text
// is on its way to the system before a following line starts menutool or changes the file's
// permissions.
void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What one call of run() left behind; both streams are kept whole, so a test can compare them
// exactly.
struct ToolRun {
  // The exit status, or -1 when the shell that ran the command did not exit normally.
  int status;
  std::string out;
  std::string err;
};

// A folder of its own for each test, where menutool runs.
class MenutoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/'.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Left in, the '/' would make the name a path of two levels, and TearDown would remove just
    // the inner one.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test programs running at the same time apart.
    dir = fs::temp_directory_path() / ("menutool_" + std::to_string(::getpid()) + "_" + name);
    // An earlier process with the same id may have been stopped before its TearDown.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Beside the test's folder, not in it: the captured streams would otherwise turn up in
    // names(), which tests compare with exact lists.
    outputs = dir.string() + ".out";
    fs::create_directories(outputs);
  }
  void TearDown() override {
    fs::remove_all(dir);
    fs::remove_all(outputs);
  }

  // Runs `prefix menutool args` in the test's folder. The arguments may carry redirections
  // of their own, which win over the standard ones given before them.
  ToolRun run(const std::string& args, const std::string& prefix = "") const {
    const fs::path out = outputs / "stdout";
    const fs::path err = outputs / "stderr";
    // The shell applies redirections from left to right, so with args "check - <X" the later <X
    // replaces </dev/null. Without one, menutool reads an empty input and cannot wait for the
    // terminal. The shell opens the capture files itself before it starts the command, so they
    // stay writable even when the prefix switches to another user. A prefix that is a command of
    // its own must end in "&&".
    const std::string command = "cd " + dir.string() + " && " + prefix + " " + MENUTOOL + " >" +
                                out.string() + " 2>" + err.string() + " </dev/null " + args;
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
  }

  // Names of what is in the test's folder, for checking that a run added or left nothing
  // unexpected.
  std::vector<std::string> names() const { return document::testing::file_names(dir); }

  static std::string corpus(const char* name) { return (CORPUS / name).string(); }

  fs::path dir;
  fs::path outputs;
};

// The version line is compared whole, so a change of version number has to be made here as well.
TEST_F(MenutoolTest, HelpAndVersion) {
  const ToolRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("menutool compile IN.KDS OUT.KDB"));
  const ToolRun version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "menutool 1.30\n");
}

// The first line says what is wrong; the usage follows: the command's own, or all of it.
TEST_F(MenutoolTest, UsageErrorsSayWhichArgumentIsWrongAndExitWith2) {
  struct Case {
    const char* args;
    const char* said;
    const char* usage;  // its first line
  };
  // A named string, because the rows below keep pointers into it and it must outlive them. The
  // whole usage starts with the line for compile, so the same text also serves the rows where
  // compile lacks an argument.
  const std::string all = "usage: menutool compile IN.KDS OUT.KDB ";
  const Case cases[] = {
      {"", "no command given", all.c_str()},
      {"frobnicate x", "unknown command \"frobnicate\"", all.c_str()},
      {"-x", "unknown option \"-x\"", all.c_str()},
      {"--help extra", "unexpected argument \"extra\"", all.c_str()},
      {"compile", "compile: IN.KDS is missing", all.c_str()},
      {"compile only-one.KDS", "compile: OUT.KDB is missing", all.c_str()},
      {"decompile A.KDB", "decompile: OUT.KDS is missing", "usage: menutool decompile IN.KDB "},
      {"check", "check: IN.KDS is missing", "usage: menutool check IN.KDS "},
      {"dump a b", "dump: unexpected argument \"b\"", "usage: menutool dump FILE "},
      {"run", "run: FILE is missing", "usage: menutool run FILE [-- COMMAND"},
      {"run A.KDB less", "run: unexpected argument \"less\" (the command comes after --)",
       "usage: menutool run "},
      {"run A.KDB --", "run: the command after -- is missing", "usage: menutool run "},
  };
  for (const Case& c : cases) {
    const ToolRun result = run(c.args);
    EXPECT_EQ(result.status, 2) << c.args;
    // With no line break in the output, npos + 1 wraps to 0 and the usage is compared with the
    // start of the text: the expectation fails, but substr does not throw.
    const std::size_t line_end = result.err.find('\n');
    EXPECT_EQ(result.err.substr(0, line_end), std::string("menutool: ") + c.said) << c.args;
    // Compares as many characters as the row gives, so the end of the usage line and the lines
    // after it are free to change.
    EXPECT_EQ(result.err.substr(line_end + 1, std::strlen(c.usage)), c.usage) << c.args;
    EXPECT_EQ(result.out, "") << c.args;
  }
}

TEST_F(MenutoolTest, CompileRewriteAndCheckTheWorkedExample) {
  EXPECT_EQ(run("check " + corpus("ok-worked-example.KDS")).status, 0);
  EXPECT_EQ(run("compile " + corpus("ok-worked-example.KDS") + " EDIT.KDB").status, 0);
  EXPECT_EQ(fs::file_size(dir / "EDIT.KDB"), 92u);
  EXPECT_EQ(run("rewrite " + corpus("ok-worked-example.KDS") + " EDIT.KDS").status, 0);
  // Rewriting a file already in the program's own form must give back the same bytes, not merely
  // an equivalent menu.
  EXPECT_EQ(contents(dir / "EDIT.KDS"), contents(CORPUS / "ok-worked-example.KDS"));
}

TEST_F(MenutoolTest, AMinusIsStandardInputOrOutput) {
  const std::string example = corpus("ok-worked-example.KDS");
  ASSERT_EQ(run("compile " + example + " EDIT.KDB").status, 0);
  // Here args brings its own "<", which takes the place of /dev/null. The result is held against
  // EDIT.KDB from the line before, so the stream and the named file must agree to the byte.
  const ToolRun compiled = run("compile - - <" + example);
  EXPECT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_EQ(compiled.out, contents(dir / "EDIT.KDB"));
  EXPECT_EQ(run("rewrite - - <" + example).out, contents(example));
  EXPECT_EQ(run("check - <" + example).status, 0);
  // Either kind of file on standard input is listed as what it is.
  EXPECT_EQ(run("dump - <EDIT.KDB").out, run("dump EDIT.KDB").out);
  // Standard input has no name or extension to go by, so equal listings mean that dump tells the
  // two kinds apart by their content.
  EXPECT_EQ(run("dump - <" + example).out, run("dump " + example).out);
  EXPECT_THAT(run("dump - <EDIT.KDB").out, HasSubstr("Compiled menu file, 92 bytes"));
}

// decompile: a compiled file back into a menu text file that compiles to the same bytes,
// the macros named as it says on standard error.
TEST_F(MenutoolTest, DecompileGivesAMenuTextFileThatCompilesToTheSameBytes) {
  ASSERT_EQ(run("compile " + corpus("ok-mouse-state.KDS") + " EDIT.KDB").status, 0);
  const ToolRun decompiled = run("decompile EDIT.KDB EDIT.KDS");
  EXPECT_EQ(decompiled.status, 0);
  // The status above is 0 although standard error is not empty: this is a notice, not a failure.
  EXPECT_EQ(decompiled.err,
            "menutool: EDIT.KDB: a compiled file holds no macro names: the macros are named "
            "\"Macro 1\" to \"Macro 4\"\n");
  EXPECT_EQ(run("check EDIT.KDS").status, 0);
  ASSERT_EQ(run("compile EDIT.KDS AGAIN.KDB").status, 0);
  // The round trip is judged on compiled bytes. The menu text cannot match the first source, since
  // the macros come back under made-up names.
  EXPECT_EQ(contents(dir / "AGAIN.KDB"), contents(dir / "EDIT.KDB"));
  EXPECT_THAT(run("dump EDIT.KDS").out, HasSubstr("Macro 3 \"Macro 3\": [LFT]\n"));

  const ToolRun piped = run("decompile - - <EDIT.KDB");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, contents(dir / "EDIT.KDS"));
  EXPECT_THAT(piped.err, HasSubstr("menutool: standard input: a compiled file holds no macro"));
  // Also shows that the piped run, which had standard output as its target, made no file in the
  // folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"AGAIN.KDB", "EDIT.KDB", "EDIT.KDS"}));
}

TEST_F(MenutoolTest, DumpListsBothKindsOfFile) {
  // The same document is listed twice, compiled and as text. The compiled listing places things by
  // their offset, as in "menu 1 @18", and its macros have no names; the text listing has titles,
  // position and attribute, and gives a followed macro its name.
  ASSERT_EQ(run("compile " + corpus("ok-mouse-state.KDS") + " edit.kdb").status, 0);
  const ToolRun compiled = run("dump edit.kdb");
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
}

// Starts menutool with `args` in `dir`, its output thrown away.
pid_t spawn(const fs::path& dir, const std::vector<std::string>& args) {
  // No shell in between: the id returned is menutool's own, so a SIGKILL sent to it hits the
  // program and not a parent that would leave it running.
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) ::dup2(null, fd);
    // The child leaves by _exit, here and after a failed execv, so that it does not flush the test
    // program's copied buffers or run its exit handlers. The codes 126 and 127 make a failed start
    // show up as a nonzero status in wait_for().
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv = {const_cast<char*>(MENUTOOL)};
    // The pointers lead into args, which lives until execv replaces the process. execv finds the
    // end of the list by the null pointer added after the loop.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(MENUTOOL, argv.data());
    ::_exit(127);
  }
  return child;
}

// Blocks until the child has ended and reaps it. The result is the raw wait status: 0 means a
// normal exit with status 0, while a child ended by SIGKILL gives a nonzero value.
int wait_for(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// Saves of a large document killed at moments drawn from a fixed seed, around the time the
// program writes its file.
TEST_F(MenutoolTest, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  document::MenuDocument doc;
  document::make_initial_document(doc);
  // 2500 macros of 2000 keystrokes make five million, enough for the write to take a measurable
  // time. One code in three is negative: k = 0 gives -59, k = 1 'b', k = 2 'c', k = 3 -62. The
  // document is far beyond what compile accepts, but rewrite goes from text to text and does not
  // meet that limit.
  for (int i = 0; i < 2500; ++i) {
    std::vector<document::KeyCode> codes;
    for (int k = 0; k < 2000; ++k)
      codes.push_back(static_cast<document::KeyCode>(k % 3 ? 'a' + k % 26 : -59 - k % 10));
    document::testing::add_macro(doc, "Macro " + std::to_string(i), codes);
  }
  document::renumber_and_measure(doc);
  put(dir / "BIG.KDS", document::write_menu_text(doc));
  const std::string old_text = contents(CORPUS / "ok-worked-example.KDS");

  // Reading and converting take most of a run (a run that writes to standard output, here
  // thrown away, does only that); the kills fall from about then to after the end.
  using std::chrono::microseconds;
  // Times one complete run, which must succeed; a failed run would end early and put the kills at
  // the wrong moments.
  auto time_of = [&](const std::vector<std::string>& args) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_for(spawn(dir, args)), 0);
    return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - started);
  };
  const microseconds preparing = time_of({"rewrite", "BIG.KDS", "-"});
  const microseconds whole_run = time_of({"rewrite", "BIG.KDS", "NEW.KDS"});
  const std::string new_text = contents(dir / "NEW.KDS");
  ASSERT_GT(new_text.size(), 4'000'000u);

  // The two runs are timed once each: under load the first may even take longer.
  const long first = preparing.count() * 19 / 20;
  // Taking the larger time keeps first <= last, which the distribution requires. With preparing at
  // 120000 us and the whole run at 100000, first is 114000; a tenth over the whole run would be
  // just 110000, while the maximum gives 132000.
  const long last = std::max(preparing, whole_run).count() * 11 / 10;
  std::mt19937 random(18);
  std::uniform_int_distribution<long> moment(first, last);
  int old_left = 0;
  int new_left = 0;
  // Forty rounds, or fewer where a save is slow (a sanitizer's build): about five seconds.
  const long rounds = std::clamp(5'000'000L / std::max(last, 1L), 8L, 40L);
  for (int round = 0; round < rounds; ++round) {
    // Each round has to start from the old text. If the last save got through, OUT.KDS already
    // holds the new text, and a kill before the write would then look like a finished save.
    if (round == 0 || contents(dir / "OUT.KDS") != old_text) put(dir / "OUT.KDS", old_text);
    const long at = moment(random);
    const pid_t child = spawn(dir, {"rewrite", "BIG.KDS", "OUT.KDS"});
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    ::kill(child, SIGKILL);
    // The file is read only after the killed process is gone, when it can no longer change it.
    wait_for(child);
    const std::string left = contents(dir / "OUT.KDS");
    // Equality with one of the two full texts rules out an empty file, a cut one and a mixture.
    EXPECT_TRUE(left == old_text || left == new_text)
        << "round " << round << ", killed after " << at << " us: " << left.size() << " bytes";
    (left == old_text ? old_left : new_left) += 1;
  }
  // The next save into the folder, by a program started after those were killed.
  ASSERT_EQ(wait_for(spawn(dir, {"rewrite", corpus("ok-worked-example.KDS"), "LAST.KDS"})), 0);
  // Checked after one more save, not after each kill, because a killed process cannot clean up
  // after itself. By now no partly written file may remain. The tallies below are printed and not
  // tested, since where the kills land depends on the speed of the machine.
  EXPECT_EQ(names(), (std::vector<std::string>{"BIG.KDS", "LAST.KDS", "NEW.KDS", "OUT.KDS"}));
  std::cout << "killed saves left the old file " << old_left << " times, the new one " << new_left
            << " times; preparing took " << preparing.count() << " us, a whole save "
            << whole_run.count() << " us\n";
}

// ---- failures ----

struct Failure {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // May hold redirections, as for run().
  std::string args;
  std::string err;            // what standard error says, exactly
  bool unprivileged = false;  // run as a user who may not write every file (root may)
  std::string prefix = "";    // shell commands before menutool
};

class MenutoolFailure : public MenutoolTest, public ::testing::WithParamInterface<Failure> {
 protected:
  // Every file the cases need, in a folder that everyone may write.
  void SetUp() override {
    // First, because it makes the folder that everything below is put into.
    MenutoolTest::SetUp();
    // A case run as another user needs to create files here. It also means that the refusal to
    // write RO.KDB comes from that file's own mode, not from the folder's.
    fs::permissions(dir, fs::perms::all);
    fs::copy_file(CORPUS / "ok-worked-example.KDS", dir / "IN.KDS");
    fs::copy_file(CORPUS / "damaged-long-title.KDS", dir / "LONG.KDS");
    fs::copy_file(CORPUS / "damaged-cut-codes.KDS", dir / "CUT.KDS");
    fs::create_directory(dir / "SUB");
    // "old" is a marker: the test reads it back to see that a failed save left an existing output
    // as it was.
    put(dir / "OUT.KDB", "old");
    put(dir / "RO.KDB", "old");
    fs::permissions(dir / "RO.KDB", fs::perms(0444));
    // A valid document, so that its mode is the one reason to refuse it. It is written before the
    // permissions are taken away, since afterwards an ordinary user could not fill it.
    put(dir / "SECRET.KDS", contents(dir / "IN.KDS"));
    fs::permissions(dir / "SECRET.KDS", fs::perms::none);

    using namespace document;
    MenuDocument chunk;
    make_initial_document(chunk);
    // 4100 keystrokes exceed 4096 bytes even at one byte each. The file_too_large case uses the
    // same file for the length of its text. The full document::testing is needed here: with the
    // using directive, plain testing could also mean GoogleTest's namespace.
    document::testing::add_macro(chunk, "long", std::vector<KeyCode>(4100, 'a'));
    renumber_and_measure(chunk);
    put(dir / "BIG.KDS", write_menu_text(chunk));
    MenuDocument image;
    make_initial_document(image);
    // 65536 is exactly 64K, and the image_too_large case expects that size to be refused already.
    document::testing::grow_to_compiled_size(image, 65536);
    renumber_and_measure(image);
    put(dir / "BIG64.KDS", write_menu_text(image));
    // An option whose mouse state has no offset.
    MenuDocument example;
    document::testing::build_edit_copy(example);
    renumber_and_measure(example);
    std::string bad;
    write_compiled_menu(example, bad);
    std::string good;
    write_compiled_menu(example, good);
    put(dir / "GOOD.KDB", good);
    // With 74 bytes, offset 73 is the last one. The tag put there announces a mouse state, and the
    // file ends before the offset that should follow it; hence "offset 73" in the expected
    // messages.
    bad.resize(74);
    bad[73] = static_cast<char>(TAG_MOUSE_STATE);
    put(dir / "BAD.KDB", bad);
    // A character above 127, which the menu text file has no form for.
    MenuDocument high;
    make_initial_document(high);
    document::testing::add_macro(high, "high", {130});
    renumber_and_measure(high);
    std::string high_image;
    write_compiled_menu(high, high_image);
    put(dir / "HIGH.KDB", high_image);
  }
};

// The parts that several messages share. ABORT stands alone on a second line after a failed open
// or a size limit, and is followed by the system's reason when the write itself fails. The "~" is
// printed as it is; the actual file name comes before the message.
const std::string ABORT = "Disk I/O Error, Abort Save";
const std::string CANNOT_OPEN = "Disk I/O Error ( Cannot Open ~.KDS File )";
const std::string DAMAGED = "Disk I/O Error - File (~.KDS) Error";

TEST_P(MenutoolFailure, NamesProgramAndFileAndSaysWhy) {
  const Failure& c = GetParam();
  std::string prefix = c.prefix;
  // Root passes over file permissions, so these cases would succeed there. An ordinary user is
  // already bound by them and needs no change of prefix.
  if (c.unprivileged && ::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0) {
      GTEST_SKIP() << "running as root without setpriv: cannot try it as an unprivileged user";
    }
    // Added after the case's own prefix: trap and ulimit belong to the shell and must run there,
    // while setpriv has to stand directly before the program it starts.
    prefix += " setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const std::vector<std::string> before = names();
  const ToolRun result = run(c.args, prefix);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, c.err);
  // Holds for the standard output cases too: the size limit is met before a byte is written, and
  // with >/dev/full the capture file is created but stays empty.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(contents(dir / "OUT.KDB"), "old");
  EXPECT_EQ(contents(dir / "RO.KDB"), "old");
  EXPECT_EQ(names(), before) << "no file was added or left behind";
}

// Damage in a text file is reported by line, as in "LONG.KDS:10", and in a compiled file by
// offset. In file_too_large the ignored XFSZ signal is inherited by menutool, so passing the limit
// of one block gives a write error instead of ending the process; the short message on standard
// error still fits within that limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenutoolFailure,
    ::testing::Values(
        Failure{"missing_input", "check NONE.KDS",
                "menutool: NONE.KDS: " + CANNOT_OPEN + ": No such file or directory\n"},
        Failure{"folder_as_input", "rewrite SUB OUT.KDS",
                "menutool: SUB: " + CANNOT_OPEN + ": Is a directory\n"},
        Failure{"unreadable_input", "compile SECRET.KDS OUT.KDB",
                "menutool: SECRET.KDS: " + CANNOT_OPEN + ": Permission denied\n", true},
        Failure{"damaged_input_line", "compile LONG.KDS OUT.KDB",
                "menutool: LONG.KDS:10: " + DAMAGED + ": a title longer than 25 characters\n"},
        Failure{"damaged_standard_input", "check - <CUT.KDS",
                "menutool: standard input:12: " + DAMAGED +
                    ": the file ends inside a keystroke sequence\n"},
        Failure{"read_only_output", "compile IN.KDS RO.KDB",
                "menutool: RO.KDB: File Open Error (~.KDB): Permission denied\n"
                "menutool: RO.KDB: " +
                    ABORT + "\n",
                true},
        Failure{"missing_folder", "rewrite IN.KDS none/OUT.KDS",
                "menutool: none/OUT.KDS: File Open Error (~.KDS): No such file or directory\n"
                "menutool: none/OUT.KDS: " +
                    ABORT + "\n"},
        Failure{"folder_as_output", "compile IN.KDS SUB",
                "menutool: SUB: File Open Error (~.KDB): Is a directory\n"
                "menutool: SUB: " +
                    ABORT + "\n"},
        Failure{"file_too_large", "rewrite BIG.KDS OUT.KDS",
                "menutool: OUT.KDS: " + ABORT + ": File too large\n", false,
                "trap '' XFSZ && ulimit -f 1 &&"},
        Failure{"full_standard_output", "rewrite IN.KDS - >/dev/full",
                "menutool: standard output: " + ABORT + ": No space left on device\n"},
        Failure{"chunk_too_large", "compile BIG.KDS OUT.KDB",
                "menutool: OUT.KDB: MENU DATA TOO LARGE (>4K), CANNOT SAVE\n"
                "menutool: OUT.KDB: " +
                    ABORT + "\n"},
        Failure{"image_too_large", "compile BIG64.KDS -",
                "menutool: standard output: MENU DATA TOO LARGE (>64K), CANNOT SAVE\n"
                "menutool: standard output: " +
                    ABORT + "\n"},
        Failure{"damaged_compiled", "dump BAD.KDB",
                "menutool: BAD.KDB: offset 73: mouse state without its offset\n"},
        Failure{"missing_compiled", "dump NONE.KDB",
                "menutool: NONE.KDB: No such file or directory\n"},
        Failure{"decompile_damaged", "decompile BAD.KDB OUT.KDS",
                "menutool: BAD.KDB: offset 73: mouse state without its offset\n"},
        Failure{"decompile_missing", "decompile NONE.KDB OUT.KDS",
                "menutool: NONE.KDB: No such file or directory\n"},
        Failure{"decompile_beyond_the_text_file", "decompile HIGH.KDB OUT.KDS",
                "menutool: HIGH.KDB: offset 34: the keystroke 130 (a character above 127) has no "
                "form in a menu text file\n"},
        Failure{"decompile_into_a_folder", "decompile GOOD.KDB SUB",
                "menutool: SUB: File Open Error (~.KDS): Is a directory\n"
                "menutool: SUB: " +
                    ABORT + "\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
