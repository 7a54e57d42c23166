#include "term/screen_writer.h"

#include <langinfo.h>

#include <charconv>
#include <clocale>
#include <optional>
#include <string_view>

#include "pctext/cp437.h"
#include "term/pc_text.h"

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

// Each rendition's parameter to set it and to reset it.
struct Rendition {
  uint8_t bit;
  const char *set, *reset;
};
constexpr Rendition kRenditions[] = {{Pen::bold, "1", "22"},      {Pen::italic, "3", "23"},
                                     {Pen::underline, "4", "24"}, {Pen::blink, "5", "25"},
                                     {Pen::reverse, "7", "27"},   {Pen::strike, "9", "29"}};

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
  for (const auto& r : kRenditions) {
    if (from.has(r.bit) != to.has(r.bit)) part() += to.has(r.bit) ? r.set : r.reset;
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

void keep_shorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

ScreenOptions screen_options(const std::function<const char*(const char*)>& getenv) {
  std::setlocale(LC_CTYPE, "");
  const char* colorterm = getenv("COLORTERM");
  std::string_view colours = colorterm ? colorterm : "";
  return {std::string_view(nl_langinfo(CODESET)) == "UTF-8",
          colours == "truecolor" || colours == "24bit"};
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
  if (!options_.utf8) {
    out += ascii_likeness(cell.text[0]);
    return;
  }
  for (char32_t ch : cell.text) {
    if (ch) pctext::append_utf8(out, ch);
  }
}

void ScreenWriter::render(const Grid& grid, std::string& out, const bool* changed_rows) {
  if (shown_.cols != grid.cols || shown_.rows != grid.rows) {
    shown_ = Grid(grid.cols, grid.rows);
    shown_valid_ = false;
  }
  if (!shown_valid_) {
    out += "\x1b[0m\x1b[2J";
    pen_known_ = false;
  }
  bool drawing = false;
  for (int row = 0; row < grid.rows; ++row) {
    if (shown_valid_ && changed_rows && !changed_rows[row]) continue;
    for (int col = 0; col < grid.cols; ++col) {
      const Cell& cell = grid.at(col, row);
      Cell& shown = shown_.at(col, row);
      if (shown_valid_ && shown == cell) continue;
      shown = cell;
      if (cell.width == 0) continue;  // drawn with the wide character on its left
      if (!drawing && cursor_visible_ != 0) out += "\x1b[?25l";  // no cursor flying about
      drawing = true;
      cursor_visible_ = 0;
      move_to(col, row, out);
      if (!pen_known_) {
        sgr(out, cell.pen);
      } else if (cell.pen != pen_) {
        sgr_change(out, pen_, cell.pen);
      }
      pen_ = cell.pen;
      pen_known_ = true;
      text(cell, out);
      // After the last column the terminal waits to wrap, and after a wide character it
      // stands where its own idea of the width puts it: unsure both.
      at_col_ = cell.width == 1 && col + 1 < grid.cols ? col + 1 : -1;
    }
  }
  shown_valid_ = true;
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
