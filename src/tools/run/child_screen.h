#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "term/screen_writer.h"
#include "tools/run/key_bytes.h"
#include "tools/run/screen_rows.h"
#include "tools/run/stream_reader.h"

struct VTerm;
struct VTermState;

namespace runtime {

// The terminal the child program sees: libvterm's state layer reads what the program writes,
// answers its queries and tells which keyboard modes it asked for; the cells are kept here, in
// rings of rows, the normal screen with the lines that scrolled off its top.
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
  // What the program asked of the user's terminal since the last call, to pass on: its window
  // title (cleaned of control characters) and the saving and restoring of titles.
  std::string take_for_terminal();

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
  // How the rows of the screen moved since the last call, for the screen writer; nothing once
  // they moved in ways it could not follow.
  std::vector<term::Scroll> take_scrolls();
  // What the program left on its normal screen, and the lines that scrolled off it, as text to
  // print once the terminal shows its own normal screen again: what would stay on it had the
  // program run there. Empty when there is nothing.
  std::string transcript(const term::ScreenOptions& options) const;

  // Whether the program asked for mouse reports, and whether it shows its alternate screen.
  bool wants_mouse() const { return mouse_mode_ != 0; }
  bool alternate_screen() const { return rows_ == &alternate_; }
  // The mouse as the program asked for it: in its mode and encoding, and only when it asked,
  // among the replies. A cell (0-based), buttons 1 left, 2 middle, 3 right, 4 and 5 the
  // wheel's steps up and down, the modifiers as kShift, kAlt and kCtrl.
  void mouse_move(int col, int row, uint8_t mods);
  void mouse_button(int button, bool pressed, uint8_t mods);

 private:
  friend struct ChildScreenCallbacks;
  term::Cell blank() const;
  void scrolled(const term::Scroll& s);
  void feed(std::string_view bytes);
  void feed_pieces(std::string_view bytes);
  void put_text(std::string_view text);
  void repeat_glyph(size_t count);

  VTerm* vt_;
  VTermState* state_;
  ScreenRows normal_, alternate_;
  ScreenRows* rows_ = &normal_;
  term::Pen pen_;
  StreamReader reader_;
  std::string replies_;
  std::string* output_ = &replies_;  // where libvterm's output goes
  std::string for_terminal_;
  std::string last_glyph_;  // the last character written, as UTF-8
  int separators_ = 0;      // ';' and ':' fed since the last byte that ends a CSI
  std::string held_;        // the start of a character the program has not finished writing
  std::string icon_name_;   // set by the sequence being read, which may set the title too
  int bells_ = 0;
  bool cursor_visible_ = true;
  bool cursor_blink_ = true;
  int cursor_shape_ = 0;  // 0 until the program asks: the terminal's own
  bool reverse_ = false;
  std::vector<term::Scroll> scrolls_;
  bool scrolls_lost_ = false;
  int mouse_mode_ = 0;  // VTERM_PROP_MOUSE
};

}  // namespace runtime
