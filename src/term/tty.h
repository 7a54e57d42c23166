#pragma once
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace term {

// Writes all of `bytes`, waiting while the descriptor is full; async-signal-safe.
void write_fully(int fd, std::string_view bytes);

// A write prepared beforehand, made however the process ends with the terminal given back (the
// ending and fatal signals, exit(), a hangup) while its owner keeps it armed: `size` bytes to
// `fd` at offset 0, with pwrite, which is safe in a signal handler. For settings of a device
// that must not outlive the program.
struct LeaveWrite {
  int fd = -1;
  char bytes[16] = {};
  size_t size = 0;
  volatile sig_atomic_t armed = 0;
};
// Until forgotten (a few at once; more are not kept).
void write_on_leaving(const LeaveWrite& write);
void forget_on_leaving(const LeaveWrite& write);

// The terminal on standard input, taken over by a full-screen program: raw mode (every key
// is a key, no echo, no signals from Ctrl+C or Ctrl+Z, no flow control) and the program's
// own enter string; given back as it was (the leave string, the saved mode) however the
// process leaves: destruction, exit(), the ending and fatal signals, a hangup. A stop
// (SIGTSTP) gives it back and a continue takes it again. One at a time in a process.
//
// A line-mode program takes it in Mode::line: keys come one at a time without echo, and
// Ctrl+C and Ctrl+Z stay signals; SIGINT, SIGTERM and SIGHUP do not end the process but come
// as a notice, so that it can finish its work and say what it found.
class Tty {
 public:
  enum class Mode { screen, line };
  struct Size {
    int cols = 0, rows = 0;
    int width = 0, height = 0;  // of the text area in pixels, 0 when the terminal does not tell
  };
  // What the signals have asked for since the last `take_notices`.
  struct Notices {
    bool resized = false;    // SIGWINCH
    bool continued = false;  // back from a stop: the terminal shows something unknown
    bool ended = false;      // Mode::line: SIGINT, SIGTERM or SIGHUP asked the program to end
    bool any() const { return resized || continued || ended; }
  };

  // Sends `enter` once raw mode is on; `leave` is sent before the mode is restored. Throws
  // std::runtime_error when standard input is not a terminal, std::logic_error when another
  // Tty is alive.
  Tty(std::string enter, std::string leave, Mode mode = Mode::screen);
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // Where keys are read (standard input, non-blocking reads through raw mode's VMIN 0).
  int input() const;
  // Where the screen is written: standard output, or the terminal itself when standard
  // output goes elsewhere.
  int output() const;
  // Readable when a notice is waiting, for poll().
  int wake_fd() const;
  Notices take_notices();

  void write(std::string_view bytes);
  // The terminal's size, or nothing when it does not tell.
  std::optional<Size> size() const;
  // The size of the terminal on `fd`, also before one is taken over.
  static std::optional<Size> size_of(int fd);

  // The terminal is gone (a hangup seen on input): gives it back and ends the process as
  // SIGHUP does.
  [[noreturn]] void hang_up();
};

// What a full-screen program that reads the mouse asks of the terminal, and what puts it back.
struct ScreenModes {
  std::string enter, leave;
};
// The alternate screen, no autowrap, the cursor hidden, mouse reports of every motion in SGR
// form. Beyond the Linux console also Alt as Esc and the key (xterm's metaSendsEscape, the
// user's own setting put back after) and, where the terminal tells its size in pixels, the
// question whether it knows mouse reports in pixels (mode 1016); where it answers that it
// does, kPixelMouseOn turns them on.
ScreenModes mouse_screen_modes(bool linux_console, const std::optional<Tty::Size>& size);
// Mouse reports in pixels, and the question again: InputDecoder reads the reports that follow
// its answer as pixels. Asked for only on an answer, since a terminal that sent pixels but
// did not answer would have them read as cells.
inline constexpr char kPixelMouseOn[] = "\x1b[?1016h\x1b[?1016$p";
// A request to make the text area cols x rows, for the terminals that take it.
std::string resize_request(int cols, int rows);

}  // namespace term
