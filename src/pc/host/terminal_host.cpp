#include "pc/host/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <string_view>
#include <utility>

#include "pc/host/pc_keys.h"
#include "pc/keyboard.h"
#include "term/pc_text.h"
#include "term/terminfo.h"

namespace pc {

namespace {

constexpr int kPcWidth = kColumns * 8, kPcHeight = kRows * 8;

// The modes of a full-screen mouse program, and a terminal smaller than the PC's screen
// asked to make room (it gets its size back at the end).
term::ScreenModes terminal_modes(bool linux_console, const std::optional<term::Tty::Size>& size) {
  term::ScreenModes m = term::mouse_screen_modes(linux_console, size);
  if (!linux_console && size && (size->cols < kColumns || size->rows < kRows)) {
    m.enter += term::resize_request(std::max(size->cols, kColumns), std::max(size->rows, kRows));
    m.leave += term::resize_request(size->cols, size->rows);
  }
  return m;
}

}  // namespace

TerminalHost::TerminalHost(std::string program,
                           const std::function<const char*(const char*)>& getenv,
                           hostmouse::HostMouse* mouse)
    : program_(std::move(program)),
      utf8_(term::screen_options(getenv).utf8),
      decoder_(utf8_),
      screen_(term::screen_options(getenv)),
      mouse_(mouse),
      looked_(now()),
      promised_(looked_) {
  const char* term = getenv("TERM");
  const bool linux_console = term && std::string_view(term).starts_with("linux");
  term::ScreenModes modes = terminal_modes(linux_console, term::Tty::size_of(STDIN_FILENO));
  tty_.emplace(std::move(modes.enter), std::move(modes.leave));
  for (const auto& k : term::terminfo_keys(term)) decoder_.learn(k.bytes, k.key);
  if (linux_console && !mouse_) gpm_.open();
  read_size();
}

TerminalHost::~TerminalHost() {
  tty_.reset();
  // What the program printed since it last set the video mode, as a DOS user finds it on the
  // screen when the program ends; its bells rang when it printed them.
  std::string text;
  for (char c : standard_output_) {
    auto code = static_cast<unsigned char>(c);
    if (code == 7) continue;
    text += code < 0x80 ? std::string(1, c) : term::glyph(code, utf8_);
  }
  term::write_fully(STDOUT_FILENO, text);
}

Micros TerminalHost::now() {
  return timing::monotonic_now();
}

Micros TerminalHost::local_time_of_day() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return Micros(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * kSecond +
         ts.tv_nsec / 1000;
}

void TerminalHost::send(const std::string& bytes) {
  tty_->write(bytes);
}

void TerminalHost::bell() {
  send("\a");
}

void TerminalHost::read_size() {
  if (auto size = tty_->size()) {
    cols_ = size->cols;
    rows_ = size->rows;
    if (size->width >= cols_ && size->height >= rows_) {
      cell_width_ = size->width / cols_;  // xterm counts its border in: the floor is the cell
      cell_height_ = size->height / rows_;
    }
  } else {
    cols_ = kColumns;  // a terminal that does not tell is taken to be large enough
    rows_ = kRows;
  }
}

void TerminalHost::handle_signals() {
  if (!std::exchange(notice_readable_, false)) return;
  auto notices = tty_->take_notices();
  if (!notices.any()) return;
  if (notices.continued) pixels_asked_ = false;  // asked again, it answers again
  read_size();
  if (!too_small()) release_held();
  screen_.invalidate();
  too_small_shown_ = false;
  if (have_frame_) draw();
}

void TerminalHost::draw() {
  out_.clear();
  if (too_small()) {
    if (too_small_shown_) return;
    too_small_shown_ = true;
    screen_.invalidate();
    // Short lines, so that they fit however narrow the terminal is.
    std::vector<std::string> lines = {
        program_ + " needs 80 x " + std::to_string(RowView::kLines) + ";",
        "this terminal is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ":",
    };
    if (cols_ < kColumns) lines.push_back(std::to_string(kColumns - cols_) + " more columns");
    if (rows_ < RowView::kLines)
      lines.push_back(std::to_string(RowView::kLines - rows_) + " more rows");
    lines.push_back("Resize it to go on.");
    out_ = "\x1b[0m\x1b[2J\x1b[?25l";
    for (size_t i = 0; i < lines.size(); ++i)
      out_ += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
  } else if (rows_ < kRows) {
    too_small_shown_ = false;
    view_.follow(frame_);
    screen_.render(view_.shown(frame_), out_, RowView::kLines);
  } else {
    too_small_shown_ = false;
    screen_.render(frame_, out_);
  }
  send(out_);
}

void TerminalHost::present(const Frame& frame) {
  frame_ = frame;
  have_frame_ = true;
  // Input that came before a resize is taken at the size it was typed at.
  read_input();
  handle_signals();
  draw();
}

namespace {
// Waits for what `fds` holds until `until` (kForever: as long as it takes); the poll's result.
int poll_until(pollfd* fds, nfds_t count, Micros until, Micros now) {
  Micros left = until == kForever ? -1 : std::max(until - now, Micros(0));
  timespec timeout{left / kSecond, long(left % kSecond) * 1000};
  return ppoll(fds, count, left < 0 ? nullptr : &timeout, nullptr);
}
}  // namespace

// Input is taken as soon as it comes: what came while the last was being shown is read at once,
// all of it, and shown once.
void TerminalHost::wait(Micros deadline, WaitKind) {
  for (;;) {
    Micros until =
        std::min({deadline, decoder_.deadline(), mouse_ ? mouse_->next_due() : kForever});
    // The terminal, the signals, then the mouse: gpm's or the host mouse's, when there is one.
    int mouse_fd = mouse_ ? mouse_->fd() : gpm_.fd();
    pollfd fds[3] = {
        {tty_->input(), POLLIN, 0}, {tty_->wake_fd(), POLLIN, 0}, {mouse_fd, POLLIN, 0}};
    nfds_t count = mouse_fd >= 0 ? 3 : 2;
    // A time already come still looks once at what is readable.
    int ready = poll_until(fds, count, until, now());
    if (ready < 0 && errno == EINTR) continue;
    looked_ = now();
    if (ready <= 0) return;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) tty_->hang_up();
    // Input, or a signal's notice: take_events reads what is readable, in order.
    tty_readable_ = tty_readable_ || fds[0].revents != 0;
    notice_readable_ = notice_readable_ || fds[1].revents != 0;
    mouse_readable_ = mouse_readable_ || (count == 3 && fds[2].revents != 0);
    return;
  }
}

