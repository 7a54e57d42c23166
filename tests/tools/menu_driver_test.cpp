// The runtime's reading of a compiled menu file, without a terminal: motion in mickeys, the
// bindings an option's mouse state changes, and what presses and clicks do to the menus.
#include "tools/run/menu_driver.h"

#include <gtest/gtest.h>

#include <climits>

#include "menuedit/document/compiled_menu.h"
#include "test_documents.h"

namespace runtime {
namespace {

using document::KeyCode;
using document::Slot;
using namespace document::testing;

document::CompiledFile compile(document::MenuDocument& doc) {
  document::renumber_and_measure(doc);
  std::string image;
  EXPECT_TRUE(document::write_compiled_menu(doc, image).ok);
  auto read = document::read_compiled_menu(image);
  EXPECT_TRUE(read.file) << read.error;
  return *read.file;
}

// The worked example: Lt_Btn pops up "Edit" at 30, 12, whose "Copy" types Ctrl+C.
document::CompiledFile edit_copy() {
  document::MenuDocument doc;
  build_edit_copy(doc);
  return compile(doc);
}

struct MickeyCase {
  const char* name;
  std::vector<std::pair<int, int>> moves;
  int x_sen, y_sen;
  std::vector<Slot> fired;
};

void PrintTo(const MickeyCase& c, std::ostream* os) {
  *os << c.name;
}

class Mickeys : public testing::TestWithParam<MickeyCase> {};

TEST_P(Mickeys, FireEverySensitivityWithTheRemainderCarried) {
  MickeyCounter counter;
  std::vector<Slot> fired;
  for (auto [dx, dy] : GetParam().moves) {
    for (Slot slot : counter.move(dx, dy, GetParam().x_sen, GetParam().y_sen)) {
      fired.push_back(slot);
    }
  }
  EXPECT_EQ(fired, GetParam().fired);
}

using document::Dn_Active;
using document::Lt_Active;
using document::Rt_Active;
using document::Up_Active;

INSTANTIATE_TEST_SUITE_P(
    Cases, Mickeys,
    testing::Values(
        MickeyCase{"FiveRowsUp", {{0, -80}}, 5, 10, std::vector<Slot>(8, Up_Active)},
        MickeyCase{"RemainderCarried", {{0, 7}, {0, 7}, {0, 7}}, 5, 10, {Dn_Active, Dn_Active}},
        MickeyCase{"BackAndForth", {{7, 0}, {-3, 0}, {6, 0}}, 10, 10, {Rt_Active}},
        MickeyCase{"LeftAndDownTogether", {{-16, 16}}, 8, 16, {Lt_Active, Lt_Active, Dn_Active}},
        MickeyCase{"ZeroSensitivityFiresNothing", {{100, 100}}, 0, 0, {}},
        // A hostile recording's counts: no more than one report of a mouse can hold, and no
        // overflow of what is carried.
        MickeyCase{"AtMostOneReportsCounts",
                   {{INT_MAX, 0}, {INT_MAX, 0}},
                   16384,
                   1,
                   std::vector<Slot>(3, Rt_Active)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TerminalMotion, CountsACellAsEightMickeysAcrossAndSixteenDownAndAPixelAsOneAndTwo) {
  TerminalMotion motion;
  using term::TermMouse;
  EXPECT_EQ(motion.moved_to(TermMouse{40, 12}), std::make_pair(0, 0));  // where it starts
  EXPECT_EQ(motion.moved_to(TermMouse{41, 12}), std::make_pair(8, 0));
  EXPECT_EQ(motion.moved_to(TermMouse{39, 7}), std::make_pair(-16, -80));
  EXPECT_EQ(motion.moved_to(TermMouse{350, 140, 0, true}), std::make_pair(0, 0));  // new units
  EXPECT_EQ(motion.moved_to(TermMouse{353, 130, 0, true}), std::make_pair(3, -20));
}

TEST(CountedPointer, MovesACellFor8MickeysAcrossAnd16DownAndStaysOnTheScreen) {
  CountedPointer pointer;
  pointer.place(10, 5);
  pointer.move(7, 15, 80, 25);  // not yet a cell either way
  EXPECT_EQ(std::make_pair(pointer.col(), pointer.row()), std::make_pair(10, 5));
  pointer.move(1, 1, 80, 25);
  EXPECT_EQ(std::make_pair(pointer.col(), pointer.row()), std::make_pair(11, 6));
  pointer.move(-1000, 10000, 80, 25);
  EXPECT_EQ(std::make_pair(pointer.col(), pointer.row()), std::make_pair(0, 24));
  pointer.move(INT_MAX, INT_MIN, 80, 25);  // a hostile recording's counts
  EXPECT_EQ(std::make_pair(pointer.col(), pointer.row()), std::make_pair(79, 0));
}

TEST(Bindings, AnOptionsMouseStateReplacesWhatItChanges) {
  Bindings bindings;
  bindings.slot = {18, 0, 0, 30, 34, 38, 42};
  bindings.X_SEN = 5;
  bindings.Y_SEN = 10;
  document::CompiledMouseState state;
  state.slot.fill(document::NO_CHANGE_OFFSET);
  state.slot[document::Rt_Btn] = 18;
  state.slot[document::Lt_Btn] = 0;  // unbound from then on
  state.slot[document::Up_Active] = 34;
  state.Y_SEN = 3;
  bindings.apply(state);
  EXPECT_EQ(bindings.slot, (std::array<std::uint16_t, 7>{0, 0, 18, 34, 34, 38, 42}));
  EXPECT_EQ(bindings.X_SEN, 5);
  EXPECT_EQ(bindings.Y_SEN, 3);
}

class MenuDriverTest : public testing::Test {
 protected:
  void SetUp() override { driver.set_screen(80, 25); }
  void at(int col, int row, std::uint8_t buttons = 0) {
    auto [dx, dy] = motion.moved_to(term::TermMouse{col, row, buttons});
    driver.mouse({dx, dy, buttons, col, row});
  }
  void click(int col, int row, std::uint8_t button = 1) {
    at(col, row, button);
    at(col, row, 0);
  }
  bool open() const { return driver.shown().has_value(); }

  document::CompiledFile file = edit_copy();
  MenuDriver driver{file};
  TerminalMotion motion;
};

TEST_F(MenuDriverTest, ALeftPressPopsUpTheMenuAndAClickOnAnOptionTypesIt) {
  at(5, 5);
  EXPECT_TRUE(driver.take_keys().empty());
  at(5, 5, 1);
  auto shown = driver.shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->box.col, 30);
  EXPECT_EQ(shown->box.row, 12);
  EXPECT_EQ(shown->box.width, 8);
  EXPECT_EQ(shown->box.height, 5);
  at(5, 5, 0);  // the release of the press that opened it chooses nothing
  EXPECT_TRUE(open());

  at(33, 15);  // over "Copy"
  EXPECT_EQ(driver.shown()->highlighted, 0);
  at(33, 14);  // the separator
  EXPECT_EQ(driver.shown()->highlighted, std::nullopt);
  EXPECT_TRUE(driver.take_keys().empty());  // no motion events under a menu

  click(31, 15);
  EXPECT_FALSE(open());
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>{3});
}

TEST_F(MenuDriverTest, ARightClickEscOrAClickOutsideClosesWithNothingTyped) {
  struct Closer {
    const char* name;
    std::function<void()> close;
  };
  const Closer closers[] = {
      {"right click on an option", [&] { click(33, 15, 2); }},
      {"right click outside", [&] { click(0, 0, 2); }},
      {"left click outside", [&] { click(38, 15); }},
      {"Esc", [&] { EXPECT_TRUE(driver.key(MenuKey::escape)); }},
  };
  for (const Closer& closer : closers) {
    SCOPED_TRACE(closer.name);
    at(5, 5);
    driver.take_keys();  // the way back fires the motion macros
    click(5, 5);
    ASSERT_TRUE(open());
    closer.close();
    EXPECT_FALSE(open());
    EXPECT_TRUE(driver.take_keys().empty());
  }
  EXPECT_FALSE(driver.key(MenuKey::escape));  // no menu: Esc is the child's
  at(5, 5);
  click(5, 5);
  click(33, 13);     // the title
  click(33, 15, 4);  // the middle button
  EXPECT_TRUE(open());
}

TEST_F(MenuDriverTest, MotionTypesTheBoundMacrosEverySensitivity) {
  at(40, 20);
  at(40, 15);  // five rows up: 80 mickeys at Y_SEN 10
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>(8, -72));
  at(41, 15);  // 8 mickeys right at X_SEN 5: one Right, 3 left over
  at(42, 15);  // 11: two more
  EXPECT_EQ(driver.take_keys(), (std::vector<KeyCode>{-77, -77, -77}));
}

TEST_F(MenuDriverTest, InOneStrokeThePressOpensAndTheReleaseAfterADragChooses) {
  at(5, 5);
  driver.take_keys();
  at(5, 5, 1);  // the press pops up the menu
  at(20, 14, 1);
  at(33, 15, 1);  // dragged onto "Copy"
  EXPECT_EQ(driver.shown()->highlighted, 0);
  at(33, 15, 0);
  EXPECT_FALSE(open());
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>{3});

