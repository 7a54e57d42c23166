// The terminal a program under menutool run sees: what it draws, what it is answered, and the
// keyboard modes it asks for.
#include "tools/run/child_screen.h"

#include <gtest/gtest.h>

#include <random>

#include "term/keys.h"
#include "tools/run/stream_reader.h"
#include "tools/run/typing.h"
#include "vterm_view.h"

namespace runtime {
namespace {

using term::Colour;
using term::Grid;
using term::Pen;

TEST(ChildScreen, KeepsWhatTheProgramDrawsInItsOwnPens) {
  ChildScreen screen(40, 10, true);
  screen.write("\x1b[2;3H\x1b[1;38;5;200;48;2;1;2;3mA\x1b[0;4;7;31mB\x1b[0m\u5b57e\u0301");
  screen.write("\x1b[5 q\x1b[4;6H");
  Grid grid;
  screen.draw(grid);
  ASSERT_EQ(grid.cols, 40);
  ASSERT_EQ(grid.rows, 10);
  const auto& a = grid.at(2, 1);
  EXPECT_EQ(a.text[0], U'A');
  EXPECT_EQ(a.pen, (Pen{Colour::indexed(200), Colour::rgb(1, 2, 3), Pen::bold}));
  EXPECT_EQ(grid.at(3, 1).pen, (Pen{Colour::indexed(1), {}, Pen::underline | Pen::reverse}));
  EXPECT_EQ(grid.at(4, 1).text[0], U'\u5b57');
  EXPECT_EQ(grid.at(4, 1).width, 2);
  EXPECT_EQ(grid.at(5, 1).width, 0);
  EXPECT_EQ(grid.at(6, 1).text, (std::array<char32_t, 3>{U'e', U'\u0301', 0}));
  EXPECT_EQ(grid.at(0, 0), term::Cell{});
  EXPECT_EQ(grid.cursor, (term::Cursor{5, 3, true, 5}));  // a blinking bar

  screen.resize(60, 20);
  screen.draw(grid);
  EXPECT_EQ(grid.cols, 60);
  EXPECT_EQ(grid.rows, 20);
}

TEST(ChildScreen, AnswersTheProgramsQueriesAndCountsItsBells) {
  ChildScreen screen(80, 24, true);
  screen.write("\x1b[5;10H\x1b[6n\a\a");
  EXPECT_EQ(screen.take_replies(), "\x1b[5;10R");
  EXPECT_EQ(screen.take_replies(), "");
  EXPECT_EQ(screen.take_bells(), 2);
  EXPECT_EQ(screen.take_bells(), 0);
}

TEST(ChildScreen, TellsTheKeyboardModesTheProgramAskedFor) {
  ChildScreen screen(80, 24, true);
  EXPECT_EQ(screen.modes(), ChildScreen::Modes{});
  screen.write("\x1b[?1h\x1b=\x1b[?2004h");
  EXPECT_EQ(screen.modes(), (ChildScreen::Modes{true, true, true}));
  screen.write("\x1b[?1l");
  EXPECT_EQ(screen.modes(), (ChildScreen::Modes{false, true, true}));
  EXPECT_EQ(screen.take_replies(), "");  // asking for the modes sends the program nothing
}

// The program's screen beside libvterm's own, given the same output: the characters and the
// cursor, and with `pens` the pens of what is not blank and the backgrounds.
void expect_cells_of(const ChildScreen& screen, const VtermView& view, int cols, int rows,
                     bool pens) {
  Grid grid;
  screen.draw(grid);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const term::Cell& ours = grid.at(col, row);
      const VtermView::Cell theirs = view.cell(col, row);
      SCOPED_TRACE(testing::Message() << "at " << col << "," << row);
      if (ours.width == 0) {
        ASSERT_EQ(theirs.ch, char32_t(-1));
        continue;
      }
      ASSERT_EQ(uint32_t(ours.text[0]), uint32_t(theirs.ch));
      if (!pens) continue;
      ASSERT_EQ(uint32_t(ours.text[1]), uint32_t(theirs.mark));
      ASSERT_EQ(ours.pen.bg.kind == Colour::Kind::indexed ? ours.pen.bg.value : -1,
                theirs.bg_index);
      // An erase leaves the background, as terminals erase; libvterm keeps the whole pen.
      if (ours.text[0] == U' ') continue;
      ASSERT_EQ(ours.pen.has(Pen::bold), theirs.bold);
      ASSERT_EQ(ours.pen.has(Pen::underline), theirs.underline);
      ASSERT_EQ(ours.pen.fg.kind == Colour::Kind::indexed ? ours.pen.fg.value : -1,
                theirs.fg_index);
    }
  }
  EXPECT_EQ(grid.cursor.col, view.cursor_col());
  EXPECT_EQ(grid.cursor.row, view.cursor_row());
}

