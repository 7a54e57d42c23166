#include "tools/run/run.h"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "hostmouse/host_mouse.h"
#include "pctext/video.h"
#include "term/gpm.h"
#include "term/input_decoder.h"
#include "term/pc_text.h"
#include "term/screen_writer.h"
#include "term/terminfo.h"
#include "term/tty.h"
#include "tools/run/child.h"
#include "tools/run/child_screen.h"
#include "tools/run/menu_driver.h"
#include "tools/run/popup.h"
#include "tools/run/typing.h"

namespace runtime {
namespace {

using term::TermEvent;
using term::TermKey;
using term::TermMouse;

// The screen and the mouse as the programs take them, and back: the keyboard modes the program
// may have asked for through us put back too, and the window title it may have set.
term::ScreenModes terminal_modes(bool linux_console, const std::optional<term::Tty::Size>& size) {
  term::ScreenModes m = term::mouse_screen_modes(linux_console, size);
  m.leave = "\x1b[?1l\x1b>\x1b[?2004l" + m.leave;
  if (!linux_console) {
    m.enter += "\x1b[22;0t";  // the title saved, and restored at the end
    m.leave = "\x1b[23;0t" + m.leave;
  }
  return m;
}

// The program draws into libvterm, which is an xterm of 256 colours as far as it can tell.
constexpr char kChildTerm[] = "xterm-256color";
constexpr term::Tty::Size kUntoldSize{80, 24, 0, 0};

// What one turn takes of the program's output and of the user's input: the screen is drawn,
// and the keys, the mouse and the signals are seen, between turns also in a flood.
constexpr size_t kOutputPerTurn = 256 * 1024;
constexpr size_t kInputPerTurn = 16 * 1024;
// What may wait for the program to read it, as a terminal's input buffer holds it. While
// this much waits the user's terminal is not read: what is typed waits there. The
// terminal's answers to a program that asks and does not read them stop its output at
// twice that, until it reads.
constexpr size_t kInputHeld = 64 * 1024;
constexpr size_t kAnswersHeld = 2 * kInputHeld;

// The buttons as the program's mouse reports number them, by their PC bits; the wheel's steps.
struct ProgramButton {
  uint8_t bit;
  int number;
};
constexpr ProgramButton kProgramButtons[] = {{1, 1}, {4, 2}, {2, 3}};
constexpr int kWheelUp = 4, kWheelDown = 5;
// The PC's Up and Down keys (0 and the scan code), which a wheel step types.
constexpr document::KeyCode kUpKey = -0x48, kDownKey = -0x50;

const char* environment(const char* name) {
  return std::getenv(name);
}

// NORVANE_WHEEL_LINES: the Up or Down keys a step of the wheel types for a program that does
// not read the mouse.
struct WheelChoice {
  int lines = 3;
  std::string error;
};
constexpr int kMostWheelLines = 100;

WheelChoice wheel_from_environment() {
  WheelChoice r;
  const char* set = environment("NORVANE_WHEEL_LINES");
  const std::string_view lines = set ? set : "";
  if (lines.empty()) return r;
  auto [end, failed] = std::from_chars(lines.data(), lines.data() + lines.size(), r.lines);
  if (failed != std::errc() || end != lines.data() + lines.size() || r.lines < 0 ||
      r.lines > kMostWheelLines) {
    r.error = "NORVANE_WHEEL_LINES: \"" + std::string(lines) + "\" is not a number from 0 to " +
              std::to_string(kMostWheelLines);
  }
  return r;
}

// The keyboard modes of the program, asked of the user's terminal too, so that the keys typed
// there send what the program expects.
std::string mode_switches(const ChildScreen::Modes& modes) {
  return std::string(modes.application_cursor ? "\x1b[?1h" : "\x1b[?1l") +
         (modes.application_keypad ? "\x1b=" : "\x1b>") +
         (modes.bracketed_paste ? "\x1b[?2004h" : "\x1b[?2004l");
}

// One run: the terminal, the program and the menus between them.
class Session {
 public:
  Session(const document::CompiledFile& file, const std::vector<std::string>& command,
          const term::ScreenOptions& options, bool mono, int wheel_lines, term::ScreenModes modes,
          hostmouse::HostMouse* host_mouse)
      : tty_(std::move(modes.enter), std::move(modes.leave)),
        size_(tty_.size().value_or(kUntoldSize)),
        child_(command, size_.cols, size_.rows, kChildTerm),
        screen_(size_.cols, size_.rows, options.utf8),
        writer_(options),
        pens_(options.truecolor),
        decoder_(options.utf8),
        driver_(file),
        options_(options),
        host_mouse_(host_mouse),
        wheel_lines_(wheel_lines),
        mono_(mono),
        utf8_(options.utf8) {
    const char* term = environment("TERM");
    for (const auto& k : term::terminfo_keys(term)) decoder_.learn(k.bytes, k.key);
    if (linux_console(term) && !host_mouse_) gpm_.open();
    driver_.set_screen(size_.cols, size_.rows);
  }

