/*
 * Checks how the document model keeps its record lists and bindings consistent. The fixture gives
 * each DocumentTest a fresh initial document with a counting observer; the test then changes it,
 * mostly through the model's own functions, and compares records, bindings, the number of redraws
 * and the links of the lists. Bindings are compared by address, so a record has to stay where it
 * is while its neighbours come and go.
 */
#include "menuedit/document/model.h"

#include <gtest/gtest.h>

#include "test_documents.h"

namespace document {
namespace {

using testing::add_macro;
using testing::add_menu;
using testing::add_option;

// Counts the calls instead of setting a flag, so that a test can tell one redraw from several.
struct CountingObserver : DocumentObserver {
  void actions_changed() override { ++redraws; }
  int redraws = 0;
};

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_initial_document(doc);
    // Attached after the build, so redraws counts only what the test itself causes.
    doc.observer = &observer;
  }

  // Counts from 0, while the outline and resolve_ref count from 1: macro_at(1) is 'Down', the
  // outline's macro2. The position must not pass macro_count(), where the blank record stands;
  // beyond it the walk would follow a null next.
  Macro& macro_at(int position) {
    Macro* macro = doc.macros.head();
    while (position-- > 0) macro = macro->next;
    return *macro;
  }

  MenuDocument doc;
  CountingObserver observer;
};

// Every link agrees with its neighbour and the list ends in one blank record.
template <class Record>
void expect_well_linked(const RecordList<Record>& list) {
  int entries = 0;
  const Record* previous = nullptr;
  for (const Record* record = list.head(); record != nullptr; record = record->next) {
    EXPECT_EQ(record->prev, previous);
    previous = record;
    // Only a record with a successor is an entry, which leaves the closing blank out: the initial
    // document has five macro records and four entries.
    if (record->next != nullptr) ++entries;
  }
  EXPECT_EQ(previous, list.blank());
  EXPECT_EQ(entries, list.count());
}

TEST_F(DocumentTest, InitialDocumentHoldsTheFourCursorMacros) {
  EXPECT_EQ(testing::outline(doc),
            "actions sen 5,10 Lt_Btn=none Mid_Btn=none Rt_Btn=none Up_Active=macro1 "
            "Dn_Active=macro2 Lt_Active=macro3 Rt_Active=macro4\n"
            "macro 'Up' [ -72 ]\nmacro 'Down' [ -80 ]\nmacro 'Left' [ -75 ]\n"
            "macro 'Right' [ -77 ]\n");
  EXPECT_EQ(doc.macro_count(), 4);
  EXPECT_EQ(doc.menu_count(), 0);
  expect_well_linked(doc.macros);
}

TEST_F(DocumentTest, ResetActionsRestoresTheInitialBindingsAndRedraws) {
  Macro& extra = add_macro(doc, "Extra");
  doc.actions.slot[Rt_Btn] = &extra;
  doc.actions.slot[Up_Active] = &extra;
  doc.actions.X_SEN = 1;
  reset_actions(doc);
  EXPECT_EQ(doc.actions.slot[Rt_Btn], ActionRef());
  EXPECT_EQ(doc.actions.slot[Up_Active], ActionRef(&macro_at(0)));
  EXPECT_EQ(doc.actions.X_SEN, 5);
  // Adding a macro and writing the slots directly notify nobody; the one redraw comes from
  // reset_actions.
  EXPECT_EQ(observer.redraws, 1);
}

TEST_F(DocumentTest, DiscardRebuildsTheInitialDocument) {
  PopupMenu& menu = add_menu(doc, "Menu");
  add_option(menu, "One", {1, 2});
  doc.actions.slot[Lt_Btn] = &menu;
  doc.macro_scroll = 3;
  doc.menu_scroll = 6;
  discard_document(doc);
  MenuDocument fresh;
  make_initial_document(fresh);
  EXPECT_EQ(testing::outline(doc), testing::outline(fresh));
  // The outline does not show the scroll positions, so they need checks of their own.
  EXPECT_EQ(doc.macro_scroll, 0);
  EXPECT_EQ(doc.menu_scroll, 0);
}