  at(5, 5, 1);
  at(33, 13, 1);  // onto the title: the menu stays for a click
  at(33, 13, 0);
  EXPECT_TRUE(open());
  EXPECT_TRUE(driver.key(MenuKey::escape));
  at(5, 5);
  at(5, 5, 1);
  driver.take_keys();  // the way back fired the motion macros
  at(6, 5, 1);         // away from the menu: let go there, nothing is chosen
  at(6, 5, 0);
  EXPECT_FALSE(open());
  EXPECT_TRUE(driver.take_keys().empty());
}

TEST_F(MenuDriverTest, TheKeysMoveTheHighlightChooseAndCloseWhileAMenuIsUp) {
  EXPECT_FALSE(driver.key(MenuKey::down));  // no menu: the program's
  EXPECT_FALSE(driver.key(MenuKey::enter));
  at(5, 5);
  driver.take_keys();
  click(5, 5);
  EXPECT_EQ(driver.shown()->highlighted, std::nullopt);
  EXPECT_TRUE(driver.key(MenuKey::enter));  // nothing highlighted: nothing chosen
  EXPECT_TRUE(open());
  EXPECT_TRUE(driver.key(MenuKey::down));
  EXPECT_EQ(driver.shown()->highlighted, 0);
  EXPECT_TRUE(driver.key(MenuKey::up));  // round: one option is the first and the last
  EXPECT_EQ(driver.shown()->highlighted, 0);
  EXPECT_TRUE(driver.wheel(1));
  EXPECT_EQ(driver.shown()->highlighted, 0);
  EXPECT_TRUE(driver.key(MenuKey::enter));
  EXPECT_FALSE(open());
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>{3});
  EXPECT_FALSE(driver.wheel(1));
}

