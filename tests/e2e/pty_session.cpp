/*
 * Runs a program in a pseudo-terminal and keeps its output twice: as raw bytes in output_ and as a
 * screen in view_. Nothing reads in the background: output moves only inside pump, which send,
 * wait_for and wait_exit call, so a test sees new output only after one of these. Once wait_exit
 * has reaped the child, exited_ keeps the destructor from killing a pid that is no longer its own.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int cols, int rows, int cell_width, int cell_height)
    : view_(cols, rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  // 80 columns of 8 pixels give 640; a cell width of 0 gives 0.
  size.ws_xpixel = static_cast<unsigned short>(cols * cell_width);
  size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // the crash tests leave no core files
    std::vector<char*> args, vars;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) vars.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    // No PATH search is made, so argv[0] must be a path. Only a failed execve comes back, and
    // _exit then skips the exit handlers copied from the parent.
    execve(args[0], args.data(), vars.data());
    _exit(127);
  }
  // pump reads until nothing is left, which would block on the last read without this.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EAGAIN) {
      pump(10);  // the program is not reading: take its output meanwhile
      continue;
    }
    if (n < 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

size_t PtySession::offer(std::string_view bytes) {
  ssize_t n = write(master_, bytes.data(), bytes.size());
  return n > 0 ? size_t(n) : 0;
}

bool PtySession::pump(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  // A time-out says nothing about the program's side, so it counts as still open.
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, size_t(n));
      view_.write(std::string_view(buffer, size_t(n)));
      continue;
    }
    // EIO: every descriptor of the slave is closed.
    return !(n == 0 || (n < 0 && errno == EIO));
  }
}

bool PtySession::wait_for(const std::function<bool()>& done, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Waits of at most 20 ms let done be asked again even without output. The last read may both
    // bring what done needs and find the terminal closed, hence the second look.
    if (!pump(int(std::min<int64_t>(20, left.count()))) && !done()) return false;
  }
  return true;
}

std::optional<int> PtySession::wait_exit(int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    bool open = pump(20);
    if (!exited_ && waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
    if (exited_ && !open) return status;
    // The child can be reaped with output still unread, so reading goes on until the terminal
    // closes.
    if (exited_) {
      while (pump(50)) {
      }
      return status;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
  }
}

void PtySession::resize(int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  view_.resize(cols, rows);
  ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
}

std::string PtySession::output_after_leaving() const {
  const std::string left = "\x1b[?1049l";
  size_t at = output_.rfind(left);
  if (at == std::string::npos) return output_;
  at += left.size();
  // With "\x1b[8;25;80tbye" after the leaving sequence, at moves past the 't' and "bye" is
  // returned.
  if (output_.compare(at, 4, "\x1b[8;") == 0) at = output_.find('t', at) + 1;
  return output_.substr(at);
}

bool PtySession::terminal_is_cooked() const {
  termios t{};
  if (tcgetattr(master_, &t) != 0) return false;
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL);
}