TEST_F(DocumentTest, NamingTheBlankRecordsAppendsEntries) {
  Macro* blank_macro = doc.macros.blank();
  blank_macro->title = "Fifth";
  // The blank record itself becomes the entry and a new blank follows it, so a pointer to the old
  // blank stays valid and now means the fifth macro.
  EXPECT_EQ(&name_blank_macro(doc), blank_macro);
  EXPECT_EQ(doc.macro_count(), 5);
  EXPECT_TRUE(doc.macros.blank()->title.empty());
  EXPECT_EQ(doc.macros.blank()->keys.count(), 0);
  expect_well_linked(doc.macros);

  PopupMenu& menu = add_menu(doc, "Heading");
  EXPECT_EQ(doc.menu_count(), 1);
  EXPECT_EQ(menu.X_Loc, 30);
  EXPECT_EQ(menu.Y_Loc, 12);
  EXPECT_EQ(menu.Video, 7);
  EXPECT_EQ(menu.width, 7);
  EXPECT_EQ(menu.option_count(), 0);
  expect_well_linked(menu.options);
}

TEST_F(DocumentTest, InsertOptionLinksAboveOrBelowTheReference) {
  PopupMenu& menu = add_menu(doc, "M");
  MenuOption& middle = add_option(menu, "middle");
  // Both inserts name the same reference: true links the new option just before middle, false just
  // after it.
  insert_option(menu, middle, true, "first");
  insert_option(menu, middle, false, "second");
  insert_option(menu, *menu.options.blank(), false, "last");  // below the blank: at the end
  std::string order;
  for (const MenuOption& option : menu.options) order += option.title + " ";
  EXPECT_EQ(order, "first middle second last ");
  EXPECT_EQ(menu.option_count(), 4);
  expect_well_linked(menu.options);

  const MenuOption& fresh = *menu.options.head();
  EXPECT_EQ(fresh.mouse_state, ActionTable::all_no_change());
  EXPECT_TRUE(fresh.follow.is_none());
  EXPECT_EQ(fresh.keys.count(), 0);
}

TEST_F(DocumentTest, ErasingABoundMacroUnbindsItEverywhere) {
  PopupMenu& menu = add_menu(doc, "M");
  MenuOption& option = add_option(menu, "o");
  Macro& down = macro_at(1);
  option.follow = &down;
  option.mouse_state.slot[Dn_Active] = &down;
  option.mouse_state.slot[Up_Active] = &macro_at(0);

  // erase_macro accepts one of the four reserved macros here, so a caller that wants to keep them
  // has to ask is_reserved_macro first.
  erase_macro(doc, down);

  EXPECT_TRUE(doc.actions.slot[Dn_Active].is_none());
  EXPECT_EQ(doc.actions.slot[Up_Active], ActionRef(&macro_at(0)));
  EXPECT_TRUE(option.follow.is_none());
  EXPECT_TRUE(option.mouse_state.slot[Dn_Active].is_none());
  EXPECT_EQ(option.mouse_state.slot[Up_Active], ActionRef(&macro_at(0)));
  // One redraw, although three references to the macro were cleared.
  EXPECT_EQ(observer.redraws, 1);
  EXPECT_EQ(doc.macro_count(), 3);
  expect_well_linked(doc.macros);
}

TEST_F(DocumentTest, ErasingABoundMenuUnbindsItEverywhere) {
  PopupMenu& target = add_menu(doc, "Target");
  PopupMenu& other = add_menu(doc, "Other");
  MenuOption& option = add_option(other, "o");
  option.follow = &target;
  option.mouse_state.slot[Rt_Btn] = &target;
  doc.actions.slot[Mid_Btn] = &target;

  erase_menu(doc, target);

  EXPECT_TRUE(doc.actions.slot[Mid_Btn].is_none());
  EXPECT_TRUE(option.follow.is_none());
  EXPECT_TRUE(option.mouse_state.slot[Rt_Btn].is_none());
  EXPECT_EQ(doc.menus.head(), &other);
  EXPECT_EQ(observer.redraws, 1);
  expect_well_linked(doc.menus);
}