  static bool linux_console(const char* term) {
    return term && std::string_view(term).starts_with("linux");
  }

  // Until the program ends, or lets go of its terminal: then it is hung up on. Its status.
  int run() {
    draw();  // the first screen, before anything comes
    for (bool open = true; open && !ended_;) {
      wait();
      open = take_output();
      // Keys read with a continue were typed after fg: the program has its new size first.
      take_notices();
      take_input();
      type_keys();
      draw();
    }
    return child_.hang_up();
  }

  // What the program leaves on the terminal's normal screen, once it is shown again.
  std::string transcript() const { return screen_.transcript(options_); }

 private:
  bool input_room() const { return child_.waiting() < kInputHeld; }
  bool answer_room() const { return child_.waiting() < kAnswersHeld; }

  void wait() {
    timing::Micros until =
        std::min({decoder_.deadline(), input_room() ? typing_.next() : timing::kForever,
                  host_mouse_ ? host_mouse_->next_due() : timing::kForever});
    timing::Micros left = until == timing::kForever
                              ? -1
                              : std::max<timing::Micros>(until - timing::monotonic_now(), 0);
    bool waiting = child_.flush();
    // A hangup or an error is told whatever is asked.
    pollfd fds[] = {
        {tty_.input(), short(input_room() ? POLLIN : 0), 0},
        {tty_.wake_fd(), POLLIN, 0},
        {child_.output_fd(), short((answer_room() ? POLLIN : 0) | (waiting ? POLLOUT : 0)), 0},
        {child_.exit_fd(), POLLIN, 0},
        {mouse_fd(), POLLIN, 0}};
    nfds_t count = mouse_fd() >= 0 ? 5 : 4;
    timespec timeout{left / timing::kSecond, long(left % timing::kSecond) * 1000};
    if (ppoll(fds, count, left < 0 ? nullptr : &timeout, nullptr) <= 0) return;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) tty_.hang_up();
    if (fds[3].revents) ended_ = true;
  }

  bool take_output() {
    if (!answer_room()) return true;
    std::string output;
    bool open = child_.read(output, kOutputPerTurn);
    if (output.empty()) return open;
    screen_.write(output);
    child_.send(screen_.take_replies());
    if (std::string asked = screen_.take_for_terminal(); !asked.empty()) tty_.write(asked);
    if (int bells = screen_.take_bells()) tty_.write(std::string(size_t(bells), '\a'));
    ChildScreen::Modes modes = screen_.modes();
    if (modes != modes_) tty_.write(mode_switches(modes));
    modes_ = modes;
    changed_ = true;
    return open;
  }

  void take_input() {
    std::vector<TermEvent> events;
    std::vector<term::InputDecoder::Piece> pieces;
    char buffer[4096];
    for (size_t taken = 0; taken < kInputPerTurn && input_room();) {
      ssize_t n = read(tty_.input(), buffer, sizeof buffer);
      if (n <= 0) break;
      taken += size_t(n);
      decoder_.feed(std::string_view(buffer, size_t(n)), timing::monotonic_now(), events, &pieces);
      pass(events, pieces);
    }
    decoder_.expire(timing::monotonic_now(), events, &pieces);
    pass(events, pieces);
    // The terminal has said it knows pixel reports: they are turned on (the programs do too).
    if (decoder_.pixel_mode_known() && !pixels_asked_) {
      pixels_asked_ = true;
      tty_.write(term::kPixelMouseOn);
    }
    if (gpm_.fd() >= 0) {
      std::vector<TermEvent> console;
      gpm_.read(console);
      for (const auto& e : console) event(e);
    }
    if (host_mouse_) {
      std::vector<hostmouse::MouseFrame> frames;
      host_mouse_->read(timing::monotonic_now(), frames);
      for (const auto& frame : frames) counted(frame);
    }
  }

  // The events of each piece, and the piece's bytes to the program unless they were ours.
  void pass(std::vector<TermEvent>& events, std::vector<term::InputDecoder::Piece>& pieces) {
    size_t next = 0;
    for (const auto& piece : pieces) {
      bool passed = !piece.reply;
      for (size_t i = 0; i < piece.events; ++i) passed = event(events[next++]) && passed;
      if (passed) child_.send(piece.bytes);
    }
    events.clear();
    pieces.clear();
  }

  // The mouse that is the runtime's: gpm's on the Linux console, or a host mouse.
  int mouse_fd() const { return host_mouse_ ? host_mouse_->fd() : gpm_.fd(); }

