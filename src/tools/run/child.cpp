/*
 * Starts a program on a pseudo-terminal, passes bytes both ways without blocking, and ends it. The
 * constructor forks and waits until exec has succeeded or reported its error. After that the owner
 * polls output_fd and exit_fd, and calls read and flush as they become ready. hang_up closes the
 * terminal and reaps the program; the destructor calls it again, which `master_` and `reaped_`
 * make harmless.
 */
#include "tools/run/child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace runtime {
namespace {

constexpr int kHangUpGrace = 1000;  // ms

winsize window(int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  return size;
}

[[noreturn]] void start(const std::vector<std::string>& argv, const std::string& term, int report) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  setenv("TERM", term.c_str(), 1);
  // execvp returns only on failure. Its errno then goes through the pipe to the constructor, and
  // _exit leaves the parent's exit handlers and copied stdio buffers alone.
  execvp(args[0], args.data());
  int error = errno;
  [[maybe_unused]] ssize_t n = ::write(report, &error, sizeof error);
  _exit(127);
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, int cols, int rows, const std::string& term) {
  // A pipe that exec closes: what comes through it is the reason the program did not start.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  winsize size = window(cols, rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + std::strerror(error));
  }
  if (pid_ == 0) {
    close(report[0]);
    start(argv, term, report[1]);
  }
  // With this copy of the write end open, the read below would never see end of file, which is how
  // a successful exec shows: 0 bytes, against a whole int on failure.
  close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // By the system call: the header of glibc 2.36 declares its wrapper without C linkage.
  pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
  if (got == sizeof error || pidfd_ < 0) {
    // The text is made first, as wait and close may change errno.
    std::string why = got == sizeof error
                          ? "cannot run " + argv[0] + ": " + std::strerror(error)
                          : std::string("cannot watch the program: ") + std::strerror(errno);
    wait();
    close(master_);
    if (pidfd_ >= 0) close(pidfd_);
    throw std::runtime_error(why);
  }
}

Child::~Child() {
  hang_up();
  close(pidfd_);
}

int Child::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (!reaped_) {
    pollfd ended{pidfd_, POLLIN, 0};
    // A timeout or a failed poll ends in SIGKILL, so the wait that follows does not hang on a
    // program that ignores SIGHUP.
    if (poll(&ended, 1, kHangUpGrace) <= 0) kill(pid_, SIGKILL);
  }
  return wait();
}

bool Child::flush() {
  while (!waiting_.empty()) {
    ssize_t n = ::write(master_, waiting_.data(), waiting_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n < 0) {
      waiting_.clear();  // the program's side is gone: nobody reads it any more
      return false;
    }
    waiting_.erase(0, size_t(n));
  }
  return false;
}

bool Child::read(std::string& out, size_t most) {
  char buffer[16384];
  for (size_t left = most; left > 0;) {
    ssize_t n = ::read(master_, buffer, std::min(left, sizeof buffer));
    if (n > 0) {
      out.append(buffer, size_t(n));
      left -= size_t(n);
      continue;
    }
    // True means nothing to read for now; end of file and other errors give false.
    if (n < 0 && errno == EINTR) continue;
    // EIO: every descriptor of the program's side is closed.
    return n < 0 && errno == EAGAIN;
  }
  return true;
}

void Child::resize(int cols, int rows) {
  winsize size = window(cols, rows);
  ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
}

int Child::wait() {
  while (!reaped_) {
    if (waitpid(pid_, &status_, 0) == pid_) {
      reaped_ = true;
    } else if (errno != EINTR) {
      // With no child left to wait for, the status counts as 0 and the loop ends.
      reaped_ = true;
      status_ = 0;
    }
  }
  // A program ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 1;
}

}  // namespace runtime