TEST_F(MenuDriverTest, TellsWhichButtonsTheFileBinds) {
  EXPECT_EQ(driver.bound_buttons(), 1);  // Lt_Btn only
}

// A menu of nine options: "1" to "9", each typing its digit, popped up by Lt_Btn at 30, 2.
class TallMenu : public testing::Test {
 protected:
  static document::CompiledFile nine() {
    document::MenuDocument doc;
    document::make_initial_document(doc);
    document::PopupMenu& menu = add_menu(doc, "Nine");
    menu.X_Loc = 30;
    menu.Y_Loc = 2;
    for (char digit = '1'; digit <= '9'; ++digit)
      add_option(menu, std::string(1, digit), {KeyCode(digit)});
    doc.actions.slot[document::Lt_Btn] = &menu;
    return compile(doc);
  }
  void SetUp() override {
    driver.set_screen(80, 10);
    driver.mouse({0, 0, 1, 35, 5});
    driver.mouse({0, 0, 0, 35, 5});
  }
  int first() const { return driver.shown()->box.first; }

  document::CompiledFile file = nine();
  MenuDriver driver{file};
};

TEST_F(TallMenu, OnAShortScreenShowsWhatFitsAndScrollsWithTheHighlight) {
  auto shown = driver.shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->box.row, 0);  // moved up, and still too tall: six options of nine
  EXPECT_EQ(shown->box.height, 10);
  EXPECT_EQ(shown->box.shown, 6);
  EXPECT_EQ(shown->highlighted, 2);  // under the pointer, at row 5
  for (int i = 0; i < 4; ++i) driver.key(MenuKey::down);
  EXPECT_EQ(driver.shown()->highlighted, 6);
  EXPECT_EQ(first(), 1);
  driver.wheel(1);
  driver.wheel(1);
  EXPECT_EQ(driver.shown()->highlighted, 8);
  EXPECT_EQ(first(), 3);
  driver.key(MenuKey::down);  // round to the top
  EXPECT_EQ(driver.shown()->highlighted, 0);
  EXPECT_EQ(first(), 0);
  driver.key(MenuKey::enter);
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>{'1'});
}

TEST_F(TallMenu, PgUpPgDnHomeAndEndMoveFurther) {
  struct Step {
    MenuKey key;
    int highlighted, first;
  };
  const Step steps[] = {{MenuKey::page_down, 8, 3},  // from "3", a boxful of six on
                        {MenuKey::page_down, 8, 3}, {MenuKey::page_up, 2, 2},
                        {MenuKey::page_up, 0, 0},   {MenuKey::end, 8, 3},
                        {MenuKey::home, 0, 0}};
  for (const Step& step : steps) {
    EXPECT_TRUE(driver.key(step.key));
    EXPECT_EQ(driver.shown()->highlighted, step.highlighted);
    EXPECT_EQ(first(), step.first);
  }
}