  // A host mouse's counts are mickeys, and the pointer is ours: it moves only over a menu,
  // from the menu's first option when it pops up.
  void counted(const hostmouse::MouseFrame& report) {
    const bool was_shown = driver_.shown().has_value();
    if (was_shown) pointer_.move(report.dx, report.dy, size_.cols, size_.rows);
    driver_.mouse({report.dx, report.dy, report.buttons, pointer_.col(), pointer_.row()});
    auto shown = driver_.shown();
    if (shown && (!was_shown || shown->menu != shown_menu_)) {
      pointer_.place(shown->box.col + 2, shown->box.row + 3);
      driver_.place_pointer(pointer_.col(), pointer_.row());
    }
    shown_menu_ = shown ? shown->menu : nullptr;
    changed_ = true;
  }

  // Whether the event's bytes go on to the program: keys do, but for those that work an open
  // menu; the terminal's mouse is told the program as it asked for it.
  bool event(const TermEvent& e) {
    if (const auto* mouse = std::get_if<TermMouse>(&e)) {
      if (!host_mouse_) pointer(*mouse);
      return false;
    }
    const auto& key = std::get<TermKey>(e);
    const std::optional<MenuKey> menu_key = key.mods ? std::nullopt : menu_key_of(key.key);
    if (menu_key && driver_.key(*menu_key)) {
      changed_ = true;
      return false;
    }
    return true;
  }

  static std::optional<MenuKey> menu_key_of(term::Key key) {
    switch (key) {
      case term::Key::up:
        return MenuKey::up;
      case term::Key::down:
        return MenuKey::down;
      case term::Key::page_up:
        return MenuKey::page_up;
      case term::Key::page_down:
        return MenuKey::page_down;
      case term::Key::home:
        return MenuKey::home;
      case term::Key::end:
        return MenuKey::end;
      case term::Key::enter:
        return MenuKey::enter;
      case term::Key::escape:
        return MenuKey::escape;
      default:
        return std::nullopt;
    }
  }

  // The terminal's pointer. Its buttons are the menus', but those the file binds to nothing
  // are a program's that asked for the mouse, pressed while no menu is up, with their drags;
  // the rest of its motion it gets as it asked for (all of it, or none).
  void pointer(const TermMouse& mouse) {
    auto [dx, dy] = motion_.moved_to(mouse);
    // A pixel report falls in the cell that holds it.
    const bool pixels = mouse.pixels && size_.width > 0 && size_.height > 0;
    const int col = pixels ? mouse.x / std::max(size_.width / size_.cols, 1) : mouse.x;
    const int row = pixels ? mouse.y / std::max(size_.height / size_.rows, 1) : mouse.y;
    changed_ = true;
    if (mouse.wheel) return wheel(mouse.wheel, col, row, mouse.mods);
    const bool programs = screen_.wants_mouse() && !driver_.shown();
    const uint8_t held_by_program = program_buttons_;
    const auto pressed = uint8_t(mouse.buttons & ~buttons_ & ~driver_.bound_buttons());
    const auto released = uint8_t(buttons_ & ~mouse.buttons);
    buttons_ = mouse.buttons;
    if (programs || program_buttons_) {
      screen_.mouse_move(col, row, mouse.mods);
      for (const ProgramButton& b : kProgramButtons) {
        if (programs && (pressed & b.bit)) {
          program_buttons_ |= b.bit;
          screen_.mouse_button(b.number, true, mouse.mods);
        } else if (released & program_buttons_ & b.bit) {
          program_buttons_ &= uint8_t(~b.bit);
          screen_.mouse_button(b.number, false, mouse.mods);
        }
      }
      child_.send(screen_.take_replies());
    }
    // A drag of the program's moves nothing of the menus'.
    const bool dragging = held_by_program || program_buttons_;
    driver_.mouse({dragging ? 0 : dx, dragging ? 0 : dy, uint8_t(mouse.buttons & ~program_buttons_),
                   col, row});
  }

  // A wheel step moves an open menu's highlight; else it is the program's: as a mouse report
  // when it asked for the mouse, else, on its alternate screen, as the cursor keys a
  // terminal's alternate scroll sends.
  void wheel(int step, int col, int row, uint8_t mods) {
    if (driver_.wheel(step)) return;
    if (screen_.wants_mouse()) {
      screen_.mouse_move(col, row, mods);
      screen_.mouse_button(step < 0 ? kWheelUp : kWheelDown, true, mods);
      child_.send(screen_.take_replies());
    } else if (screen_.alternate_screen()) {
      const auto key = key_bytes(step < 0 ? kUpKey : kDownKey, {modes_.application_cursor, utf8_});
      std::string keys;
      for (int i = 0; i < wheel_lines_; ++i) keys += *key;
      child_.send(keys);
    }
  }

