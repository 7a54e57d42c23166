#include "term/screen_writer.h"

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "pctext/cp437.h"
#include "term/pc_text.h"
#include "term/terminfo.h"

namespace term {

namespace {

// The writer appends in place: it runs for every report of the mouse.
void append_number(std::string& out, int n) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// The SGR parameter of a colour: `base` + entry for the first eight, `bright` + entry - 8 for
// the next eight, `extended` (38 or 48) with 5 and the entry for the rest, with 2 and red,
// green and blue for direct colours, `base` + 9 for the terminal's own.
void colour_parameter(std::string& out, const Colour& c, int base, int bright, int extended) {
  switch (c.kind) {
    case Colour::Kind::standard:
      append_number(out, base + 9);
      return;
    case Colour::Kind::indexed:
      if (c.value < 16) {
        append_number(out, c.value < 8 ? base + c.value : bright + c.value - 8);
        return;
      }
      append_number(out, extended);
      out += ";5;";
      append_number(out, c.value);
      return;
    case Colour::Kind::rgb:
      append_number(out, extended);
      out += ";2;";
      append_number(out, c.value);
      out += ';';
      append_number(out, c.green);
      out += ';';
      append_number(out, c.blue);
      return;
  }
}

void foreground(std::string& out, const Colour& c) {
  colour_parameter(out, c, 30, 90, 38);
}
void background(std::string& out, const Colour& c) {
  colour_parameter(out, c, 40, 100, 48);
}

// Each rendition's parameter to set it and to reset it. Bold and faint are one intensity, which
// 22 resets whole: they go first, on their own.
struct Rendition {
  uint8_t bit;
  const char *set, *reset;
};
constexpr uint8_t kIntensity = Pen::bold | Pen::faint;
constexpr Rendition kRenditions[] = {{Pen::bold, "1", "22"},   {Pen::faint, "2", "22"},
                                     {Pen::italic, "3", "23"}, {Pen::underline, "4", "24"},
                                     {Pen::blink, "5", "25"},  {Pen::reverse, "7", "27"},
                                     {Pen::strike, "9", "29"}};

// The pen from a reset: SGR 0 gives the terminal's own colours and no renditions.
void sgr(std::string& out, const Pen& pen) {
  out += "\x1b[0";
  if (pen.fg.kind != Colour::Kind::standard) foreground(out += ';', pen.fg);
  if (pen.bg.kind != Colour::Kind::standard) background(out += ';', pen.bg);
  for (const auto& r : kRenditions) {
    if (pen.has(r.bit)) out.append(";").append(r.set);
  }
  out += 'm';
}

// From one pen to another: the parts that change, or the reset when that is shorter.
void sgr_change(std::string& out, const Pen& from, const Pen& to) {
  const size_t start = out.size();
  // Where the next part goes: after the introducer, or after a separator.
  auto part = [&]() -> std::string& { return out += out.size() == start ? "\x1b[" : ";"; };
  if (from.fg != to.fg) foreground(part(), to.fg);
  if (from.bg != to.bg) background(part(), to.bg);
  uint8_t had = from.style;
  if ((had & kIntensity & ~to.style) != 0) {
    part() += "22";
    had &= uint8_t(~kIntensity);
  }
  for (const auto& r : kRenditions) {
    if (bool(had & r.bit) != to.has(r.bit)) part() += to.has(r.bit) ? r.set : r.reset;
  }
  if (out.size() == start) return;
  out += 'm';
  const size_t change = out.size() - start;
  sgr(out, to);  // written after it, to be measured
  if (out.size() - start - change < change) {
    out.erase(start, change);
  } else {
    out.resize(start + change);
  }
}

// CSI n X; a motion's count of 1 is left out.
void csi(std::string& out, int n, char final_byte, bool count_of_one = false) {
  out += "\x1b[";
  if (n != 1 || count_of_one) append_number(out, n);
  out += final_byte;
}
std::string csi_count(int n, char final_byte) {
  std::string s;
  csi(s, n, final_byte);
  return s;
}

void glyph_text(const Cell& cell, bool utf8, std::string& out) {
  if (!utf8) {
    out += ascii_likeness(cell.text[0]);
    return;
  }
  for (char32_t ch : cell.text) {
    if (ch) pctext::append_utf8(out, ch);
  }
}

void keep_shorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

ScreenOptions screen_options(const std::function<const char*(const char*)>& getenv) {
  std::setlocale(LC_CTYPE, "");
  const char* colorterm = getenv("COLORTERM");
  std::string_view colours = colorterm ? colorterm : "";
  return {std::string_view(nl_langinfo(CODESET)) == "UTF-8",
          colours == "truecolor" || colours == "24bit", screen_capabilities(getenv("TERM"))};
}

void ScreenWriter::invalidate() {
  shown_valid_ = false;
  pen_known_ = false;
  at_col_ = at_row_ = -1;
  cursor_shape_ = cursor_visible_ = -1;
}

// The cells from the terminal's cursor up to `col` written again as they stand, when the pen
// draws them as they are and they take fewer than `limit` bytes.
std::optional<std::string> ScreenWriter::own_cells(int col, int row, size_t limit) const {
  if (!shown_valid_ || !pen_known_) return std::nullopt;
  std::string cells;
  for (int c = at_col_; c < col; ++c) {
    const Cell& cell = shown_.at(c, row);
    if (cell.width != 1 || cell.pen != pen_) return std::nullopt;
    text(cell, cells);
    if (cells.size() >= limit) return std::nullopt;
  }
  return cells;
}

// The shortest way there: CUP; or from the row the cursor is on, LF or CUD/CUU with CR, CHA,
// CUF, CUB, backspaces or the cells' own characters.
void ScreenWriter::move_to(int col, int row, std::string& out) {
  if (row == at_row_ && col == at_col_) return;
  std::string best = "\x1b[";
  append_number(best, row + 1);
  if (col > 0) append_number(best += ';', col + 1);
  best += 'H';
  if (at_row_ >= 0) {
    int down = row - at_row_;
    std::string vertical;
    if (down > 0) {
      vertical.assign(size_t(down), '\n');  // LF keeps the column (no output processing)
      keep_shorter(vertical, csi_count(down, 'B'));
    } else if (down < 0) {
      csi(vertical, -down, 'A');
    }
    // A way along the row, then `vertical`; or `vertical`, then a way along the row.
    auto then_vertical = [&](std::string way) { return way += vertical; };
    auto vertical_then = [&](std::string_view way) { return std::string(vertical) += way; };
    // A column set first also ends a wrap pending after the last column.
    std::string cha, cr = "\r";
    csi(cha, col + 1, 'G', true);
    if (col > 0) csi(cr, col, 'C');
    keep_shorter(best, then_vertical(std::move(cha)));
    keep_shorter(best, then_vertical(std::move(cr)));
    if (at_col_ >= 0) {
      int right = col - at_col_;
      if (right == 0) {
        keep_shorter(best, vertical);
      } else if (right > 0) {
        keep_shorter(best, vertical_then(csi_count(right, 'C')));
        if (best.size() > vertical.size()) {
          if (auto cells = own_cells(col, row, best.size() - vertical.size()))
            keep_shorter(best, vertical_then(*cells));
        }
      } else {
        keep_shorter(best, vertical_then(csi_count(-right, 'D')));
        keep_shorter(best, vertical_then(std::string(size_t(-right), '\b')));
      }
    }
  }
  out += best;
  at_col_ = col;
  at_row_ = row;
}

void ScreenWriter::text(const Cell& cell, std::string& out) const {
  glyph_text(cell, options_.utf8, out);
}

void append_cells(std::span<const Cell> cells, const ScreenOptions& options,
                  std::optional<Pen>& pen, std::string& out) {
  for (const Cell& cell : cells) {
    if (cell.width == 0) continue;
    if (!pen) {
      sgr(out, cell.pen);
    } else if (*pen != cell.pen) {
      sgr_change(out, *pen, cell.pen);
    }
    pen = cell.pen;
    glyph_text(cell, options.utf8, out);
  }
}

void ScreenWriter::hide_cursor(std::string& out) {
  if (cursor_visible_ != 0) out += "\x1b[?25l";  // no cursor flying about
  cursor_visible_ = 0;
}

void ScreenWriter::pen(const Pen& pen, std::string& out) {
  if (!pen_known_) {
    sgr(out, pen);
  } else if (pen != pen_) {
    const uint32_t key = pen_.fg.bits() * 3 ^ pen_.bg.bits() * 5 ^ pen.fg.bits() * 7 ^
                         pen.bg.bits() * 11 ^ uint32_t(pen_.style) << 3 ^ pen.style;
    PenChange& change = pen_changes_[(key ^ key >> 16) % pen_changes_.size()];
    if (!change.known || change.from != pen_ || change.to != pen) {
      change = {pen_, pen, {}, true};
      sgr_change(change.bytes, pen_, pen);
    }
    out += change.bytes;
  }
  pen_ = pen;
  pen_known_ = true;
}

namespace {
bool same_row(const Grid& a, int row_a, const Grid& b, int row_b) {
  return std::equal(&a.at(0, row_a), &a.at(0, row_a) + a.cols, &b.at(0, row_b));
}
}  // namespace

// Whether more rows of the region come right by scrolling it than are right as they stand.
bool ScreenWriter::worth_scrolling(const Grid& grid, const Scroll& s) const {
  const int n = std::abs(s.count);
  if (s.top < 0 || s.bottom > grid.rows || n == 0 || n >= s.bottom - s.top) return false;
  int gained = 0;
  for (int row = s.top; row < s.bottom; ++row) {
    const int from = row + s.count;
    if (from < s.top || from >= s.bottom) continue;
    gained += int(same_row(shown_, from, grid, row)) - int(same_row(shown_, row, grid, row));
  }
  return gained > 0;
}

// The terminal scrolls the region as the program's screen did: its scroll region set around
// it (DECSTBM) unless it is the whole screen, and put back after, as the writer's motions
// take the whole screen to be theirs.
void ScreenWriter::scroll(const Scroll& s, std::string& out) {
  hide_cursor(out);
  // The rows it uncovers take the pen's background on a terminal that erases in colour, the
  // terminal's own otherwise: there the pen's is made the terminal's own first.
  if (!pen_known_ || (!options_.can.erase_in_colour && pen_.bg.kind != Colour::Kind::standard))
    pen(Pen{}, out);
  const bool whole = s.top == 0 && s.bottom == shown_.rows;
  if (!whole) {
    append_number(out += "\x1b[", s.top + 1);
    append_number(out += ';', s.bottom);
    out += 'r';
    at_col_ = at_row_ = 0;  // DECSTBM homes the cursor
  }
  const int n = std::abs(s.count);
  if (options_.can.scroll_by_count) {
    csi(out, n, s.count > 0 ? 'S' : 'T');
  } else if (s.count > 0) {
    move_to(0, s.bottom - 1, out);
    out.append(size_t(n), '\n');  // at the region's foot, each LF scrolls it (IND)
  } else {
    move_to(0, s.top, out);
    for (int i = 0; i < n; ++i) out += "\x1bM";  // RI at its head
  }
  if (!whole) {
    out += "\x1b[r";
    at_col_ = at_row_ = 0;
  }
  const size_t cols = size_t(shown_.cols);
  const int kept = s.bottom - s.top - n;
  Cell* top = &shown_.at(0, s.top);
  if (s.count > 0) {
    std::move(top + n * cols, top + (n + kept) * cols, top);
  } else {
    std::move_backward(top, top + kept * cols, top + (n + kept) * cols);
  }
  Cell blank;
  blank.pen = Pen{pen_.fg, pen_.bg, 0};
  Cell* uncovered = s.count > 0 ? top + kept * cols : top;
  std::fill(uncovered, uncovered + n * cols, blank);
}

// A blank an erase can draw: one that shows nothing of its pen but the background, in a
// background the terminal erases with.
bool ScreenWriter::erasable(const Cell& cell) const {
  constexpr uint8_t kShowOnBlanks = Pen::underline | Pen::reverse | Pen::strike | Pen::blink;
  return cell.text[0] == U' ' && cell.text[1] == 0 && cell.width == 1 &&
         (cell.pen.style & kShowOnBlanks) == 0 &&
         (cell.pen.bg.kind == Colour::Kind::standard || options_.can.erase_in_colour);
}

// Whether every row below `row` is `blank` throughout.
bool ScreenWriter::blank_below(const Grid& grid, int row, const Cell& blank) {
  const Cell& last = grid.cells.back();
  if (blank_from_row_ < 0) {
    // Found once a frame, from the foot up, in the blank of the last cell.
    blank_from_row_ = grid.rows;
    auto blank_row = [&](int r) {
      return std::all_of(&grid.at(0, r), &grid.at(0, r) + grid.cols,
                         [&](const Cell& c) { return c == last; });
    };
    while (erasable(last) && blank_from_row_ > 0 && blank_row(blank_from_row_ - 1))
      --blank_from_row_;
  }
  return row + 1 < grid.rows && blank_from_row_ <= row + 1 && blank == last;
}

// Blanks from `col` erased rather than written, where that is shorter: to the end of the
// screen (ED), of the row (EL) or over a count (ECH). The column after them, or `col` when
// spaces are shorter.
int ScreenWriter::erase(const Grid& grid, int col, int row, std::string& out) {
  const Cell& blank = grid.at(col, row);
  int end = col;
  while (end < grid.cols && grid.at(end, row) == blank) ++end;
  int last = end - 1;  // the last of them the terminal does not show yet
  while (last > col && shown_.at(last, row) == grid.at(last, row)) --last;
  const int spaces = last - col + 1;
  const bool to_end = end == grid.cols;
  const bool below = to_end && blank_below(grid, row, blank);
  std::string erasing;
  size_t cost;
  if (to_end) {
    erasing = below ? "\x1b[J" : "\x1b[K";
    cost = erasing.size();
  } else if (options_.can.erase_characters) {
    csi(erasing, spaces, 'X');
    cost = erasing.size() + 4;  // about the motion past them that spaces would not need
  } else {
    return col;
  }
  if (!below && cost >= size_t(spaces)) return col;
  hide_cursor(out);
  move_to(col, row, out);
  pen(blank.pen, out);
  out += erasing;
  Cell* cells = shown_.cells.data();
  const size_t at = size_t(row * grid.cols + col);
  const size_t until =
      below ? shown_.cells.size() : size_t(row * grid.cols + (to_end ? end : last + 1));
  std::fill(cells + at, cells + until, blank);
  return to_end ? end : last + 1;
}

void ScreenWriter::draw_row(const Grid& grid, int row, std::string& out) {
  for (int col = 0; col < grid.cols; ++col) {
    const Cell& cell = grid.at(col, row);
    Cell& shown = shown_.at(col, row);
    if (shown == cell) continue;
    if (erasable(cell)) {
      if (int after = erase(grid, col, row, out); after > col) {
        col = after - 1;
        continue;
      }
    }
    shown = cell;
    if (cell.width == 0) continue;  // drawn with the wide character on its left
    hide_cursor(out);
    move_to(col, row, out);
    pen(cell.pen, out);
    text(cell, out);
    // After the last column the terminal waits to wrap, and after a wide character it
    // stands where its own idea of the width puts it: unsure both.
    at_col_ = cell.width == 1 && col + 1 < grid.cols ? col + 1 : -1;
  }
}

void ScreenWriter::render(const Grid& grid, std::string& out, const bool* changed_rows,
                          std::span<const Scroll> scrolls) {
  if (shown_.cols != grid.cols || shown_.rows != grid.rows) shown_valid_ = false;
  if (!shown_valid_) {
    // A cleared screen, which the cells are then drawn over.
    out += "\x1b[0m\x1b[2J";
    shown_ = Grid(grid.cols, grid.rows);
    pen_ = Pen{};
    pen_known_ = true;
    changed_rows = nullptr;
    scrolls = {};
  }
  shown_valid_ = true;
  for (const Scroll& s : scrolls) {
    if (worth_scrolling(grid, s)) scroll(s, out);
  }
  blank_from_row_ = -1;
  for (int row = 0; row < grid.rows; ++row) {
    if (!changed_rows || changed_rows[row]) draw_row(grid, row, out);
  }
  cursor(grid.cursor, out);
}

void ScreenWriter::cursor(const Cursor& c, std::string& out) {
  if (!c.visible) {
    if (cursor_visible_ != 0) out += "\x1b[?25l";
    cursor_visible_ = 0;
    return;
  }
  if (c.shape != cursor_shape_) {
    append_number(out += "\x1b[", c.shape);
    out += " q";
  }
  cursor_shape_ = c.shape;
  move_to(c.col, c.row, out);
  if (cursor_visible_ != 1) out += "\x1b[?25h";
  cursor_visible_ = 1;
}

}  // namespace term