// The cells libvterm's own screen keeps, beside ours, for any output a program may write, in
// any pieces: the plain text written straight into the rows and the scrolls of the ring must
// leave what libvterm itself would.
TEST(ChildScreen, KeepsWhatLibvtermsOwnScreenKeepsForAnyOutput) {
  constexpr int kCols = 30, kRows = 8;
  const std::vector<std::string> pieces = {"plain text of a line",
                                           "\r\n",
                                           "\n",
                                           "\x1b[5;20H",
                                           "\x1b[1;31m",
                                           "\x1b[0m",
                                           "\x1b[44m",
                                           "\x1b[K",
                                           "\x1b[2J",
                                           "\x1b[J",
                                           "\x1b[2;6r",
                                           "\x1b[r",
                                           "\x1bM",
                                           "\x1b"
                                           "D",
                                           "\x1b[3L",
                                           "\x1b[2M",
                                           "\x1b[4@",
                                           "\x1b[3P",
                                           "\x1b[2S",
                                           "\x1b[T",
                                           "\x1b(0lqqk\x1b(B",
                                           "\x0e"
                                           "abc\x0f",
                                           "\x1b[4hinserted\x1b[4l",
                                           "\x1b"
                                           "7",
                                           "\x1b"
                                           "8",
                                           "\t",
                                           "\b\b",
                                           "\u5b57\u5b57",
                                           "e\u0301",
                                           "\x1b[?1049h",
                                           "\x1b[?1049l",
                                           "\x1b[?7l",
                                           "\x1b[?7h",
                                           "\x1b]2;a title\x07",
                                           "\x1b[38;2;1;2;3mrgb text\x1b[m",
                                           "abcdefghijklmnopqrstuvwxyz0123",
                                           "\x1b[?6h",
                                           "\x1b[?6l",
                                           "\x1b[20G",
                                           "x\x1b[3b",
                                           "\x1b[3X",
                                           "\xc3\xa9t\xc3\xa9"};
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    std::string stream;
    for (int i = 0; i < 80; ++i) stream += pieces[random() % pieces.size()];
    ChildScreen screen(kCols, kRows, true);
    VtermView view(kCols, kRows);
    for (size_t at = 0; at < stream.size();) {  // in pieces that cut sequences anywhere
      const size_t n = std::min(stream.size() - at, size_t(1 + random() % 40));
      screen.write(std::string_view(stream).substr(at, n));
      at += n;
    }
    view.write(stream);
    SCOPED_TRACE(testing::Message() << "round " << round);
    expect_cells_of(screen, view, kCols, kRows, true);
    if (HasFatalFailure()) return;
  }
}