  void take_notices() {
    term::Tty::Notices notices = tty_.take_notices();
    // A resize while we were stopped was told to the shell that had the terminal, not to us.
    if (notices.any()) {
      term::Tty::Size size = tty_.size().value_or(kUntoldSize);
      if (size.cols != size_.cols || size.rows != size_.rows) {
        child_.resize(size.cols, size.rows);
        screen_.resize(size.cols, size.rows);
        driver_.set_screen(size.cols, size.rows);
      }
      size_ = size;
    }
    if (notices.continued) tty_.write(mode_switches(modes_));
    if (notices.any()) {
      writer_.invalidate();
      changed_ = true;
    }
  }

  void type_keys() {
    for (document::KeyCode code : driver_.take_keys()) {
      if (auto bytes = key_bytes(code, {modes_.application_cursor, utf8_})) typing_.type(*bytes);
    }
    if (!input_room()) return;
    std::string due = typing_.due(timing::monotonic_now());
    if (!due.empty()) child_.send(due);
  }

  void draw() {
    if (!changed_) return;
    changed_ = false;
    screen_.draw(grid_);
    const std::vector<term::Scroll> scrolls = screen_.take_scrolls();
    if (auto shown = driver_.shown()) {
      draw_menu(*shown->menu, shown->box, shown->highlighted, pens_, mono_, grid_);
      // Our own pointer, which the terminal does not show, as the driver draws it: inverted.
      if (host_mouse_) grid_.at(pointer_.col(), pointer_.row()).pen.style ^= term::Pen::reverse;
    }
    std::string out;
    writer_.render(grid_, out, nullptr, scrolls);
    tty_.write(out);
  }

  term::Tty tty_;
  term::Tty::Size size_;
  Child child_;
  ChildScreen screen_;
  term::ScreenWriter writer_;
  term::PcPens pens_;
  term::InputDecoder decoder_;
  bool pixels_asked_ = false;
  term::GpmMouse gpm_;
  MenuDriver driver_;
  term::ScreenOptions options_;
  TerminalMotion motion_;
  hostmouse::HostMouse* host_mouse_;
  CountedPointer pointer_;
  const document::CompiledMenu* shown_menu_ = nullptr;
  Typing typing_;
  ChildScreen::Modes modes_;
  uint8_t buttons_ = 0;          // the terminal's, as last reported
  uint8_t program_buttons_ = 0;  // of those, the ones held for the program
  int wheel_lines_;
  term::Grid grid_;
  bool mono_;
  bool utf8_;
  bool changed_ = true;
  bool ended_ = false;
};

}  // namespace

int run_with_menus(const document::CompiledFile& file, const std::vector<std::string>& command) {
  try {
    pctext::VideoChoice video = pctext::video_from_environment(environment);
    hostmouse::ChoiceResult choice = hostmouse::choice_from_environment(environment);
    WheelChoice wheel = wheel_from_environment();
    for (const std::string* error : {&video.error, &choice.error, &wheel.error}) {
      if (error->empty()) continue;
      std::fprintf(stderr, "menutool: %s\n", error->c_str());
      return 2;
    }
    if (!isatty(STDIN_FILENO)) {
      std::fprintf(stderr,
                   "menutool: standard input is not a terminal; menutool run shows the program "
                   "in a terminal and reads its keyboard and mouse there.\n");
      return 2;
    }
    std::string problem = term::cursor_addressing_problem(environment("TERM"));
    if (!problem.empty()) {
      std::fprintf(stderr,
                   "menutool: %s; menutool run draws a full screen and needs a terminal that "
                   "can, such as xterm, GNOME Terminal, tmux or the Linux console, with TERM set "
                   "to its name.\n",
                   problem.c_str());
      return 2;
    }
    hostmouse::HostMouseOpening mouse = hostmouse::open_host_mouse(choice.choice);
    if (!mouse.error.empty()) {
      std::fprintf(stderr, "menutool: NORVANE_HOST_MOUSE=%s: %s\n", choice.choice.setting().c_str(),
                   mouse.error.c_str());
      return 2;
    }
    int status;
    std::string transcript;
    {
      Session session(file, command, term::screen_options(environment), video.mono, wheel.lines,
                      terminal_modes(Session::linux_console(environment("TERM")),
                                     term::Tty::size_of(STDOUT_FILENO)),
                      mouse.mouse.get());
      status = session.run();
      transcript = session.transcript();
    }
    // The terminal shows its normal screen again: what the program printed there stays, as
    // had it run there.
    term::write_fully(STDOUT_FILENO, transcript);
    if (mouse.mouse && !mouse.mouse->ended().empty()) {
      std::fprintf(stderr, "menutool: %s\n", mouse.mouse->ended().c_str());
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menutool: %s\n", e.what());
    return 2;
  }
}

}  // namespace runtime
