#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostmouse/host_mouse.h"
#include "pc/host.h"
#include "pc/host/frame_writer.h"
#include "pc/host/row_view.h"
#include "term/gpm.h"
#include "term/input_decoder.h"
#include "term/tty.h"

namespace pc {

// The machine's screen in the real terminal on standard input, fed by that terminal's
// keyboard and mouse. One at a time: it owns the terminal and the signals that end or
// stop the process, and gives the terminal back however the process leaves.
class TerminalHost : public Host {
 public:
  // `program` names the program in the message for a terminal that is too small. With a
  // `mouse` of the host, the mouse moves the emulated one and the terminal's mouse reports are
  // ignored. Throws std::runtime_error when standard input is not a terminal.
  TerminalHost(std::string program, const std::function<const char*(const char*)>& getenv,
               hostmouse::HostMouse* mouse = nullptr);
  // Gives the terminal back, then prints what the program wrote to standard output.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  Micros now() override;
  Micros take_events(std::vector<TimedEvent>& out) override;
  void present(const Frame& frame) override;
  void wait(Micros deadline, WaitKind kind) override;
  void bell() override;
  Micros local_time_of_day() override;
  void standard_output(uint8_t ch) override { standard_output_ += char(ch); }
  void video_mode_set() override { standard_output_.clear(); }
  void mouse_rate_set(int rate) override {
    if (mouse_) mouse_->set_rate(rate);
  }
  void mouse_resolution_set(int code) override {
    if (mouse_) mouse_->set_resolution(code);
  }

 private:
  void handle_signals();
  void read_size();
  void draw();
  void send(const std::string& bytes);
  PointerEvent pointer(const term::TermMouse& mouse);
  // Reads and decodes what the terminal sent; the events wait in `ready_`, or while the
  // terminal is too small in `held_keys_` and `held_pointer_`.
  void read_input();
  void accept(const TimedEvent& event);
  void release_held();

  std::string program_;
  bool utf8_;
  term::InputDecoder decoder_;
  FrameWriter screen_;
  term::GpmMouse gpm_;
  hostmouse::HostMouse* mouse_;
  std::vector<hostmouse::MouseFrame> frames_;
  // Given back before what the program printed is shown.
  std::optional<term::Tty> tty_;
  Frame frame_{};
  bool have_frame_ = false;
  int cols_ = 0, rows_ = 0;
  int cell_width_ = 0, cell_height_ = 0;  // in pixels, 0 when the terminal does not tell
  bool pixels_asked_ = false;             // for mouse reports in pixels
  RowView view_;                          // the rows shown on a terminal of 24 lines
  bool too_small_shown_ = false;
  bool too_small() const { return cols_ < kColumns || rows_ < RowView::kLines; }
  std::string out_;
  std::string standard_output_;
  std::vector<term::TermEvent> decoded_;
  // Input that came while the terminal was too small to show the screen: it reaches the
  // machine once the screen can be seen again.
  std::vector<KeyEvent> held_keys_;
  std::optional<PointerEvent> held_pointer_;
  std::vector<TimedEvent> ready_;
  // What the last poll found readable and has not been read yet; all of it at the start.
  bool tty_readable_ = true, notice_readable_ = true, mouse_readable_ = true;
  Micros looked_;    // when the last poll looked: all input by then has been read
  Micros promised_;  // the machine may have run up to here: what comes now goes after
};

}  // namespace pc
