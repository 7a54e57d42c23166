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
};

}  // namespace runtime
