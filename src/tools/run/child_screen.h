#pragma once
#include <string>
#include <string_view>

#include "term/screen_writer.h"
#include "tools/run/key_bytes.h"

struct VTerm;
struct VTermScreen;

namespace runtime {

// The terminal the child program sees: libvterm keeps its screen from what the program
// writes, answers its queries, and tells which keyboard modes it asked for.
class ChildScreen {
 public:
  ChildScreen(int cols, int rows, bool utf8);
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  void write(std::string_view bytes);
  void resize(int cols, int rows);
  // What the terminal answers the program (to a cursor position query, say), to send it.
  std::string take_replies();
  // The bells the program rang since the last call.
  int take_bells();

  // The keyboard modes the program asked for: they decide what a key sends.
  struct Modes {
    bool application_cursor = false;  // DECCKM
    bool application_keypad = false;  // DECKPAM
    bool bracketed_paste = false;
    bool operator==(const Modes&) const = default;
  };
  Modes modes();

  // The program's screen and cursor, into a grid of its size.
  void draw(term::Grid& grid) const;

  // Whether the program asked for mouse reports, and whether it shows its alternate screen.
  bool wants_mouse() const { return mouse_mode_ != 0; }
  bool alternate_screen() const { return alternate_screen_; }
  // The mouse as the program asked for it: in its mode and encoding, and only when it asked,
  // among the replies. A cell (0-based), buttons 1 left, 2 middle, 3 right, 4 and 5 the
  // wheel's steps up and down, the modifiers as kShift, kAlt and kCtrl.
  void mouse_move(int col, int row, uint8_t mods);
  void mouse_button(int button, bool pressed, uint8_t mods);

 private:
  friend struct ChildScreenCallbacks;

  VTerm* vt_;
  VTermScreen* screen_;
  std::string replies_;
  std::string* output_ = &replies_;  // where libvterm's output goes
  int bells_ = 0;
  bool cursor_visible_ = true;
  bool cursor_blink_ = true;
  int cursor_shape_ = 0;  // 0 until the program asks: the terminal's own
  bool reverse_ = false;
  int mouse_mode_ = 0;  // VTERM_PROP_MOUSE
  bool alternate_screen_ = false;
};

}  // namespace runtime
