#include "term/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pc/host/frame_writer.h"
#include "pctext/cp437.h"
#include "vterm_view.h"

namespace pc {
namespace {

using pctext::kCp437;
using term::Cell;
using term::Colour;
using term::Cursor;
using term::Grid;
using term::Pen;
using term::ScreenOptions;
using term::ScreenWriter;

using Rgb = std::array<uint8_t, 3>;
// The VGA text palette, written out here on its own to check the writer's.
const Rgb kPalette[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

Frame blank_frame(uint8_t attr = 0x07) {
  Frame f;
  for (size_t i = 0; i < f.text.size(); i += 2) {
    f.text[i] = ' ';
    f.text[i + 1] = attr;
  }
  return f;
}

void put(Frame& f, int col, int row, uint8_t ch, uint8_t attr) {
  f.text[size_t(row * kColumns + col) * 2] = ch;
  f.text[size_t(row * kColumns + col) * 2 + 1] = attr;
}

// The terminal shows every cell of the frame as it is shown on a colour PC.
void expect_shows(const VtermView& view, const Frame& f) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      uint16_t word = f.shown_at(col, row);
      int attr = word >> 8;
      auto cell = view.cell(col, row);
      char32_t glyph = kCp437[word & 0xFF];
      ASSERT_EQ(uint32_t(cell.ch), uint32_t(glyph == 0xA0 ? U'\u00a0' : glyph))
          << col << "," << row;
      ASSERT_EQ(cell.fg, kPalette[attr & 15]) << col << "," << row;
      ASSERT_EQ(cell.bg, kPalette[attr >> 4 & 7]) << col << "," << row;
      ASSERT_EQ(cell.blink, (attr & 0x80) != 0) << col << "," << row;
    }
  }
}

TEST(ScreenWriter, ShowsTextInTheExactPaletteUnderTrueColour) {
  FrameWriter writer({true, true});
  VtermView view(80, 25);
  Frame f = blank_frame(0x17);
  for (int i = 0; i < 256; ++i)
    put(f, i % 80, i / 80, uint8_t(i), uint8_t(i));  // every glyph, every attribute
  put(f, 79, 24, 0xC4, 0x4E);  // the last cell, where the terminal would scroll
  put(f, 78, 24, 0xBF, 0x9F);
  std::string out;
  writer.render(f, out);
  view.write(out);
  expect_shows(view, f);
  EXPECT_EQ(view.text(0, 0, 3), " \u263a\u263b");
}

TEST(ScreenWriter, UsesTheSixteenAnsiColoursWithoutTrueColour) {
  FrameWriter writer({true, false});
  VtermView view(80, 25);
  Frame f = blank_frame();
  put(f, 0, 0, 'A', 0x1E);  // yellow on blue
  put(f, 1, 0, 'B', 0x47);  // grey on red
  put(f, 2, 0, 'C', 0xE0);  // blinking black on brown
  std::string out;
  writer.render(f, out);
  view.write(out);
  auto a = view.cell(0, 0), b = view.cell(1, 0), c = view.cell(2, 0);
  EXPECT_EQ(a.fg_index, 11);  // bright yellow
  EXPECT_EQ(a.bg_index, 4);   // blue
  EXPECT_EQ(b.fg_index, 7);
  EXPECT_EQ(b.bg_index, 1);  // red
  EXPECT_EQ(c.fg_index, 0);
  EXPECT_EQ(c.bg_index, 3);  // yellow, the terminal's brown
  EXPECT_TRUE(c.blink);
  EXPECT_FALSE(a.blink);
}

TEST(ScreenWriter, ShowsMonochromeAttributes) {
  FrameWriter writer({true, true});
  VtermView view(80, 25);
  Frame f = blank_frame();
  f.mono = true;
  const uint8_t attrs[] = {0x07, 0x0F, 0x01, 0x09, 0x70, 0x00, 0x87, 0x17};
  for (int i = 0; i < 8; ++i) put(f, i, 0, 'x', attrs[i]);
  std::string out;
  writer.render(f, out);
  view.write(out);
  const Rgb grey = kPalette[7], bright = kPalette[15], black = kPalette[0];
  auto c = [&](int col) { return view.cell(col, 0); };
  EXPECT_EQ(c(0).fg, grey);
  EXPECT_EQ(c(0).bg, black);
  EXPECT_FALSE(c(0).underline || c(0).reverse || c(0).blink);
  EXPECT_EQ(c(1).fg, bright);
  EXPECT_TRUE(c(2).underline);
  EXPECT_EQ(c(2).fg, grey);
  EXPECT_TRUE(c(3).underline);
  EXPECT_EQ(c(3).fg, bright);
  EXPECT_TRUE(c(4).reverse);
  EXPECT_EQ(c(5).fg, black);  // nothing shows
  EXPECT_EQ(c(5).bg, black);
  EXPECT_TRUE(c(6).blink);
  EXPECT_EQ(c(7).fg, grey);  // a colour background means nothing on a monochrome screen
  EXPECT_EQ(c(7).bg, black);
}

