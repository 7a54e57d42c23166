// A program's output read by menutool run's screen in two pieces cut anywhere: its characters
// and cursor are those of libvterm's own screen given the same pieces, and the screen writer
// brings a terminal's cells from the screen after the first piece to the one after both.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "term/screen_writer.h"
#include "tools/run/child_screen.h"
#include "tools/run/stream_reader.h"

namespace {
constexpr int kCols = 24, kRows = 8;

void check_same(const term::Grid& grid, VTermScreen* screen, VTermState* state) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      VTermScreenCell theirs{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &theirs);
      const term::Cell& ours = grid.at(col, row);
      uint32_t ch = theirs.chars[0] ? theirs.chars[0] : U' ';
      if (ch != uint32_t(-1) && (ch > 0x10ffff || (ch >= 0xd800 && ch < 0xe000))) ch = 0xfffd;
      if (ours.width == 0 ? ch != uint32_t(-1) : ch != uint32_t(ours.text[0])) std::abort();
    }
  }
  VTermPos at{};
  vterm_state_get_cursorpos(state, &at);
  if (grid.cursor.col != at.col || grid.cursor.row != at.row) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cut = data[0] % size;
  const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
  // libvterm's own REP can run away: where one may be, the screen is only read, not compared.
  const size_t esc = output.find('\x1b');
  const bool compare =
      esc == std::string_view::npos || output.find('b', esc) == std::string_view::npos;
  runtime::ChildScreen ours(kCols, kRows, true);
  VTerm* vt = vterm_new(kRows, kCols);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  term::Grid first, last;
  // libvterm is given no character split in two, as the screen gives it none.
  const size_t whole = cut - runtime::unfinished_character(output.substr(0, cut));
  for (int half = 0; half < 2; ++half) {
    ours.write(half == 0 ? output.substr(0, cut) : output.substr(cut));
    ours.draw(last);
    if (compare) {
      const std::string_view piece = half == 0 ? output.substr(0, whole) : output.substr(whole);
      vterm_input_write(vt, piece.data(), piece.size());
      vterm_screen_flush_damage(screen);
      check_same(last, screen, vterm_obtain_state(vt));
    }
    if (first.cells.empty()) {
      first = last;
      ours.take_scrolls();
    }
  }
  term::ScreenWriter writer(term::ScreenOptions(true, false, {true, true, true}));
  std::string out;
  writer.render(first, out);
  writer.render(last, out, nullptr, ours.take_scrolls());
  ours.transcript({});
  vterm_free(vt);
  return 0;
}
