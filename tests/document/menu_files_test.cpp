#include "menuedit/document/menu_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <map>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/file_replace.h"
#include "menuedit/document/menu_text.h"
#include "test_documents.h"

namespace document {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class MenuFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("menu_files_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    testing::build_edit_copy(doc);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> names() const { return testing::file_names(dir); }

  fs::path dir;
  MenuDocument doc;
};

TEST_F(MenuFilesTest, SavesBothFilesAndLoadsTheTextBack) {
  ASSERT_TRUE(save_menu_files(doc, dir / "EDIT.KDB", dir / "EDIT.KDS").ok);
  EXPECT_EQ(names(), (std::vector<std::string>{"EDIT.KDB", "EDIT.KDS"}));
  EXPECT_EQ(fs::file_size(dir / "EDIT.KDB"), 92u);
  EXPECT_EQ(fs::file_size(dir / "EDIT.KDS"), 175u);

  MenuDocument loaded;
  ASSERT_TRUE(load_menu_text(loaded, dir / "EDIT.KDS").ok);
  EXPECT_EQ(testing::outline(loaded), testing::outline(doc));
}

TEST_F(MenuFilesTest, ReplacingKeepsThePermissionsOfTheOldFile) {
  put(dir / "A.KDS", "old");
  fs::permissions(dir / "A.KDS", fs::perms(0640));
  ASSERT_TRUE(save_menu_text(doc, dir / "A.KDS").ok);
  EXPECT_EQ(fs::file_size(dir / "A.KDS"), 175u);
  EXPECT_EQ(fs::status(dir / "A.KDS").permissions(), fs::perms(0640));
}

TEST_F(MenuFilesTest, MissingDirectoryFailsWithTheOpenMessagesAndTheReason) {
  const Outcome compiled = save_compiled_menu(doc, dir / "absent" / "A.KDB");
  EXPECT_FALSE(compiled.ok);
  EXPECT_EQ(compiled.messages, std::vector<std::string>{MSG_KDB_OPEN_ERROR});
  EXPECT_EQ(compiled.reason, "No such file or directory");
  const Outcome text = save_menu_text(doc, dir / "absent" / "A.KDS");
  EXPECT_EQ(text.messages, std::vector<std::string>{MSG_KDS_OPEN_ERROR});
}

TEST_F(MenuFilesTest, TooLargeMenuTouchesNeitherFile) {
  put(dir / "A.KDB", "old compiled");
  put(dir / "A.KDS", "old text");
  PopupMenu& big = testing::add_menu(doc, "big");
  for (int i = 0; i < 20; ++i) testing::add_option(big, "o", std::vector<KeyCode>(200, 'k'));
  const Outcome outcome = save_menu_files(doc, dir / "A.KDB", dir / "A.KDS");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.messages, std::vector<std::string>{MSG_MENU_TOO_LARGE});
  EXPECT_EQ(contents(dir / "A.KDB"), "old compiled");
  EXPECT_EQ(contents(dir / "A.KDS"), "old text");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.KDB", "A.KDS"}));
}

TEST_F(MenuFilesTest, AnImageBeyondWhatItsOffsetsReachIsNotSaved) {
  put(dir / "A.KDB", "old compiled");
  put(dir / "A.KDS", "old text");
  testing::grow_to_compiled_size(doc, 65536);
  const Outcome outcome = save_menu_files(doc, dir / "A.KDB", dir / "A.KDS");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.messages, std::vector<std::string>{MSG_IMAGE_TOO_LARGE});
  EXPECT_EQ(contents(dir / "A.KDB"), "old compiled");
  EXPECT_EQ(contents(dir / "A.KDS"), "old text");
  // One byte less fits.
  MenuDocument fits;
  testing::build_edit_copy(fits);
  testing::grow_to_compiled_size(fits, 65535);
  EXPECT_TRUE(save_menu_files(fits, dir / "A.KDB", dir / "A.KDS").ok);
  EXPECT_EQ(fs::file_size(dir / "A.KDB"), 65535u);
}