// Damaged UTF-8 and odd escapes (the output in hex), in two pieces: the cells are libvterm's
// own. The cases the fuzz target found.
TEST(ChildScreen, ReadsDamagedTextAndOddEscapesAsLibvtermDoes) {
  struct Case {
    size_t cut;
    std::string_view hex;
  };
  const Case cases[] = {
      {5,
       "1b78b139343068793a7a1b5b31303f34390b010060c000018b807aba5b3f31312462d2620d34397e"
       "6c"},
      {5,
       "1b28316c71716b6162630d1b28420e776f726c696166616263640f4f4f4f4f6f0a6c5b1b205b4f6f"
       "20776f726c"},
      {48,
       "6263640f130a0a0a0a0a0a0a740a0a0a0a0a0a0a0a0a0a0a5b30480a0a1b640b5b306d781b295b32"
       "3b6661696e32326d"},
      {5,
       "1b28306c75716b1b28420e616263643130797a1bec3f313034396c34396878797a1b5b3f31303439"
       "6c"},
      {5, "1b78b139343068797a1b5b31303f34390b010060c000018b807aba5b3f31312462d2620d34396c"},
      {44,
       "0263060a6f205b7c6d69616630051b28306c0371716b1be27e051b28306c71716b1b28284269616f"
       "2040776f726c69616632316d"},
      {10, "6263c1c1c1c1c1c1c1c1c10acf92e4a4cd926641696e741b5b32326d"},
      {31, "6263060a6f205b7c695e6d66306e633be29306a40a6f205b7ce666326e1b5b72316d"},
      {15, "6263060a6f205b7c6d696166306ee2a493636a6a6a6a6a6a6a060a6f205b7c6166326e1b5b72316d"},
      {45,
       "396878443034396878796162333333a7a7a7a7a7a7a7e7a7a759585852a7a7a7a7a7a7a7a7a73333"
       "333333333333333333007579"},
      {19, "6263060a6fffffffff205b7c6d694e66306ee2a4933b63060a6f205b7ce666326e1b5b72316d"},
      {47,
       "6263640f1b0a0a0a0a1a0a0a740a0a0a0a0a0a640000000a640000006d1b5b32203b202020202020"
       "2020e8202020202020"},
      {11,
       "00006162630d0a1b5e323b35721b6162630d0a1b5eb832f5e4ff1100156261c41b5c326d6661696e"
       "6063"},
  };
  for (const Case& c : cases) {
    std::string output;
    for (size_t i = 0; i + 1 < c.hex.size(); i += 2)
      output += char(std::stoi(std::string(c.hex.substr(i, 2)), nullptr, 16));
    SCOPED_TRACE(c.hex);
    ChildScreen screen(24, 8, true);
    VtermView view(24, 8);
    const std::string_view all = output;
    screen.write(all.substr(0, c.cut));
    screen.write(all.substr(c.cut));
    // libvterm is given no character split in two, as the screen gives it none.
    const size_t cut = c.cut - unfinished_character(all.substr(0, c.cut));
    view.write(all.substr(0, cut));
    view.write(all.substr(cut));
    expect_cells_of(screen, view, 24, 8, false);
    if (HasFatalFailure()) return;
  }
}

// Output after which libvterm's cursor stands outside the screen (found by the fuzz target): what
// comes after it stays within the rows (the sanitizers' builds check).
TEST(ChildScreen, TakesTextWhereLibvtermsCursorIsLost) {
  const std::string_view hex =
      "7f7f7fc27f7f7f7f890000627f7f7fc27f7f7f7f89000000087f7fc27f7f7f7f8900000000000000"
      "00627f7f7f5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e"
      "5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5ec27f7f7f7f8900a15b0008000000000000"
      "9e0000000000009e48000002090000000000005b";
  std::string output;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    output += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  ChildScreen screen(24, 8, true);
  screen.write(std::string_view(output).substr(0, 98));
  screen.write(std::string_view(output).substr(98));
  Grid grid;
  screen.draw(grid);
  EXPECT_EQ(grid.cells.size(), 24u * 8u);

  // A C1 control in UTF-8 (U+0084), which libvterm puts at width -1, its cursor then left of
  // the screen; an erase and text from there.
  ChildScreen c1(24, 8, true);
  c1.write("\xc2\x84\x1b[Kplain text\x1b[2J");
  c1.draw(grid);
  EXPECT_GE(grid.cursor.col, 0);
}

// The writer is told how the rows moved: a whole screen up as lines are printed at its foot,
// a region as vim scrolls it; nothing that it could not follow.
TEST(ChildScreen, TellsHowItsRowsScrolled) {
  ChildScreen screen(80, 24, true);
  screen.write("\x1b[24H\n\n\n");
  EXPECT_EQ(screen.take_scrolls(), (std::vector<term::Scroll>{{0, 24, 3}}));
  EXPECT_TRUE(screen.take_scrolls().empty());
  screen.write("\x1b[1;23r\x1b[23H\n\x1b[r\x1b[1;23r\x1b[H\x1bM\x1bM\x1b[r");
  EXPECT_EQ(screen.take_scrolls(), (std::vector<term::Scroll>{{0, 23, 1}, {0, 23, -2}}));
  screen.write("\x1b[24H\n\x1b[?1049h");  // then another screen
  EXPECT_TRUE(screen.take_scrolls().empty());
}

