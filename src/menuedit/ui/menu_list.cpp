/*
 * Draws the menu list panel, answers the pointer over it, and holds the boxes that add, rename,
 * erase and place a menu. A click on an entry in editing mode sets selected_menu and opens
 * edit_menu, which in turn calls menu_box for work on the menu as a whole; menu_box leads on to
 * attribute_box. These boxes work on selected_menu, so it must be set before they open. What
 * menu_box returns tells edit_menu whether to draw the menu again or to leave because it is gone.
 */
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "menuedit/ui/choice_box.h"
#include "menuedit/ui/editor.h"
#include "menuedit/ui/list_fields.h"

namespace menuedit {

namespace {

constexpr ListPanel kMenuPanel = {4,
                                  "Scrolling Menu List to Left",
                                  "Scrolling Menu List to Right",
                                  "End of Menu List Boundary",
                                  "Add a New Menu Entry",
                                  "Menu List ( Press L_Btn for Editing )",
                                  "Select Menu Entry ( L_Btn/Yes )"};

// A box of five rows must end above the status line, which every hint rewrites, and a
// number entry box must stay inside the screen.
constexpr int kLowestBoxRow = 19;
// An attribute box at column 65, row 19 would ask for its third number at column 78, row 23; these
// limits bring that to 68, 21.
constexpr int kEntryColMax = 68, kEntryRowMax = 21;

// Padding on the left to four cells lets a short number overwrite a longer one. The values shown
// are int16_t, at most six characters with a sign, so they fit the buffer.
std::string four_digits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%4d", value);
  return text;
}

}  // namespace

void Editor::redraw_menu_list() {
  // Row 6 is the panel's top row 4 plus 2, the first row where list_panel_step finds entries.
  show_list_fields(*this, document.menus, document.menu_scroll, 6);
}

void Editor::menu_list_handler(ListMode mode) {
  ListActions actions;
  actions.redraw = [&] { redraw_menu_list(); };
  actions.add = [&] {
    if (add_menu_box()) redraw_menu_list();
  };
  // The view opens once the clicked menu is the selected one.
  std::optional<Cell> opened;
  actions.open = [&](int col, int row) { opened = Cell{int16_t(col), int16_t(row)}; };
  document::PopupMenu* menu =
      list_panel_step(*this, kMenuPanel, document.menus, document.menu_scroll, mode, actions);
  if (menu) selected_menu = menu;
  if (opened) {
    show_hint_nothing();
    // edit_menu subtracts the same 5 and 1 to find the entry field again, so the offsets belong
    // together.
    edit_menu(opened->col + 5, opened->row + 1);
  }
}

bool Editor::add_menu_box() {
  EditorState& s = editor_state;
  ChoiceBox box;
  // The source at column 17, row 4, 13 cells wide, is the panel title that list_panel_step hints.
  box.box = {20, 5, double_frame({" Add New Menu "}), 17, 5, {17, 4, 13}};
  box.attr = scheme.attr_box;
  box.item_left = 21;
  box.item_right = 28;
  box.highlight_col = 22;
  box.highlight_width = 13;
  box.pointer_back = s.saved_pointer;
  box.items = {{"Add a New Menu", [&] {
                  std::string& title = document.menus.blank()->title;
                  enter_text(25, 7, "Menu", title, EntryMode::start_empty);
                  check_menu_title();
                  if (title.empty()) return After::stay;
                  document::name_blank_menu(document);
                  // A new entry just past the twelve visible ones is brought in by one column of
                  // three: with scroll 3 and 16 menus, 15 < 16 gives scroll 6.
                  if (document.menu_scroll + 12 < document.menu_count())
                    document.menu_scroll = int16_t(document.menu_scroll + 3);
                  return After::close;
                }}};
  return run_choice_box(*this, box);
}

void Editor::check_menu_title() {
  refuse_duplicate_title(*this, document.menus, "Menu Title Duplicated");
}

