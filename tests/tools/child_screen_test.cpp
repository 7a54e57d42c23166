// The terminal a program under menutool run sees: what it draws, what it is answered, and the
// keyboard modes it asks for.
#include "tools/run/child_screen.h"

#include <gtest/gtest.h>

#include "term/keys.h"
#include "tools/run/typing.h"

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