TEST(ScreenWriter, SendsOnlyTheCellsThatChanged) {
  FrameWriter writer({true, true});
  Frame f = blank_frame(0x17);
  f.pointer = PointerOverlay{10, 5};
  std::string out;
  writer.render(f, out);
  VtermView view(80, 25);
  view.write(out);
  out.clear();
  writer.render(f, out);
  EXPECT_EQ(out, "");

  // Cells overwritten with '#' behind the writer's back (its cursor and pen kept) show what
  // it sends for a one-cell pointer move.
  view.write(
      "\x1b"
      "7");
  for (int row = 0; row < kRows; ++row)
    view.write("\x1b[" + std::to_string(row + 1) + ";1H" + std::string(80, '#'));
  view.write(
      "\x1b"
      "8");
  f.pointer->col = 11;
  writer.render(f, out);
  view.write(out);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      bool changed = row == 5 && (col == 10 || col == 11);
      EXPECT_EQ(view.cell(col, row).ch, changed ? U' ' : U'#') << col << "," << row;
    }
  }
  EXPECT_EQ(view.cell(10, 5).bg, kPalette[1]);
  EXPECT_EQ(view.cell(11, 5).bg, kPalette[6]);  // (0x17 AND 0x77) XOR 0x77: black on brown
}

struct WriterMode {
  const char* name;
  ScreenOptions options;
  bool mono;
};

class ScreenWriterModes : public testing::TestWithParam<WriterMode> {};

void expect_same_cells(const VtermView& got, const VtermView& want) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      auto a = got.cell(col, row), b = want.cell(col, row);
      ASSERT_EQ(uint32_t(a.ch), uint32_t(b.ch)) << col << "," << row;
      ASSERT_EQ(a.fg, b.fg) << col << "," << row;
      ASSERT_EQ(a.bg, b.bg) << col << "," << row;
      ASSERT_EQ(a.fg_index, b.fg_index) << col << "," << row;
      ASSERT_EQ(a.bg_index, b.bg_index) << col << "," << row;
      ASSERT_EQ(a.underline, b.underline) << col << "," << row;
      ASSERT_EQ(a.reverse, b.reverse) << col << "," << row;
      ASSERT_EQ(a.blink, b.blink) << col << "," << row;
    }
  }
}