// What a line-mode program printed, as it stays on the terminal's normal screen: the lines that
// scrolled off it, then its rows down to the cursor, in their pens; the alternate screen's
// nothing.
TEST(ChildScreen, LeavesWhatThePageShowsAsText) {
  ChildScreen screen(20, 3, true);
  screen.write("one\r\n\x1b[1mtwo\x1b[0m\r\nthree\r\nfour\r\n");
  const std::string printed = "one\r\n\x1b[1mtwo\r\n\x1b[0mthree\r\nfour\r\n";
  EXPECT_EQ(screen.transcript({}), printed);
  screen.write("\x1b[?1049hfull screen\x1b[?1049l");
  EXPECT_EQ(screen.transcript({}), printed);
  screen.write("prompt$ ");  // the cursor after the blank
  EXPECT_EQ(screen.transcript({}), printed + "prompt$\x1b[C");
  EXPECT_TRUE(ChildScreen(20, 3, true).transcript({}).empty());

  ChildScreen full(20, 3, true);
  full.write("\x1b[?1049h\x1b[2;2Hvim");  // left on the alternate screen: nothing of it
  EXPECT_EQ(full.transcript({}), "");
}

// REP repeats the last character written, as many times as asked but no more than a screen
// shows; with none written it does nothing (libvterm's own can run away then).
TEST(ChildScreen, RepeatsTheLastCharacterForRep) {
  ChildScreen screen(10, 3, true);
  screen.write("\x1b[5b");  // nothing written yet: nothing repeated
  screen.write("\u5b57\x1b[2bx");
  Grid grid;
  screen.draw(grid);
  for (int col : {0, 2, 4}) EXPECT_EQ(grid.at(col, 0).text[0], U'\u5b57') << col;
  EXPECT_EQ(grid.at(6, 0).text[0], U'x');
  EXPECT_EQ(grid.at(7, 0).text[0], U' ');
  screen.write("\x1b[999999999b");  // from column 7: rows of it, the last to column 6
  screen.draw(grid);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 10; ++col)
      EXPECT_EQ(grid.at(col, row).text[0], row < 2 || col < 6 ? U'x' : U' ') << col << "," << row;
  }
  EXPECT_EQ(grid.cursor.col, 6);
}

// A CSI of more parameters than libvterm keeps (it overflows on them) goes nowhere, also when
// it comes in pieces; what follows is read.
TEST(ChildScreen, DropsACsiOfMoreParametersThanLibvtermKeeps) {
  for (const std::string separators : {";", ":"}) {
    ChildScreen screen(20, 3, true);
    std::string csi = "\x1b[1";
    for (int i = 0; i < 40; ++i) csi += separators + "1";
    for (size_t at = 0; at < csi.size(); at += 7) screen.write(csi.substr(at, 7));
    screen.write("mok\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16mfine");
    Grid grid;
    screen.draw(grid);
    EXPECT_EQ(grid.at(0, 0).text[0], U'o');
    EXPECT_FALSE(grid.at(0, 0).pen.has(Pen::bold));
    EXPECT_EQ(grid.at(2, 0).text[0], U'f');
    EXPECT_TRUE(grid.at(2, 0).pen.has(Pen::bold));  // sixteen parameters are kept
  }
}

// Made smaller, the screen keeps the cursor's row in sight: the rows above give way, to the
// lines kept for after the run; a wide character cut in half goes.
TEST(ChildScreen, MadeSmallerKeepsTheCursorsRowAndTheLinesAboveIt) {
  ChildScreen screen(20, 5, true);
  screen.write("a\r\nb\r\nc\r\nd\r\n\x1b[18Ge\u5b57");
  screen.resize(19, 3);
  Grid grid;
  screen.draw(grid);
  EXPECT_EQ(grid.at(0, 0).text[0], U'c');
  EXPECT_EQ(grid.at(0, 1).text[0], U'd');
  EXPECT_EQ(grid.at(17, 2).text[0], U'e');
  EXPECT_EQ(grid.at(18, 2), term::Cell{});  // the wide character's first half
  EXPECT_EQ(grid.cursor.row, 2);
  screen.write("\r\nf");
  EXPECT_EQ(screen.transcript({}), "a\r\nb\r\nc\r\nd\r\n" + std::string(17, ' ') + "e\r\nf");
}