// A write that the file system refuses part way (here the file size limit).
TEST_F(MenuFilesTest, WriteErrorLeavesTheOldFileAndNoTemporary) {
  put(dir / "A.KDS", "old text");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 100;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome outcome = save_menu_text(doc, dir / "A.KDS");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(outcome.reason, "File too large");
  EXPECT_EQ(contents(dir / "A.KDS"), "old text");
  EXPECT_EQ(names(), std::vector<std::string>{"A.KDS"});
}

// Runs `save` in a child process as the unprivileged user "nobody" (uid 65534) when the
// tests run as root, who may write any file; as the user itself otherwise. The outcome
// comes back as its messages and its reason, one a line.
std::optional<std::vector<std::string>> as_unprivileged(const std::function<Outcome()>& save) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(77);
    }
    const Outcome outcome = save();
    std::string report = outcome.ok ? "ok\n" : "";
    for (const std::string& message : outcome.messages) report += message + "\n";
    if (!outcome.reason.empty()) report += outcome.reason + "\n";
    (void)!::write(channel[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = report.find('\n', at);
    lines.push_back(report.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Mode 0444 in a folder everyone may write: the rename would replace the file all the same.
TEST_F(MenuFilesTest, AFileTheUserMayNotWriteIsLeftWithTheOpenError) {
  struct Case {
    const char* read_only;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"A.KDB", {MSG_KDB_OPEN_ERROR, "Permission denied"}},
      {"A.KDS", {MSG_KDS_OPEN_ERROR, "Permission denied"}},
  };
  fs::permissions(dir, fs::perms::all);
  for (const Case& c : cases) {
    put(dir / "A.KDB", "old compiled");
    put(dir / "A.KDS", "old text");
    fs::permissions(dir / "A.KDB", fs::perms(0666));
    fs::permissions(dir / "A.KDS", fs::perms(0666));
    fs::permissions(dir / c.read_only, fs::perms(0444));
    const auto outcome =
        as_unprivileged([&] { return save_menu_files(doc, dir / "A.KDB", dir / "A.KDS"); });
    if (!outcome) GTEST_SKIP() << "cannot run a save as the unprivileged user 65534 here";
    EXPECT_EQ(*outcome, c.expected) << c.read_only;
    EXPECT_EQ(contents(dir / "A.KDB"), "old compiled") << c.read_only;
    EXPECT_EQ(contents(dir / "A.KDS"), "old text") << c.read_only;
    EXPECT_EQ(names(), (std::vector<std::string>{"A.KDB", "A.KDS"}));
  }
  // Once the user may write them, the same save replaces both.
  fs::permissions(dir / "A.KDS", fs::perms(0666));
  const auto outcome =
      as_unprivileged([&] { return save_menu_files(doc, dir / "A.KDB", dir / "A.KDS"); });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, std::vector<std::string>{"ok"});
  EXPECT_EQ(fs::file_size(dir / "A.KDS"), 175u);
}

// Even root may not replace an immutable file; only root can mark one.
TEST_F(MenuFilesTest, AnImmutableFileIsLeftWithTheOpenError) {
  put(dir / "A.KDB", "old compiled");
  const int fd = ::open((dir / "A.KDB").c_str(), O_RDONLY);
  int flags = 0;
  const bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!marked) {
    ::close(fd);
    GTEST_SKIP() << "this user or file system cannot mark a file immutable";
  }
  const Outcome outcome = save_compiled_menu(doc, dir / "A.KDB");
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(outcome.messages, std::vector<std::string>{MSG_KDB_OPEN_ERROR});
  EXPECT_EQ(outcome.reason, "Operation not permitted");
  EXPECT_EQ(contents(dir / "A.KDB"), "old compiled");
  EXPECT_EQ(names(), std::vector<std::string>{"A.KDB"});
}