PointerEvent TerminalHost::pointer(const term::TermMouse& mouse) {
  // Where in the cell a pixel report falls counts too, in eighths of the cell.
  const bool pixels = mouse.pixels && cell_width_ > 0 && cell_height_ > 0;
  const int width = pixels ? cell_width_ : 1, height = pixels ? cell_height_ : 1;
  const int col = mouse.x / width, line = mouse.y / height;
  const int row = rows_ < kRows ? view_.row_at(std::min(line, RowView::kLines - 1)) : line;
  const int x = col * 8 + (mouse.x % width) * 8 / width;
  const int y = row * 8 + (mouse.y % height) * 8 / height;
  const int fine = pixels ? 7 : 0;  // a cell report names the cell's corner
  return {std::min(x, kPcWidth - 8 + fine), std::min(y, kPcHeight - 8 + fine), mouse.buttons};
}

void TerminalHost::read_input() {
  decoded_.clear();
  char buffer[4096];
  // Only what the last poll found readable: a read that finds nothing costs a system call.
  for (ssize_t n = sizeof buffer; tty_readable_ && n == ssize_t(sizeof buffer);) {
    n = read(tty_->input(), buffer, sizeof buffer);
    if (n > 0) decoder_.feed(std::string_view(buffer, size_t(n)), now(), decoded_);
    tty_readable_ = n == ssize_t(sizeof buffer);  // a full read may have left more
  }
  decoder_.expire(now(), decoded_);
  const bool mouse_readable = std::exchange(mouse_readable_, false);
  if (gpm_.fd() >= 0 && mouse_readable) gpm_.read(decoded_);
  // A terminal says nothing of when a report was made: it came when the poll saw it, and all
  // that came by then has been read.
  const Micros read_at = looked_;
  for (const auto& event : decoded_) {
    if (const auto* key = std::get_if<term::TermKey>(&event)) {
      if (auto pc = pc_key(*key)) accept({read_at, *pc});
    } else if (const auto* mouse = std::get_if<term::TermMouse>(&event); mouse && !mouse_) {
      accept({read_at, pointer(*mouse)});
    }
  }
  // A recording's reports also fall due with time alone.
  frames_.clear();
  if (mouse_ && (mouse_readable || mouse_->next_due() <= read_at)) {
    // A host mouse's report is played at the time the device made it, or where it falls in
    // after what the machine may have run already.
    mouse_->read(read_at, promised_, frames_);
    for (const hostmouse::MouseFrame& f : frames_)
      accept({f.time, MotionEvent{f.dx, f.dy, f.buttons}});
  }
  if (decoder_.pixel_mode_known() && !pixels_asked_) {
    pixels_asked_ = true;
    send(term::kPixelMouseOn);
  }
}

void TerminalHost::accept(const TimedEvent& timed) {
  const HostEvent& event = timed.event;
  if (!too_small()) {
    ready_.push_back(timed);
  } else if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
    held_pointer_ = *pointer;
  } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
    if (held_keys_.size() < Keyboard::kCapacity) held_keys_.push_back(*key);  // as the BIOS keeps
  }
  // A host mouse's motion nobody can see is dropped: each report carries the buttons.
}

void TerminalHost::release_held() {
  // What came while the screen could not be seen, now that it can: the keys, then where the
  // pointer is now.
  const Micros at = looked_;
  for (const KeyEvent& key : held_keys_) ready_.push_back({at, key});
  held_keys_.clear();
  if (held_pointer_) ready_.push_back({at, *held_pointer_});
  held_pointer_.reset();
}

Micros TerminalHost::take_events(std::vector<TimedEvent>& out) {
  read_input();
  handle_signals();
  out.insert(out.end(), ready_.begin(), ready_.end());
  ready_.clear();
  promised_ = looked_;
  return looked_;
}

}  // namespace pc