MenuBoxResult Editor::menu_box(int u, int v) {
  document::PopupMenu& menu = *selected_menu;
  MenuBoxResult result;
  ChoiceBox box;
  // edit_menu passes u as col + width + 2 and v as top + 2, so this is the title line of the
  // preview. It is worked out before v is limited, or the mark would move with the box.
  box.box.source = {u - menu.width, v - 1, menu.width};
  // A menu placed low on the screen keeps its box on it.
  v = std::min(v, kLowestBoxRow);
  box.box.col = u;
  box.box.row = v;
  box.box.lines = double_frame({" Rename ", " Erase  ", " Attr.  "});
  box.box.save_width = 17;
  box.box.save_height = 5;
  box.attr = scheme.attr_box;
  box.item_left = u + 1;
  box.item_right = u + 8;
  box.highlight_col = u + 2;
  box.highlight_width = 6;
  box.detail = menu.title;
  box.pointer_back = {int16_t(u + 1), int16_t(v + 1)};
  auto changed = [&] {
    result.changed = true;
    // A bound action shows the menu's title.
    show_action_values(document.actions, Display::main);
    return After::close;
  };
  box.items = {
      {"Redefine Pop_Up Menu's Title",
       [&] {
         // check_menu_title examines the blank record's title, so the new name is typed there,
         // copied to the menu, and then cleared.
         std::string& title = document.menus.blank()->title;
         enter_text(u + 5, v + 2, "Menu", title, EntryMode::start_empty);
         check_menu_title();
         if (title.empty()) return After::stay;
         menu.title = title;
         title.clear();
         document::unbind_target(document, &menu, false);
         return changed();
       }},
      {"Erase this Pop_Up Menu",
       [&] {
         if (!confirm("Are You Sure ? (L_Btn/Yes)", Bell::once)) return After::stay;
         document::erase_menu(document, menu);
         selected_menu = nullptr;
         // edit_menu tests this flag before it reads selected_menu again, which is now null.
         result.erased = true;
         return changed();
       }},
      {"Modify Pop_Up Menu Attribute",
       [&] {
         // The box reports a change whatever attribute_box returns, so the preview is drawn again.
         attribute_box(u + 6, v + 4);
         return changed();
       },
       true},
  };
  run_choice_box(*this, box);
  return result;
}

bool Editor::attribute_box(int a, int b) {
  document::PopupMenu& menu = *selected_menu;
  // The right side of the box lies at a + 13, which is column 78 at most.
  a = std::min(a, 65);
  b = std::min(b, kLowestBoxRow);
  bool changed = false;
  struct Field {
    const char* hint;
    const char* label;
    int maximum;
    // A pointer to member lets one action and one detail function serve all three attributes.
    int16_t document::PopupMenu::*value;
    bool fit;
  };
  static constexpr Field kFields[] = {
      {"Set Left-Up X Location of Pop-Up Menu", "X_LOC", 79, &document::PopupMenu::X_Loc, true},
      {"Set Left-Up Y Location of Pop-Up Menu", "Y_LOC", 24, &document::PopupMenu::Y_Loc, true},
      {"Set Video Attribute of Pop-Up Menu", "VIDEO", 255, &document::PopupMenu::Video, false},
  };
  ChoiceBox box;
  box.box.col = a;
  box.box.row = b;
  box.box.lines = double_frame({" X_Loc:      ", " Y_Loc:      ", " Video:      "});
  box.box.save_width = 17;
  box.box.save_height = 5;
  // Opened from the menu box, which hides the pointer and marks its own source.
  box.box.hides_pointer = false;
  box.attr = scheme.attr_form;
  box.item_left = a + 1;
  box.item_right = a + 13;
  box.highlight_col = a + 9;
  box.highlight_width = 4;
  box.pointer_back = {int16_t(a + 1), int16_t(b + 1)};
  box.fill = [&] { show_menu_attributes(a, b); };
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const Field& field = kFields[i];
    // The functions run after the loop, when its variables are gone. They therefore hold i by
    // value and a reference into the static table, not to the loop's own field.
    box.items.push_back(
        {.hint = field.hint,
         .act =
             [&, &field = kFields[i], i] {
               int value = enter_number(std::min(a + 13, kEntryColMax),
                                        std::min(b + 2 + int(i), kEntryRowMax), field.label,
                                        field.maximum, 0);
               // Here -1 means no number was entered, and the old value stays.
               if (value == -1) return After::stay;
               menu.*field.value = int16_t(value);
               // Fitting can alter the number just stored, and the other coordinate too, so it
               // comes before all three values are shown again.
               if (field.fit) fit_menu_on_screen(menu);
               show_menu_attributes(a, b);
               changed = true;
               return After::stay;
             },
         .detail = [&, &field = kFields[i]] { return four_digits(menu.*field.value); }});
  }
  run_choice_box(*this, box);
  return changed;
}

void Editor::show_menu_attributes(int a, int b) {
  const document::PopupMenu& menu = *selected_menu;
  screen.put_text(a + 9, b + 1, four_digits(menu.X_Loc).c_str(), 1, scheme.attr_form);
  screen.put_text(a + 9, b + 2, four_digits(menu.Y_Loc).c_str(), 1, scheme.attr_form);
  // In the menu's own colours.
  screen.put_text(a + 9, b + 3, four_digits(menu.Video).c_str(), 1, uint8_t(menu.Video));
}

// The width and option count must be current. With width 10, X_Loc 70 gives 85 > 79 and becomes
// 64. With 5 options, Y_Loc 18 gives 24 and stays, while 19 gives 25 and becomes 16.
void Editor::fit_menu_on_screen(document::PopupMenu& menu) {
  if (menu.X_Loc + menu.width + 5 > 79) menu.X_Loc = int16_t(74 - menu.width);
  if (menu.Y_Loc + menu.option_count() + 1 > 24) menu.Y_Loc = int16_t(21 - menu.option_count());
}

void Editor::measure_menu(document::PopupMenu& menu) {
  // The width comes first because the fit depends on it.
  menu.width = document::menu_width(menu);
  fit_menu_on_screen(menu);
}

}  // namespace menuedit