TEST_F(MenuFilesTest, ASaveThroughSymbolicLinksReplacesTheFileTheyName) {
  struct Case {
    const char* why;
    std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
    const char* file;  // the file that gets the new bytes, under dir
  };
  const Case cases[] = {
      {"relative", {{"A.KDS", "real/menu.kds"}}, "real/menu.kds"},
      {"chain", {{"A.KDS", "B.KDS"}, {"B.KDS", "real/menu.kds"}}, "real/menu.kds"},
      {"into a linked folder", {{"A.KDS", "via/menu.kds"}, {"via", "real"}}, "real/menu.kds"},
      {"to a file not there yet", {{"A.KDS", "real/new.kds"}}, "real/new.kds"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    put(dir / "real" / "menu.kds", "old text");
    for (const auto& [name, to] : c.links) fs::create_symlink(to, dir / name);
    ASSERT_TRUE(save_menu_text(doc, dir / "A.KDS").ok) << c.why;
    EXPECT_TRUE(fs::is_symlink(dir / "A.KDS")) << c.why;
    EXPECT_EQ(fs::read_symlink(dir / "A.KDS"), c.links.front().second) << c.why;
    EXPECT_EQ(fs::file_size(dir / c.file), 175u) << c.why;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(TEMPORARY_PREFIX)) << c.why;
    }
  }
  // The absolute form, and a loop, which names no file.
  fs::create_symlink(dir / "real" / "menu.kds", dir / "ABS.KDS");
  EXPECT_TRUE(save_menu_text(doc, dir / "ABS.KDS").ok);
  EXPECT_EQ(fs::file_size(dir / "real" / "menu.kds"), 175u);
  fs::create_symlink("LOOP.KDS", dir / "LOOP.KDS");
  const Outcome loop = save_menu_text(doc, dir / "LOOP.KDS");
  EXPECT_EQ(loop.messages, std::vector<std::string>{MSG_KDS_OPEN_ERROR});
  EXPECT_EQ(loop.reason, "Too many levels of symbolic links");
}

// What a killed save leaves: a marked file whose writer has gone, older than this program.
TEST_F(MenuFilesTest, ASaveRemovesTheTemporaryFilesOfKilledSavesOnly) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string ours = TEMPORARY_PREFIX;
  auto make_old = [](const fs::path& path) {
    timespec an_hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), an_hour_ago, AT_SYMLINK_NOFOLLOW), 0);
  };
  struct Planted {
    std::string name;
    bool old;
    bool removed;
  };
  const Planted planted[] = {
      {ours + std::to_string(gone) + ".A.KDS.a1B2c3", true, true},
      {ours + std::to_string(gone) + ".OTHER.KDB.x9Y8z7", true, true},
      {ours + std::to_string(gone) + ".A.KDS.fresh1", false, false},       // still being written
      {ours + std::to_string(::getpid()) + ".A.KDS.alive1", true, false},  // its writer runs
      {".other-program.A.KDS.123456", true, false},
  };
  for (const Planted& p : planted) {
    put(dir / p.name, "part of a file");
    if (p.old) make_old(dir / p.name);
  }
  fs::create_symlink("A.KDS", dir / (ours + std::to_string(gone) + ".link"));
  make_old(dir / (ours + std::to_string(gone) + ".link"));

  ASSERT_TRUE(save_menu_text(doc, dir / "A.KDS").ok);
  for (const Planted& p : planted) EXPECT_EQ(fs::exists(dir / p.name), !p.removed) << p.name;
  EXPECT_TRUE(fs::is_symlink(dir / (ours + std::to_string(gone) + ".link")));
}

TEST_F(MenuFilesTest, LoadingAMissingFileOrADirectoryCannotOpen) {
  for (const fs::path& path : {dir / "NONE.KDS", dir}) {
    MenuDocument loaded;
    testing::build_edit_copy(loaded);
    const Outcome outcome = load_menu_text(loaded, path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{MSG_KDS_CANNOT_OPEN});
    EXPECT_EQ(outcome.reason, path == dir ? "Is a directory" : "No such file or directory");
    EXPECT_EQ(loaded.menu_count(), 0);
  }
}

