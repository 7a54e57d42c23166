/*
 * Takes over the terminal on standard input and gives it back when the Tty is destroyed, the
 * process exits or a handled signal ends or stops it. One global `state` is shared by the Tty and
 * the signal handlers, which is why only one Tty may live at a time. The constructor fills it,
 * then installs the handlers, then calls enter_screen; from there `entered` tells whether there is
 * anything to undo. Handlers that have news for the program put one byte into a pipe, which wakes
 * a poll() on wake_fd, and take_notices turns the bytes into flags.
 */
#include "term/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace term {

namespace {

// The order matters only in that state.previous[i] holds the earlier action of kHandledSignals[i].
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                                   SIGILL,  SIGABRT, SIGSYS, SIGTSTP, SIGCONT, SIGWINCH};
constexpr char kResized = 'w', kContinued = 'c', kEnded = 'e';

// What the signal handlers need, all of it set up before they are installed.
struct State {
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  // True when `out` was opened by the constructor and so must be closed.
  bool own_out = false;
  termios saved{}, raw{};
  std::string enter, leave;
  // Changed by handlers and ordinary code alike, hence the type.
  volatile sig_atomic_t entered = 0;
  bool line_mode = false;
  int wake_read = -1, wake_write = -1;
  struct sigaction previous[std::size(kHandledSignals)]{};
  stack_t previous_stack{};
};
State state;

// A stack overflow is a fatal signal too, and its handler cannot run on the stack that
// overflowed: the handlers run on this one.
alignas(16) char signal_stack[64 * 1024];

// Carries on after short writes. A full descriptor is waited for in steps of 100 ms, without
// limit; on an error other than EINTR or EAGAIN the remaining bytes are dropped silently.
void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    size -= size_t(n);
  }
}

// The rest is async-signal-safe: write, pwrite, tcsetattr, sigaction, raise.
void enter_screen() {
  tcsetattr(state.in, TCSANOW, &state.raw);
  write_all(state.out, state.enter.data(), state.enter.size());
  state.entered = 1;
}

// May be called by the destructor, by put_back and by the handlers: the flag, cleared before the
// work, makes a repeated call do nothing.
void leave_screen() {
  if (!state.entered) return;
  state.entered = 0;
  write_all(state.out, state.leave.data(), state.leave.size());
  tcsetattr(state.in, TCSANOW, &state.saved);
}

// Null marks a free slot. Volatile, as a handler may read the slots at any moment.
const LeaveWrite* volatile leave_writes[4] = {};

// Nothing is disarmed here, so a second pass writes the same bytes at offset 0 again.
void make_leave_writes() {
  for (const LeaveWrite* w : leave_writes) {
    if (w && w->armed) [[maybe_unused]]
      ssize_t n = pwrite(w->fd, w->bytes, w->size, 0);
  }
}

// However the process ends: the terminal, then what else was to be put back.
void put_back() {
  leave_screen();
  make_leave_writes();
}

// The handler may have interrupted code that is about to look at errno, so it is kept. The pipe
// does not block: when it is full the write fails, and the handler still returns.
void wake(char why) {
  int saved = errno;
  [[maybe_unused]] ssize_t n = ::write(state.wake_write, &why, 1);
  errno = saved;
}

// Ending by the same signal, rather than by an exit code, lets the parent see what ended the
// process.
void on_ending_signal(int sig) {
  put_back();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with its default action once the handler returns
}

// Really stops the process in the middle of this handler. SIGTSTP is blocked while its handler
// runs, so it gets its default action and is unblocked before the raise; otherwise the stop would
// wait until the return. The action read into `ours` goes back with its flags once the process
// continues.
void on_stop(int) {
  int saved = errno;
  leave_screen();
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here; SIGCONT brings the screen back
  sigaction(SIGTSTP, &ours, nullptr);
  // An orphaned process group does not stop: then nothing brought the screen back.
  if (!state.entered) {
    enter_screen();
    wake(kContinued);
  }
  errno = saved;
}

// Enters without looking at `entered`: after a SIGSTOP, which cannot be caught, the screen was
// never left, yet others may have changed the terminal meanwhile.
void on_continue(int) {
  int saved = errno;
  enter_screen();
  errno = saved;
  wake(kContinued);
}

void on_resize(int) {
  wake(kResized);
}

void on_end_request(int) {
  wake(kEnded);
}

void install_handlers() {
  stack_t stack{};
  stack.ss_sp = signal_stack;
  stack.ss_size = sizeof signal_stack;
  sigaltstack(&stack, &state.previous_stack);
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    int sig = kHandledSignals[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    const bool asks_to_end = sig == SIGINT || sig == SIGTERM || sig == SIGHUP;
    action.sa_handler = sig == SIGTSTP                   ? on_stop
                        : sig == SIGCONT                 ? on_continue
                        : sig == SIGWINCH                ? on_resize
                        : state.line_mode && asks_to_end ? on_end_request
                                                         : on_ending_signal;
    // Without SA_RESTART, a read blocked when SIGINT arrives in line mode fails with EINTR, so the
    // program gets to see the notice.
    action.sa_flags = SA_ONSTACK | (sig == SIGWINCH || sig == SIGCONT ? SA_RESTART : 0);
    sigaction(sig, &action, &state.previous[i]);
  }
}

void restore_handlers() {
  for (size_t i = 0; i < std::size(kHandledSignals); ++i)
    sigaction(kHandledSignals[i], &state.previous[i], nullptr);
  // Last, since the handlers replaced above ran on our stack.
  sigaltstack(&state.previous_stack, nullptr);
}

}  // namespace

