#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace term {

// What the terminal's description says it does beyond moving the cursor and writing: each one
// lets the writer send less.
struct ScreenCapabilities {
  bool erase_in_colour = false;   // bce: an erase fills with the pen's background
  bool erase_characters = false;  // ech: CSI n X
  bool scroll_by_count = false;   // indn and rin: CSI n S and CSI n T
};

struct ScreenOptions {
  ScreenOptions(bool unicode = true, bool true_colour = false, ScreenCapabilities capabilities = {})
      : utf8(unicode), truecolor(true_colour), can(capabilities) {}
  bool utf8;       // glyphs as Unicode, else an ASCII likeness
  bool truecolor;  // the exact VGA palette, else the 16 ANSI colours
  ScreenCapabilities can;
};

// What the user's terminal shows: UTF-8 when the locale says so (taken from the environment
// here), the exact colours when COLORTERM says truecolor or 24bit, and what TERM's description
// says it can do.
ScreenOptions screen_options(const std::function<const char*(const char*)>& getenv);

// A colour as a terminal takes it: its own default, an entry of its 256-colour palette, or
// red, green and blue.
struct Colour {
  enum class Kind : uint8_t { standard, indexed, rgb };
  Kind kind = Kind::standard;
  uint8_t value = 0;  // the palette entry, or red
  uint8_t green = 0, blue = 0;
  bool operator==(const Colour& o) const { return bits() == o.bits(); }
  uint32_t bits() const { return uint32_t(kind) << 24 | uint32_t(value) << 16 | green << 8 | blue; }

  static Colour indexed(uint8_t entry) { return {Kind::indexed, entry}; }
  static Colour rgb(uint8_t r, uint8_t g, uint8_t b) { return {Kind::rgb, r, g, b}; }
};

// How a cell is drawn: colours and the SGR renditions, one bit each.
struct Pen {
  enum : uint8_t {
    bold = 1,
    italic = 2,
    underline = 4,
    blink = 8,
    reverse = 16,
    strike = 32,
    faint = 64
  };
  Colour fg, bg;
  uint8_t style = 0;
  bool operator==(const Pen&) const = default;
  bool has(uint8_t rendition) const { return style & rendition; }
};

// What one cell shows: a character and at most two combining marks, in one cell or two. The
// cell right of a wide character is its second half (width 0) and shows nothing of its own.
struct Cell {
  std::array<char32_t, 3> text{U' ', 0, 0};
  uint8_t width = 1;
  Pen pen;
  // Written out, as it is the writer's inner loop: the first character decides most often.
  bool operator==(const Cell& o) const {
    return text[0] == o.text[0] && pen == o.pen && width == o.width && text[1] == o.text[1] &&
           text[2] == o.text[2];
  }
};

// The terminal's cursor; `shape` as DECSCUSR numbers it (1 blinking block, 2 steady block,
// 3 blinking underline ... 6 steady bar).
struct Cursor {
  int col = 0, row = 0;
  bool visible = false;
  int shape = 1;
  bool operator==(const Cursor&) const = default;
};

// A whole terminal screen, of any size.
struct Grid {
  int cols = 0, rows = 0;
  std::vector<Cell> cells;
  Cursor cursor;

  Grid() = default;
  Grid(int columns, int lines) : cols(columns), rows(lines), cells(size_t(columns * lines)) {}
  Cell& at(int col, int row) { return cells[size_t(row * cols + col)]; }
  const Cell& at(int col, int row) const { return cells[size_t(row * cols + col)]; }
};

// Cells written as text where the terminal's cursor stands, each in its pen: `pen` is what the
// terminal draws with before (a reset pen when not known), and after. A wide character's second
// half writes nothing.
void append_cells(std::span<const Cell> cells, const ScreenOptions& options,
                  std::optional<Pen>& pen, std::string& out);

// Rows [top, bottom) of a screen moved up by `count` lines (down when negative), whole width:
// what was below the region's top `count` rows is now there, and the rows uncovered are new.
struct Scroll {
  int top = 0, bottom = 0, count = 0;
  bool operator==(const Scroll&) const = default;
};

// Turns screens into the bytes that bring a terminal from the last one to the next: it keeps
// the cells the terminal shows and writes only the runs that changed, each reached by the
// shortest cursor motion and drawn with only the parts of the pen that change.
class ScreenWriter {
 public:
  explicit ScreenWriter(ScreenOptions options) : options_(options) {}

  // Appends to `out` what the terminal needs to show `grid`; a new size repaints everything.
  // `scrolls`, when given, say how the rows of the last grid moved to make this one, in order:
  // where that saves bytes the terminal scrolls them too (its scroll region), and only what is
  // new is drawn. `changed_rows`, when given, says which rows can differ from the last grid
  // once those scrolls are made.
  void render(const Grid& grid, std::string& out, const bool* changed_rows = nullptr,
              std::span<const Scroll> scrolls = {});
  // The terminal shows something unknown (after a resize or a return to the screen).
  void invalidate();

 private:
  std::optional<std::string> own_cells(int col, int row, size_t limit) const;
  void move_to(int col, int row, std::string& out);
  void text(const Cell& cell, std::string& out) const;
  void cursor(const Cursor& c, std::string& out);
  void hide_cursor(std::string& out);
  void pen(const Pen& pen, std::string& out);
  bool worth_scrolling(const Grid& grid, const Scroll& s) const;
  void scroll(const Scroll& s, std::string& out);
  bool erasable(const Cell& cell) const;
  int erase(const Grid& grid, int col, int row, std::string& out);
  void draw_row(const Grid& grid, int row, std::string& out);
  bool blank_below(const Grid& grid, int row, const Cell& blank);

  ScreenOptions options_;
  Grid shown_;
  bool shown_valid_ = false;
  Pen pen_;  // what the terminal draws with, when `pen_known_`
  bool pen_known_ = false;
  int at_col_ = -1, at_row_ = -1;  // where the terminal's cursor is, -1 unknown
  int cursor_shape_ = -1;          // DECSCUSR shape sent, -1 unknown
  int cursor_visible_ = -1;
  // In the grid being drawn, the first of the rows that are blank to its foot; -1 not found yet.
  int blank_from_row_ = -1;
  // The bytes from one pen to another, remembered: a screen has few pens, and a change of pen
  // is made for most runs drawn.
  struct PenChange {
    Pen from, to;
    std::string bytes;
    bool known = false;
  };
  std::array<PenChange, 64> pen_changes_;
};

}  // namespace term