// ---- faults of the system ----

// Makes chosen system calls of a replacement fail while it lives: the n-th call of every
// kind, or the n-th of one kind, counted from 1. It records the calls made.
class Faults {
 public:
  Faults() : saved_(replace_calls) { replace_calls = faulty; }
  ~Faults() {
    replace_calls = saved_;
    rules_.clear();
    made_.clear();
  }
  Faults(const Faults&) = delete;
  Faults& operator=(const Faults&) = delete;

  // Calls `from` to `to` of `call` ("" for every kind) fail with `error`.
  void fail(const std::string& call, int from, int to = 0, int error = EIO) {
    rules_.push_back({call, from, to == 0 ? from : to, error});
  }
  static const std::vector<std::string>& made() { return made_; }

 private:
  struct Rule {
    std::string call;
    int from;
    int to;
    int error;
  };

  static bool fault(const char* call) {
    made_.emplace_back(call);
    const int nth_of_all = static_cast<int>(made_.size());
    const int nth_of_kind = static_cast<int>(std::count(made_.begin(), made_.end(), call));
    for (const Rule& rule : rules_) {
      const int nth = rule.call.empty() ? nth_of_all : nth_of_kind;
      if ((rule.call.empty() || rule.call == call) && nth >= rule.from && nth <= rule.to) {
        errno = rule.error;
        return true;
      }
    }
    return false;
  }

  static constexpr ReplaceCalls faulty = {
      [](const char* path, int flags, mode_t mode) {
        return fault("open") ? -1 : ::open(path, flags, mode);
      },
      [](char* name, int flags) { return fault("mkostemp") ? -1 : ::mkostemp(name, flags); },
      [](int fd, void* bytes, std::size_t size) -> ssize_t {
        return fault("read") ? -1 : ::read(fd, bytes, size);
      },
      [](int fd, const void* bytes, std::size_t size) -> ssize_t {
        return fault("write") ? -1 : ::write(fd, bytes, size);
      },
      [](int fd, mode_t mode) { return fault("fchmod") ? -1 : ::fchmod(fd, mode); },
      [](int fd) { return fault("fsync") ? -1 : ::fsync(fd); },
      // A close that fails has closed all the same.
      [](int fd) {
        const int closed = ::close(fd);
        return fault("close") ? -1 : closed;
      },
      [](int from_dir, const char* from, int to_dir, const char* to, int flags) {
        return fault("linkat") ? -1 : ::linkat(from_dir, from, to_dir, to, flags);
      },
      [](const char* from, const char* to) { return fault("rename") ? -1 : ::rename(from, to); },
      [](const char* path) { return fault("unlink") ? -1 : ::unlink(path); },
  };

  ReplaceCalls saved_;
  static inline std::vector<Rule> rules_;
  static inline std::vector<std::string> made_;
};

class PairSaveFaults : public MenuFilesTest {
 protected:
  void SetUp() override {
    MenuFilesTest::SetUp();
    renumber_and_measure(doc);
    ASSERT_TRUE(write_compiled_menu(doc, new_kdb).ok);
    new_kds = write_menu_text(doc);
  }

  void put_old_pair() {
    put(dir / "A.KDB", "old compiled");
    put(dir / "A.KDS", "old text");
  }
  Outcome save() { return save_menu_files(doc, dir / "A.KDB", dir / "A.KDS"); }
  std::pair<std::string, std::string> pair() const {
    return {contents(dir / "A.KDB"), contents(dir / "A.KDS")};
  }

  const std::pair<std::string, std::string> old_pair{"old compiled", "old text"};
  std::string new_kdb;
  std::string new_kds;
};