// Faint, which libvterm does not keep, in the cells written after it; the window title passed
// on without its control characters, and its saving and restoring; other strings not.
TEST(ChildScreen, KeepsFaintAndPassesOnTheTitleCleaned) {
  ChildScreen screen(40, 5, true);
  for (char c : std::string("a\x1b[2mb\x1b[38;2;2;2;2mc\x1b[22md\x1b[1;2me\x1b[0mf"))
    screen.write(std::string(1, c));  // a byte at a time
  Grid grid;
  screen.draw(grid);
  const bool faint[] = {false, true, true, false, true, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(grid.at(i, 0).pen.has(Pen::faint), faint[i]) << i;
  EXPECT_TRUE(grid.at(4, 0).pen.has(Pen::bold));

  screen.write(
      "\x1b]2;vim\x7f \xc2\x9b"
      "file\x07\x1b]0;both\x07\x1b]1;icon\x07");
  screen.write("\x1b]52;c;c2VjcmV0\x07\x1bP1$qm\x1b\\\x1b[22;0t\x1b[23;2t\x1b[8;5;5t");
  EXPECT_EQ(screen.take_for_terminal(),
            "\x1b]2;vim file\x1b\\\x1b]0;both\x1b\\\x1b[22;0t\x1b[23;2t");
  EXPECT_EQ(screen.take_for_terminal(), "");
}

// libvterm's stack does not survive a few megabytes of text in one write.
TEST(ChildScreen, TakesAFloodOfEightMegabytesInOneWrite) {
  ChildScreen screen(80, 24, true);
  std::string flood;
  int lines = 0;
  while (flood.size() < (8 << 20)) flood += std::to_string(++lines) + "\r\n";
  screen.write(flood);
  Grid grid;
  screen.draw(grid);
  const std::string last = std::to_string(lines);
  std::string row;
  for (size_t col = 0; col < last.size(); ++col) row += char(grid.at(int(col), 22).text[0]);
  EXPECT_EQ(row, last) << "the last line stands above the cursor";
}

TEST(ChildScreen, ReportsTheMouseInTheModeAndFormTheProgramAskedFor) {
  ChildScreen screen(80, 24, true);
  EXPECT_FALSE(screen.wants_mouse());
  screen.mouse_button(1, true, 0);
  screen.mouse_button(1, false, 0);
  EXPECT_EQ(screen.take_replies(), "") << "not asked for";
  screen.write("\x1b[?1049h\x1b[?1002h\x1b[?1006h");  // drags, in SGR form
  EXPECT_TRUE(screen.wants_mouse());
  EXPECT_TRUE(screen.alternate_screen());
  screen.mouse_move(9, 4, 0);
  screen.mouse_button(3, true, 0);
  screen.mouse_move(10, 4, 0);
  screen.mouse_button(3, false, term::kCtrl);
  screen.mouse_move(11, 4, 0);  // no button: no drag
  screen.mouse_button(5, true, term::kShift);
  EXPECT_EQ(screen.take_replies(), "\x1b[<2;10;5M\x1b[<34;11;5M\x1b[<18;11;5m\x1b[<69;12;5M");
  screen.write("\x1b[?1006l");  // the X10 form
  screen.mouse_button(1, true, 0);
  EXPECT_EQ(screen.take_replies(), "\x1b[M\x20\x2c\x25");
  screen.write("\x1b[?1002l\x1b[?1049l");
  EXPECT_FALSE(screen.wants_mouse());
  EXPECT_FALSE(screen.alternate_screen());
}

TEST(Typing, AKeyAfterALoneEscWaits) {
  Typing typing;
  EXPECT_EQ(typing.next(), timing::kForever);
  for (const char* key : {"a", "\x1b", ":", "w", "\x1bq", "\r"}) typing.type(key);
  EXPECT_EQ(typing.due(0), "a\x1b");
  EXPECT_EQ(typing.next(), Typing::kAfterEsc);
  EXPECT_EQ(typing.due(Typing::kAfterEsc - 1), "");
  EXPECT_EQ(typing.due(Typing::kAfterEsc), ":w\x1bq\r");  // Alt+Q is Esc and its letter at once
  EXPECT_EQ(typing.next(), timing::kForever);
}

}  // namespace
}  // namespace runtime
