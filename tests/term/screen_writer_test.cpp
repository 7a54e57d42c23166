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

}  // namespace
}  // namespace pc