// The second rename fails (the compiled file is already in place): the old one is put back.
TEST_F(PairSaveFaults, ASecondRenameThatFailsPutsTheFirstFileBack) {
  struct Case {
    const char* what;
    bool old_files;
    std::vector<std::pair<const char*, int>> failing;  // the n-th call of a kind
    int error_of_links = 0;                            // every linkat fails so
  };
  const Case cases[] = {
      {"over an old pair", true, {{"rename", 2}}},
      {"a new pair", false, {{"rename", 2}}},
      {"where files have one name only", true, {{"rename", 2}}, EPERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "A.KDB");
    fs::remove(dir / "A.KDS");
    if (c.old_files) {
      put_old_pair();
      fs::permissions(dir / "A.KDB", fs::perms(0640));
    }
    Outcome outcome;
    {
      Faults faults;
      for (const auto& [call, nth] : c.failing) faults.fail(call, nth);
      if (c.error_of_links) faults.fail("linkat", 1, 1000, c.error_of_links);
      outcome = save();
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "Input/output error");
    if (c.old_files) {
      EXPECT_EQ(pair(), old_pair);
      EXPECT_EQ(names(), (std::vector<std::string>{"A.KDB", "A.KDS"}));
      EXPECT_EQ(fs::status(dir / "A.KDB").permissions(), fs::perms(0640));
    } else {
      EXPECT_EQ(names(), std::vector<std::string>{});
    }
  }
}

// The put back fails too: the old compiled file is kept under its marked name, which the
// reason gives.
TEST_F(PairSaveFaults, AnOldFileThatCannotBePutBackIsKeptAndNamed) {
  put_old_pair();
  Outcome outcome;
  {
    Faults faults;
    faults.fail("rename", 2, 3);
    outcome = save();
  }
  EXPECT_FALSE(outcome.ok);
  const std::string said =
      "Input/output error; A.KDB could not be put back (Input/output error): "
      "the old file is ";
  ASSERT_EQ(outcome.reason.substr(0, said.size()), said);
  const fs::path kept = outcome.reason.substr(said.size());
  EXPECT_EQ(kept.parent_path(), dir);
  EXPECT_TRUE(kept.filename().string().starts_with(KEPT_PREFIX)) << kept;
  EXPECT_EQ(contents(kept), "old compiled");
  EXPECT_EQ(contents(dir / "A.KDS"), "old text");
}

// Every system call of a pair save fails in turn: the save either fails with both old
// files in place or succeeds with both new ones, and leaves nothing else behind but what a
// failed removal could not remove.
TEST_F(PairSaveFaults, AFaultAtAnyStepLeavesBothOldFilesOrBothNewOnes) {
  put_old_pair();
  std::vector<std::string> steps;
  {
    Faults faults;
    ASSERT_TRUE(save().ok);
    steps = Faults::made();
  }
  ASSERT_EQ(std::count(steps.begin(), steps.end(), "rename"), 2);
  int failed = 0;
  for (std::size_t step = 1; step <= steps.size(); ++step) {
    const std::string& call = steps[step - 1];
    SCOPED_TRACE("step " + std::to_string(step) + ": " + call);
    fs::remove_all(dir);
    fs::create_directories(dir);
    put_old_pair();
    Outcome outcome;
    {
      Faults faults;
      faults.fail("", static_cast<int>(step));
      outcome = save();
    }
    EXPECT_EQ(pair(), outcome.ok ? std::pair(new_kdb, new_kds) : old_pair) << outcome.reason;
    for (const std::string& name : names()) {
      if (name == "A.KDB" || name == "A.KDS") continue;
      EXPECT_EQ(call, "unlink") << name << " left behind";
      EXPECT_TRUE(name.starts_with(TEMPORARY_PREFIX) || name.starts_with(KEPT_PREFIX)) << name;
    }
    failed += outcome.ok ? 0 : 1;
  }
  // The fall-backs (a file written again under a marked name, a copy kept) save all the same.
  std::cout << steps.size() << " steps; a fault at " << failed << " of them fails the save\n";
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, static_cast<int>(steps.size()));
}

}  // namespace
}  // namespace document