void write_fully(int fd, std::string_view bytes) {
  write_all(fd, bytes.data(), bytes.size());
}

// Keeps the address, not a copy: the object must stay alive until forget_on_leaving.
void write_on_leaving(const LeaveWrite& write) {
  for (auto& slot : leave_writes) {
    if (slot) continue;
    slot = &write;
    return;
  }
}

void forget_on_leaving(const LeaveWrite& write) {
  for (auto& slot : leave_writes)
    if (slot == &write) slot = nullptr;
}

Tty::Tty(std::string enter, std::string leave, Mode mode) {
  // An open wake pipe is the mark of a living Tty.
  if (state.wake_read >= 0) throw std::logic_error("one terminal at a time");
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &state.saved) != 0)
    throw std::runtime_error("standard input is not a terminal");
  state.out = STDOUT_FILENO;
  state.own_out = false;
  state.line_mode = mode == Mode::line;
  // Line mode stays with standard output even when that is redirected.
  if (!state.line_mode && !isatty(STDOUT_FILENO)) {
    // Standard output goes elsewhere: the screen goes to the terminal itself.
    const char* name = ttyname(STDIN_FILENO);
    // O_NOCTTY keeps the open from making this the controlling terminal.
    int fd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) throw std::runtime_error("cannot write to the terminal");
    state.out = fd;
    state.own_out = true;
  }
  int pipe_fds[2];
  // Non-blocking at both ends: for the handlers that write, and for take_notices, which reads
  // until the pipe is empty.
  if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    // A constructor that throws gets no destructor call, so the descriptor is closed here.
    if (state.own_out) close(state.out);
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  state.wake_read = pipe_fds[0];
  state.wake_write = pipe_fds[1];
  state.enter = std::move(enter);
  state.leave = std::move(leave);

  // Starting from the saved mode leaves the settings not named below as the user had them. Line
  // mode keeps ISIG, ICRNL and OPOST, so Ctrl+C still signals and Enter still reads as a newline.
  state.raw = state.saved;
  if (state.line_mode) {
    state.raw.c_lflag &= ~tcflag_t(ECHO | ICANON);
  } else {
    state.raw.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    state.raw.c_oflag &= ~tcflag_t(OPOST);
    state.raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    state.raw.c_cflag = (state.raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
  }
  // With both at 0 a read returns at once, and a result of 0 means no key is waiting, not end of
  // file.
  state.raw.c_cc[VMIN] = 0;
  state.raw.c_cc[VTIME] = 0;

  // An exit handler cannot be taken back, so it is registered once per process and serves later
  // Ttys too.
  static bool guarded = false;
  if (!guarded) std::atexit(put_back);  // a program that calls exit() gets it back too
  guarded = true;
  // Handlers before the screen: a signal that comes in between finds `entered` at 0 and has no
  // screen to undo.
  install_handlers();
  enter_screen();
}

Tty::~Tty() {
  // The screen is left while our handlers still stand, and the pipe is closed only after they are
  // gone, or wake could write to a closed or reused descriptor.
  leave_screen();
  restore_handlers();
  close(state.wake_read);
  close(state.wake_write);
  state.wake_read = state.wake_write = -1;
  if (state.own_out) close(state.out);
  state.out = STDOUT_FILENO;
  state.own_out = false;
}

int Tty::input() const {
  return state.in;
}

int Tty::output() const {
  return state.out;
}

int Tty::wake_fd() const {
  return state.wake_read;
}

Tty::Notices Tty::take_notices() {
  Notices notices;
  char why[64];
  // Repeated signals merge: three resizes since the last call give one `resized`.
  for (ssize_t n; (n = read(state.wake_read, why, sizeof why)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      if (why[i] == kResized) notices.resized = true;
      if (why[i] == kContinued) notices.continued = true;
      if (why[i] == kEnded) notices.ended = true;
    }
  }
  return notices;
}

void Tty::write(std::string_view bytes) {
  write_all(state.out, bytes.data(), bytes.size());
}

std::optional<Tty::Size> Tty::size() const {
  return size_of(state.out);
}

std::optional<Tty::Size> Tty::size_of(int fd) {
  winsize size{};
  // Zero columns or rows count as no answer.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return std::nullopt;
  return Size{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

void Tty::hang_up() {
  put_back();
  // Needed in line mode above all, where our handler would only leave a notice.
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  std::_Exit(128 + SIGHUP);  // SIGHUP blocked or ignored by whoever started us
}

ScreenModes mouse_screen_modes(bool linux_console, const std::optional<Tty::Size>& size) {
  // Mouse reports 1000 and 1002 first, for terminals that stop short of 1003.
  ScreenModes m{
      "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h",
      "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l"};
  // What is added from here on is undone in reverse: each addition goes to the end of `enter` but
  // to the front of `leave`.
  if (linux_console) return m;  // it knows none of xterm's further modes
  m.enter += "\x1b[?1036s\x1b[?1036h";
  m.leave = "\x1b[?1036l\x1b[?1036r" + m.leave;
  // Asks only if there is at least one pixel per cell; a width of 0, meaning not told, fails
  // against 80 columns.
  if (size && size->width >= size->cols && size->height >= size->rows) {
    m.enter += "\x1b[?1016$p";
    m.leave = "\x1b[?1016l" + m.leave;  // undone before 1006, which it builds on
  }
  return m;
}

std::string resize_request(int cols, int rows) {
  // Rows go first: 80 columns by 25 rows gives ESC [8;25;80t.
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

}  // namespace term