// Changes sent one after another leave the terminal as a whole repaint of the last frame
// does, whatever the runs, the attributes and the pen left by the one before.
TEST_P(ScreenWriterModes, FollowsAnyRunOfChanges) {
  FrameWriter writer(GetParam().options);
  VtermView view(80, 25);
  std::mt19937 random(7);
  Frame f = blank_frame();
  f.mono = GetParam().mono;
  std::string out;
  for (int step = 0; step < 60; ++step) {
    int changes = int(random() % 40);
    for (int i = 0; i < changes; ++i) {
      // Runs that end at the last column, single cells, and whole rows.
      int row = int(random() % kRows), col = int(random() % kColumns);
      int length = step % 3 == 0 ? kColumns - col : 1 + int(random() % 5);
      for (int k = 0; k < length && col + k < kColumns; ++k)
        put(f, col + k, row, uint8_t(random()), uint8_t(random()));
    }
    if (step % 4 == 0) f.pointer = PointerOverlay{int(random() % 80), int(random() % 25)};
    if (step % 9 == 0) f.pointer.reset();
    if (step % 5 == 0) f.cursor = TextCursor{int(random() % 80), int(random() % 25), 6, 7, true};
    out.clear();
    writer.render(f, out);
    view.write(out);

    FrameWriter fresh(GetParam().options);
    VtermView repainted(80, 25);
    std::string whole;
    fresh.render(f, whole);
    repainted.write(whole);
    expect_same_cells(view, repainted);
    if (f.cursor.visible) {
      EXPECT_EQ(view.cursor_col(), f.cursor.col);
      EXPECT_EQ(view.cursor_row(), f.cursor.row);
    }
    if (HasFatalFailure()) FAIL() << "at step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenWriterModes,
                         testing::Values(WriterMode{"TrueColour", {true, true}, false},
                                         WriterMode{"SixteenColours", {true, false}, false},
                                         WriterMode{"Monochrome", {true, true}, true},
                                         WriterMode{"MonochromeAscii", {false, false}, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// What one small change costs: the cheapest way there and only the colour that changes.
TEST(ScreenWriter, SendsTheFewestBytesForSmallChanges) {
  struct Case {
    const char* what;
    int col, row;
    uint8_t ch, attr;
    std::string expected;
  };
  const Case cases[] = {
      // The pen is grey on blue after the first cell; the cursor stands after it.
      {"the next cell, same pen", 1, 0, 'b', 0x17, "b"},
      {"two cells on, over a blank in the pen", 3, 0, 'c', 0x17, " c"},
      {"far along the row", 60, 0, 'd', 0x17, "\x1b[61Gd"},
      {"the row below, further left", 5, 1, 'e', 0x17, "\x1b[6G\ne"},
      {"only the foreground", 6, 1, 'f', 0x1E, "\x1b[38;2;255;255;85mf"},
      {"only the background", 7, 1, 'g', 0x4E, "\x1b[48;2;170;0;0mg"},
      {"blink on", 8, 1, 'h', 0xCE, "\x1b[5mh"},
      {"back to the start of a row", 0, 2, 'i', 0xCE, "\r\ni"},
  };
  FrameWriter writer({true, true});
  Frame f = blank_frame(0x17);
  std::string out;
  writer.render(f, out);
  put(f, 0, 0, 'a', 0x17);
  out.clear();
  writer.render(f, out);
  for (const auto& c : cases) {
    put(f, c.col, c.row, c.ch, c.attr);
    out.clear();
    writer.render(f, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(ScreenWriter, InvalidateRepaintsEverything) {
  FrameWriter writer({true, true});
  Frame f = blank_frame(0x1F);
  put(f, 40, 12, 'Z', 0x4E);
  std::string out;
  writer.render(f, out);
  writer.invalidate();
  out.clear();
  writer.render(f, out);
  VtermView view(80, 25);
  view.write(out);
  expect_shows(view, f);
}

TEST(ScreenWriter, ShowsTheTextCursor) {
  FrameWriter writer({true, true});
  VtermView view(80, 25);
  Frame f = blank_frame();
  f.cursor = TextCursor{10, 3, 6, 7, true};
  std::string out;
  writer.render(f, out);
  view.write(out);
  EXPECT_TRUE(view.cursor_visible);
  EXPECT_EQ(view.cursor_col(), 10);
  EXPECT_EQ(view.cursor_row(), 3);
  EXPECT_EQ(view.cursor_shape, 2);  // underline
  EXPECT_TRUE(view.cursor_blink);

  f.cursor = TextCursor{0, 24, 0, 7, true};
  put(f, 5, 5, 'q', 0x07);  // a change elsewhere must not leave the cursor there
  out.clear();
  writer.render(f, out);
  view.write(out);
  EXPECT_EQ(view.cursor_shape, 1);  // block
  EXPECT_EQ(view.cursor_col(), 0);
  EXPECT_EQ(view.cursor_row(), 24);
  EXPECT_TRUE(view.cursor_visible);

  f.cursor.visible = false;
  out.clear();
  writer.render(f, out);
  view.write(out);
  EXPECT_FALSE(view.cursor_visible);
}

TEST(ScreenWriter, FallsBackToAsciiWithoutUtf8) {
  FrameWriter writer({false, false});
  Frame f = blank_frame();
  const uint8_t codes[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xCD, 0xDB, 0x82, 0x01, 0x00, 'k'};
  for (int i = 0; i < 10; ++i) put(f, i, 0, codes[i], 0x07);
  std::string out;
  writer.render(f, out);
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  VtermView view(80, 25);
  view.write(out);
  EXPECT_EQ(view.text(0, 0, 10), "+-+|=#eO k");
}

// A screen of another size, as a terminal program draws it: Unicode, wide characters,
// combining marks, the 256 colours and direct ones, and every rendition.
TEST(ScreenWriter, ShowsAGridOfAnySizeInTheTerminalsOwnPens) {
  term::ScreenWriter writer({true, false});
  VtermView view(100, 30);
  Grid grid(100, 30);
  auto put_text = [&](int col, int row, std::u32string_view text, Pen pen) {
    for (char32_t ch : text) {
      Cell& cell = grid.at(col++, row);
      cell.text = {ch, 0, 0};
      cell.pen = pen;
    }
  };
  Pen plain;
  Pen bright_on_rgb{Colour::indexed(11), Colour::rgb(10, 20, 30), Pen::bold | Pen::italic};
  Pen palette{Colour::indexed(200), Colour::indexed(3), Pen::underline | Pen::strike};
  Pen reverse{{}, Colour::indexed(12), Pen::reverse | Pen::blink};
  put_text(0, 0, U"less: \u00e9t\u00e9", plain);
  put_text(99, 29, U"\u2588", bright_on_rgb);  // the last cell
  put_text(0, 1, U"ab", palette);
  put_text(0, 2, U"x", reverse);
  grid.at(10, 3) = Cell{{U'\u5b57', 0, 0}, 2, plain};  // a wide character and its second half
  grid.at(11, 3) = Cell{{0, 0, 0}, 0, plain};
  grid.at(12, 3) = Cell{{U'e', U'\u0301', 0}, 1, plain};
  grid.cursor = Cursor{50, 20, true, 6};
  std::string out;
  writer.render(grid, out);
  view.write(out);

  EXPECT_EQ(view.text(0, 0, 9), "less: \u00e9t\u00e9");
  auto last = view.cell(99, 29);
  EXPECT_EQ(last.ch, U'\u2588');
  EXPECT_EQ(last.fg_index, 11);
  EXPECT_EQ(last.bg, (Rgb{10, 20, 30}));
  EXPECT_TRUE(last.bold && last.italic);
  auto b = view.cell(1, 1);
  EXPECT_EQ(b.fg_index, 200);
  EXPECT_EQ(b.bg_index, 3);
  EXPECT_TRUE(b.underline && b.strike && !b.bold);
  auto x = view.cell(0, 2);
  EXPECT_TRUE(x.reverse && x.blink);
  EXPECT_EQ(x.bg_index, 12);
  EXPECT_EQ(view.cell(10, 3).ch, U'\u5b57');
  EXPECT_EQ(view.cell(10, 3).width, 2);
  EXPECT_EQ(view.cell(12, 3).ch, U'e');
  EXPECT_EQ(view.cell(12, 3).mark, U'\u0301');
  EXPECT_EQ(view.cursor_col(), 50);
  EXPECT_EQ(view.cursor_row(), 20);
  EXPECT_EQ(view.cursor_shape, 3);  // bar, steady
  EXPECT_FALSE(view.cursor_blink);

  out.clear();
  writer.render(grid, out);
  EXPECT_EQ(out, "");
  // What follows a wide character is written where it belongs, whatever width the terminal
  // gave the character.
  grid.at(10, 3).text[0] = U'\u6587';
  grid.at(12, 3).text = {U'!', 0, 0};
  out.clear();
  writer.render(grid, out);
  EXPECT_NE(out.find("\u6587\x1b[13G!"), std::string::npos) << out;
  view.write(out);
  EXPECT_EQ(view.cell(10, 3).ch, U'\u6587');
  EXPECT_EQ(view.cell(12, 3).ch, U'!');
}

TEST(ScreenWriter, RepaintsAGridOfANewSize) {
  ScreenWriter writer({true, true});
  Grid small(40, 10);
  small.at(39, 9).text[0] = U'#';
  std::string out;
  writer.render(small, out);
  Grid large(120, 40);
  large.at(119, 39).text[0] = U'%';
  out.clear();
  writer.render(large, out);
  VtermView view(120, 40);
  view.write("\x1b[10;40Hstale");
  view.write(out);
  EXPECT_EQ(view.cell(39, 9).ch, U' ');
  EXPECT_EQ(view.cell(119, 39).ch, U'%');
}

using term::Scroll;

// What a terminal that can do all the writer knows shows, cell by cell, beside another.
void expect_same_grid_cells(const VtermView& got, const VtermView& want, int cols, int rows) {
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      auto a = got.cell(col, row), b = want.cell(col, row);
      ASSERT_EQ(uint32_t(a.ch), uint32_t(b.ch)) << col << "," << row;
      ASSERT_EQ(a.bg, b.bg) << col << "," << row;
      ASSERT_EQ(a.bg_index, b.bg_index) << col << "," << row;
      if (a.ch != U' ') {
        ASSERT_EQ(a.fg, b.fg) << col << "," << row;
        ASSERT_EQ(a.bold, b.bold) << col << "," << row;
      }
      ASSERT_EQ(a.reverse, b.reverse) << col << "," << row;
      ASSERT_EQ(a.underline, b.underline) << col << "," << row;
    }
  }
}

// The grid's rows moved as a program's screen moves them.
void scroll_grid(Grid& grid, const Scroll& s) {
  const int n = std::abs(s.count), kept = s.bottom - s.top - n;
  Cell* top = &grid.at(0, s.top);
  const size_t cols = size_t(grid.cols);
  if (s.count > 0) {
    std::move(top + n * cols, top + (n + kept) * cols, top);
    std::fill(top + kept * cols, top + (n + kept) * cols, Cell{});
  } else {
    std::move_backward(top, top + kept * cols, top + (n + kept) * cols);
    std::fill(top, top + n * cols, Cell{});
  }
}

struct Capable {
  const char* name;
  term::ScreenCapabilities can;
};

class ScreenWriterCapabilities : public testing::TestWithParam<Capable> {};

// Scrolls, erases and text, one frame after another, leave the terminal as a whole repaint of
// the last frame does.
TEST_P(ScreenWriterCapabilities, ScrollsAndErasesAsTheGridDoes) {
  constexpr int kCols = 40, kRows = 12;
  ScreenWriter writer(ScreenOptions(true, false, GetParam().can));
  VtermView view(kCols, kRows);
  std::mt19937 random(11);
  Grid grid(kCols, kRows);
  const Pen pens[] = {Pen{}, Pen{Colour::indexed(2), {}, Pen::bold}, Pen{{}, Colour::indexed(4), 0},
                      Pen{Colour::rgb(1, 2, 3), {}, Pen::underline}};
  std::string out;
  for (int step = 0; step < 150; ++step) {
    std::vector<Scroll> scrolls;
    if (step % 3 != 0) {
      const int top = int(random() % 4), bottom = kRows - int(random() % 4);
      const int count = int(random() % 3 + 1) * (random() % 2 ? 1 : -1);
      scrolls.push_back({top, bottom, count});
      scroll_grid(grid, scrolls.back());
    }
    for (int i = int(random() % 6); i > 0; --i) {
      const int row = int(random() % kRows), col = int(random() % kCols);
      const Pen& pen = pens[random() % 4];
      const bool blanks = random() % 3 == 0;
      for (int k = col; k < kCols && k < col + int(random() % 30); ++k)
        grid.at(k, row) = Cell{{blanks ? U' ' : char32_t('a' + random() % 26), 0, 0}, 1, pen};
    }
    if (step % 17 == 0) std::fill(grid.cells.begin(), grid.cells.end(), Cell{});  // clear
    out.clear();
    writer.render(grid, out, nullptr, scrolls);
    view.write(out);

    ScreenWriter fresh(ScreenOptions(true, false, GetParam().can));
    VtermView repainted(kCols, kRows);
    std::string whole;
    fresh.render(grid, whole);
    repainted.write(whole);
    expect_same_grid_cells(view, repainted, kCols, kRows);
    if (HasFatalFailure()) FAIL() << "at step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenWriterCapabilities,
                         testing::Values(Capable{"Xterm", {true, true, true}},
                                         Capable{"Tmux", {false, false, true}},
                                         Capable{"LinuxConsole", {true, true, false}},
                                         Capable{"Nothing", {false, false, false}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A program's screen scrolled: the terminal scrolls its rows too and gets only the new line.
TEST(ScreenWriter, ScrollsTheTerminalsRowsAndDrawsOnlyWhatIsNew) {
  struct Case {
    const char* what;
    term::ScreenCapabilities can;
    Scroll scroll;
    std::string expected;
  };
  const Case cases[] = {
      {"the whole screen up, as a line printed at the foot",
       {true, true, true},
       {0, 24, 1},
       "\x1b[S\rnew"},
      {"the rows above a status line up (vim's Ctrl+E)",
       {true, true, true},
       {0, 23, 1},
       "\x1b[1;23r\x1b[S\x1b[r\x1b[23Hnew"},
      {"the same without SU: a line feed at the region's foot",
       {true, true, false},
       {0, 23, 1},
       "\x1b[1;23r\x1b[23H\n\x1b[r\x1b[23Hnew"},
      {"down by two below a title (vim's Ctrl+Y)",
       {true, true, true},
       {1, 24, -2},
       "\x1b[2;24r\x1b[2T\x1b[r\nnew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(ScreenOptions(true, false, c.can));
    Grid grid(80, 24);
    for (int row = 0; row < 24; ++row) {
      std::string text = "row " + std::to_string(row);
      for (size_t i = 0; i < text.size(); ++i) grid.at(int(i), row).text[0] = char32_t(text[i]);
    }
    std::string out;
    writer.render(grid, out);
    VtermView view(80, 24);
    view.write(out);
    scroll_grid(grid, c.scroll);
    const int new_row = c.scroll.count > 0 ? c.scroll.bottom - 1 : c.scroll.top;
    for (int i = 0; i < 3; ++i) grid.at(i, new_row).text[0] = char32_t("new"[i]);
    out.clear();
    writer.render(grid, out, nullptr, std::vector<Scroll>{c.scroll});
    EXPECT_EQ(out, c.expected);
    view.write(out);
    for (int row = 0; row < 24; ++row) {
      std::string want;
      for (int col = 0; col < 8; ++col) pctext::append_utf8(want, grid.at(col, row).text[0]);
      EXPECT_EQ(view.text(0, row, 8), want) << row;
    }
  }
}

// Blanks are erased where that is shorter: nothing for a blank first screen beyond the clear,
// the end of a line, the rest of the screen.
TEST(ScreenWriter, ErasesBlanksWhereThatIsShorter) {
  ScreenWriter writer(ScreenOptions(true, false, {true, true, true}));
  Grid grid(80, 24);
  std::string out;
  writer.render(grid, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[?25l");
  for (int row = 0; row < 24; ++row) {
    for (int col = 0; col < 70; ++col) grid.at(col, row).text[0] = U'x';
  }
  out.clear();
  writer.render(grid, out);
  VtermView view(80, 24);
  view.write("\x1b[0m\x1b[2J\x1b[?25l" + out);

  // The text of a row gone but for a word, the rest of the screen cleared, and a gap of
  // blanks in a row.
  std::fill(&grid.at(5, 2), &grid.at(0, 3), Cell{});
  std::fill(&grid.at(0, 10), grid.cells.data() + grid.cells.size(), Cell{});
  std::fill(&grid.at(10, 4), &grid.at(60, 4), Cell{});
  out.clear();
  writer.render(grid, out);
  EXPECT_EQ(out, "\x1b[3;6H\x1b[K\n\n\x1b[5C\x1b[50X\x1b[11H\x1b[J");
  view.write(out);
  EXPECT_EQ(view.text(0, 2, 6), "xxxxx ");
  EXPECT_EQ(view.text(9, 4, 3), "x  ");
  EXPECT_EQ(view.text(59, 4, 2), " x");
  EXPECT_EQ(view.text(0, 9, 1), "x");
  EXPECT_EQ(view.text(0, 10, 80), std::string(80, ' '));
  EXPECT_EQ(view.text(0, 23, 80), std::string(80, ' '));
}

// Faint, which shares its reset with bold (in a colour, so that a reset is longer).
TEST(ScreenWriter, WritesFaintAndKeepsBoldWhenOnlyOneOfThemEnds) {
  struct Case {
    uint8_t from, to;
    std::string expected;
  };
  const Case cases[] = {
      {0, Pen::faint, "\x1b[2mx"},
      {Pen::faint, 0, "\x1b[22mx"},
      {Pen::bold | Pen::faint, Pen::bold, "\x1b[22;1mx"},
      {Pen::bold, Pen::faint, "\x1b[22;2mx"},
  };
  for (const Case& c : cases) {
    ScreenWriter writer(ScreenOptions(true, false));
    Grid grid(10, 1);
    grid.at(0, 0) = Cell{{U'x', 0, 0}, 1, Pen{Colour::indexed(1), {}, c.from}};
    std::string out;
    writer.render(grid, out);
    grid.at(1, 0) = Cell{{U'x', 0, 0}, 1, Pen{Colour::indexed(1), {}, c.to}};
    out.clear();
    writer.render(grid, out);
    EXPECT_EQ(out, c.expected) << int(c.from) << " to " << int(c.to);
  }
}

}  // namespace
}  // namespace pc
