#include "menuedit/document/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace document {
namespace {

namespace fs = std::filesystem;

// When this program started: a marked file older than that, whose writer has gone, was
// left by a save that never finished. On the clock that stamps files, which runs a tick
// behind: a file written after the start is never older than it.
const timespec program_start = [] {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}();

std::string system_reason(int error) {
  return std::generic_category().message(error);
}

struct Failure {
  bool not_created;  // the file could not be made at all: the open error's case
  std::string reason;
};

bool earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The prefix of our marked names that `name` starts with, or an empty one.
std::string_view marked_prefix(std::string_view name) {
  for (std::string_view prefix : {TEMPORARY_PREFIX, KEPT_PREFIX}) {
    if (name.starts_with(prefix)) return prefix;
  }
  return {};
}

// The writer's process id in a marked name: PREFIX PID "." ...; 0 when there is none.
pid_t writer_of(std::string_view name) {
  name.remove_prefix(marked_prefix(name).size());
  pid_t pid = 0;
  for (char c : name.substr(0, name.find('.'))) {
    if (c < '0' || c > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool is_running(pid_t pid) {
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Removes our own marked files in `dir` that a killed save left behind. A save still
// under way is spared: its writer runs, or its file is newer than this program.
void sweep_stale_temporaries(const fs::path& dir) {
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (marked_prefix(name).empty()) continue;
    struct stat file {};
    if (::lstat(it->path().c_str(), &file) != 0 || !S_ISREG(file.st_mode) ||
        file.st_uid != ::geteuid() || !earlier(file.st_mtim, program_start) ||
        is_running(writer_of(name))) {
      continue;
    }
    replace_calls.unlink(it->path().c_str());
  }
}

// `path` with its symbolic links followed to the file they name, which may not exist yet.
std::optional<fs::path> followed(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code not_a_link;
    const fs::path link = fs::read_symlink(path, not_a_link);
    if (not_a_link) return path;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return std::nullopt;
}

// Why the user may not replace `target`, if so: it must be absent or a regular file they
// may write. The rename that replaces it would go round its mode and attributes.
std::optional<std::string> refusal(const fs::path& target) {
  struct stat file {};
  if (::stat(target.c_str(), &file) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return system_reason(errno);
  }
  if (S_ISDIR(file.st_mode)) return system_reason(EISDIR);
  if (!S_ISREG(file.st_mode)) return "not a regular file";
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return system_reason(errno);
  return std::nullopt;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = replace_calls.write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The bytes of the file at `path`, or nothing (errno says why).
std::optional<std::string> read_whole(const fs::path& path) {
  const int fd = replace_calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = replace_calls.read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  const int error = errno;
  replace_calls.close(fd);
  if (got == 0) return bytes;
  errno = error;
  return std::nullopt;
}

std::string random_suffix() {
  static std::mt19937 generator{std::random_device{}()};
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = letters[pick(generator)];
  return suffix;
}

fs::path folder_of(const fs::path& target) {
  return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// A file of ours beside a target, under a marked name: a new file until it takes the
// target's place, or the old one kept aside until the save is done. Its name goes with it.
class MarkedFile {
 public:
  MarkedFile() = default;
  MarkedFile(const MarkedFile&) = delete;
  MarkedFile& operator=(const MarkedFile&) = delete;
  ~MarkedFile() {
    if (fd_ >= 0) replace_calls.close(fd_);
    if (!name_.empty()) replace_calls.unlink(name_.c_str());
  }

  bool named() const { return !name_.empty(); }

  // Writes the whole file beside `target` and gives it its marked name.
  std::optional<Failure> write(const fs::path& target, std::string_view bytes,
                               const char* prefix = TEMPORARY_PREFIX) {
    target_ = target;
    prefix_ = prefix;
    // The owner and mode of the file replaced, or those a new file gets.
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      old.st_mode = 0666 & ~mask;
      old.st_uid = static_cast<uid_t>(-1);
      old.st_gid = static_cast<gid_t>(-1);
    }
    fd_ = replace_calls.open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      if (!fill(old, bytes)) return written_failure();
      if (name_unnamed()) return closed();
      replace_calls.close(fd_);  // no way to name it here: written again under a marked name
    }
    std::string name = marked_name() + "XXXXXX";
    fd_ = replace_calls.mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return Failure{true, system_reason(errno)};
    name_ = name;
    if (!fill(old, bytes)) return written_failure();
    return closed();
  }

  // Keeps the file now at `target`, if there is one: a second name for it, or a copy where
  // the file system has no second names (FAT).
  std::optional<Failure> keep_old(const fs::path& target) {
    if (::access(target.c_str(), F_OK) != 0) {
      if (errno == ENOENT) return std::nullopt;
      return written_failure();
    }
    target_ = target;
    prefix_ = KEPT_PREFIX;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = marked_name() + random_suffix();
      if (replace_calls.linkat(AT_FDCWD, target.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
        name_ = name;
        return std::nullopt;
      }
      if (errno != EEXIST) break;
    }
    const std::optional<std::string> bytes = read_whole(target);
    if (!bytes) return written_failure();
    return write(target, *bytes, KEPT_PREFIX);
  }

  // Renames it to its target; the reason when that fails.
  std::optional<std::string> put_in_place() {
    if (replace_calls.rename(name_.c_str(), target_.c_str()) != 0) return system_reason(errno);
    name_.clear();
    return std::nullopt;
  }

  // Leaves it under its marked name, which it returns.
  fs::path leave() { return std::exchange(name_, {}); }

 private:
  std::string marked_name() const {
    return (folder_of(target_) / (std::string(prefix_) + std::to_string(::getpid()) + "." +
                                  target_.filename().string().substr(0, 64) + "."))
        .string();
  }

  bool fill(const struct stat& old, std::string_view bytes) {
    (void)!::fchown(fd_, old.st_uid, old.st_gid);  // where the user may: the owner stays
    return replace_calls.fchmod(fd_, old.st_mode & 07777) == 0 && write_all(fd_, bytes) &&
           replace_calls.fsync(fd_) == 0;
  }

  std::optional<Failure> written_failure() const { return Failure{false, system_reason(errno)}; }

  // Links the unnamed file under a marked name, now that it is complete.
  bool name_unnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = marked_name() + random_suffix();
      // AT_EMPTY_PATH needs a capability on older kernels; /proc serves everyone there.
      if (replace_calls.linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
          (errno != EEXIST && replace_calls.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                                                   AT_SYMLINK_FOLLOW) == 0)) {
        name_ = name;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  std::optional<Failure> closed() {
    const int fd = fd_;
    fd_ = -1;
    if (replace_calls.close(fd) != 0) return written_failure();
    return std::nullopt;
  }

  fs::path target_;
  const char* prefix_ = TEMPORARY_PREFIX;
  fs::path name_;  // the marked name while it has one
  int fd_ = -1;
};

// Puts the old file back at `target` (or, where there was none, removes the new one); what
// went wrong if that fails.
std::optional<std::string> put_back(MarkedFile& old, const fs::path& target) {
  if (old.named()) {
    if (auto failed = old.put_in_place()) {
      return target.filename().string() + " could not be put back (" + *failed +
             "): the old file is " + old.leave().string();
    }
  } else if (replace_calls.unlink(target.c_str()) != 0) {
    return "the new " + target.filename().string() + " could not be removed (" +
           system_reason(errno) + ")";
  }
  return std::nullopt;
}

// The new names last only once their folders are on disk too.
void sync_folders(const std::vector<fs::path>& targets) {
  std::set<fs::path> folders;
  for (const fs::path& target : targets) {
    if (!folders.insert(folder_of(target)).second) continue;
    const int dir =
        replace_calls.open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir >= 0) {
      replace_calls.fsync(dir);
      replace_calls.close(dir);
    }
  }
}

}  // namespace

Outcome replace_files(const std::vector<NewFile>& files) {
  std::vector<fs::path> targets;
  for (const NewFile& file : files) {
    const std::optional<fs::path> target = followed(file.target);
    if (!target) return Outcome::failure({file.open_error}, system_reason(ELOOP));
    if (auto refused = refusal(*target)) return Outcome::failure({file.open_error}, *refused);
    targets.push_back(*target);
  }
  std::set<fs::path> swept;
  for (const fs::path& target : targets) {
    if (swept.insert(folder_of(target)).second) sweep_stale_temporaries(folder_of(target));
  }
  std::vector<MarkedFile> fresh(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (auto failed = fresh[i].write(targets[i], files[i].bytes)) {
      if (failed->not_created) return Outcome::failure({files[i].open_error}, failed->reason);
      return Outcome::failure({}, failed->reason);
    }
  }
  // The last rename completes the save: the files before it may have to be put back.
  std::vector<MarkedFile> old(files.size());
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    if (auto failed = old[i].keep_old(targets[i])) return Outcome::failure({}, failed->reason);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (auto failed = fresh[i].put_in_place()) {
      Outcome outcome = Outcome::failure({}, *failed);
      for (std::size_t back = i; back-- > 0;) {
        if (auto lost = put_back(old[back], targets[back])) outcome.reason += "; " + *lost;
      }
      sync_folders(targets);
      return outcome;
    }
  }
  sync_folders(targets);
  return {};
}

ReplaceCalls replace_calls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::mkostemp,
    ::read,
    ::write,
    ::fchmod,
    ::fsync,
    ::close,
    ::linkat,
    ::rename,
    ::unlink};

}  // namespace document