TEST_F(DocumentTest, UnbindWithoutClearOnlyRedrawsWhenBound) {
  Macro& down = macro_at(1);
  // With false the binding stays: the slot still holds the macro afterwards, and only the redraw
  // happens.
  unbind_target(doc, &down, false);
  EXPECT_EQ(doc.actions.slot[Dn_Active], ActionRef(&down));
  EXPECT_EQ(observer.redraws, 1);

  unbind_target(doc, &add_macro(doc, "Unbound"), false);
  EXPECT_EQ(observer.redraws, 1);
}

TEST_F(DocumentTest, ErasingKeepsTheListLinkedAtEveryPosition) {
  const char* remaining[] = {"bc", "ac", "ab"};
  for (int position = 0; position < 3; ++position) {
    PopupMenu& menu = add_menu(doc, "M");
    // A braced list is evaluated from left to right, so the options are added as a, b, c, and
    // remaining[position] is what is left without options[position].
    MenuOption* options[] = {&add_option(menu, "a"), &add_option(menu, "b"),
                             &add_option(menu, "c")};
    erase_option(menu, *options[position]);
    std::string titles;
    for (const MenuOption& option : menu.options) titles += option.title;
    EXPECT_EQ(titles, remaining[position]);
    expect_well_linked(menu.options);
  }
}

TEST_F(DocumentTest, BlankRecordsAreNeverErased) {
  // Erasing a blank does nothing: each list needs its last record as the one to name next or to
  // insert before.
  erase_macro(doc, *doc.macros.blank());
  PopupMenu& menu = add_menu(doc, "M");
  erase_option(menu, *menu.options.blank());
  erase_menu(doc, *doc.menus.blank());
  EXPECT_EQ(doc.macro_count(), 4);
  EXPECT_EQ(doc.menu_count(), 1);
  expect_well_linked(doc.macros);
  expect_well_linked(menu.options);
}

TEST(ReservedMacro, TheFirstFourPositionsAreReserved) {
  EXPECT_TRUE(is_reserved_macro(0));
  EXPECT_TRUE(is_reserved_macro(3));
  EXPECT_FALSE(is_reserved_macro(4));
}

TEST_F(DocumentTest, MenuWidthIsTheLongestTitle) {
  PopupMenu& menu = add_menu(doc, "Edit");
  add_option(menu, "Paste all");
  add_option(menu, "Cut");
  // The menu's own title takes part too: the longest of 4, 9 and 3 characters.
  EXPECT_EQ(menu_width(menu), 9);
}

TEST_F(DocumentTest, ResolveRefByKindAndPosition) {
  PopupMenu& first_menu = add_menu(doc, "First");
  struct Case {
    char kind;
    int number;
    ActionRef expected;
  };
  // Kind '1' counts menus and '2' macros, both from 1, so {'2', 3} is macro_at(2). No change is
  // number 1 under kind '0' but -1 under the other two. The blank records cannot be reached: macro
  // 5 and menu 2 are blanks here and give none, as does the unknown kind '3'.
  const Case cases[] = {
      {'0', 1, ActionRef::no_change()},
      {'2', -1, ActionRef::no_change()},
      {'1', -1, ActionRef::no_change()},
      {'0', 0, ActionRef()},
      {'0', 7, ActionRef()},
      {'2', 0, ActionRef()},
      {'2', 3, &macro_at(2)},
      {'2', 4, &macro_at(3)},
      {'2', 5, ActionRef()},
      {'1', 1, &first_menu},
      {'1', 2, ActionRef()},
      {'3', 1, ActionRef()},
      {'2', -2, ActionRef()},
  };
  const RecordIndex index(doc);
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_ref(index, c.kind, c.number), c.expected) << c.kind << c.number;
  }
}

}  // namespace
}  // namespace document