TEST_F(TallMenu, ThePointerOnTheBottomBorderOrTheSeparatorScrollsOneAtATime) {
  driver.mouse({0, 0, 0, 33, 9});  // the bottom border
  EXPECT_EQ(first(), 1);
  EXPECT_EQ(driver.shown()->highlighted, 6);
  driver.mouse({0, 0, 0, 34, 9});
  driver.mouse({0, 0, 0, 35, 9});
  EXPECT_EQ(first(), 3);
  EXPECT_EQ(driver.shown()->highlighted, 8);
  driver.mouse({0, 0, 0, 36, 9});  // no more below: only the border is under the pointer
  EXPECT_EQ(first(), 3);
  EXPECT_EQ(driver.shown()->highlighted, std::nullopt);
  driver.mouse({0, 0, 0, 33, 3});  // the first option shown: "4"
  EXPECT_EQ(driver.shown()->highlighted, 3);
  driver.mouse({0, 0, 0, 33, 2});  // the separator
  driver.mouse({0, 0, 0, 34, 2});
  EXPECT_EQ(first(), 1);
  EXPECT_EQ(driver.shown()->highlighted, 1);
  driver.mouse({0, 0, 1, 33, 4});
  driver.mouse({0, 0, 0, 33, 4});
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>{'3'});
}

// Choosing an option types its keys, then changes the bindings, then runs its follow.
TEST(MenuDriverOptions, ChoosingTypesThenAppliesTheMouseStateThenFollows) {
  document::MenuDocument doc;
  build_edit_copy(doc);
  document::Macro& save = add_macro(doc, "Save", {':', 'w', 13});
  document::PopupMenu& file = add_menu(doc, "File");
  file.X_Loc = 76;  // too far right for its box: it moves left to be seen
  file.Y_Loc = 0;
  add_option(file, "Quit", {':', 'q', 13});
  document::PopupMenu& edit = *doc.menus.begin();
  document::MenuOption& write = add_option(edit, "Write", {27});
  write.follow = &save;
  write.mouse_state.slot[document::Rt_Btn] = &file;
  write.mouse_state.slot[document::Up_Active] = &*std::next(doc.macros.begin());  // "Down"
  write.mouse_state.Y_SEN = 20;
  document::MenuOption& more = add_option(edit, "More", {});
  more.follow = &file;
  const document::CompiledFile compiled = compile(doc);

  MenuDriver driver(compiled);
  driver.set_screen(80, 25);
  driver.mouse({0, 0, 0, 0, 0});
  driver.mouse({0, 0, 2, 0, 0});  // Rt_Btn: bound to nothing yet
  driver.mouse({0, 0, 0, 0, 0});
  EXPECT_FALSE(driver.shown());
  driver.mouse({0, 0, 1, 0, 0});
  driver.mouse({0, 0, 0, 0, 0});
  driver.mouse({0, 0, 1, 33, 16});  // "Write"
  driver.mouse({0, 0, 0, 33, 16});
  EXPECT_EQ(driver.take_keys(), (std::vector<KeyCode>{27, ':', 'w', 13}));
  EXPECT_EQ(driver.bindings().Y_SEN, 20);
  driver.mouse({0, -32, 0, 33, 14});  // up 32 mickeys: one "Down" at Y_SEN 20
  EXPECT_EQ(driver.take_keys(), std::vector<KeyCode>{-80});

  EXPECT_EQ(driver.bound_buttons(), 3);  // and Rt_Btn too
  driver.mouse({0, 0, 2, 33, 14});       // Rt_Btn now pops up "File"
  ASSERT_TRUE(driver.shown());
  EXPECT_EQ(driver.shown()->box.col, 72);
  EXPECT_EQ(driver.shown()->box.row, 0);
  EXPECT_TRUE(driver.key(MenuKey::escape));

  driver.mouse({0, 0, 1, 33, 14});  // Lt_Btn still pops up "Edit"; "More" follows with "File"
  driver.mouse({0, 0, 0, 33, 14});
  driver.mouse({0, 0, 1, 33, 17});
  driver.mouse({0, 0, 0, 33, 17});
  ASSERT_TRUE(driver.shown());
  EXPECT_EQ(driver.shown()->box.col, 72);
  EXPECT_TRUE(driver.take_keys().empty());
}

}  // namespace
}  // namespace runtime
