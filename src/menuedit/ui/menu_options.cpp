/*
 * Shows the selected menu as a preview beside its list entry and lets the user edit its options
 * there. edit_menu keeps the pointer inside the preview and turns a click into menu_box for the
 * title or option_box for an option row; option_box leads to the title entries and to
 * option_data_dialog. selected_menu, selected_option and preview carry the state between them. A
 * reported change makes edit_menu put back the screen under the old preview and draw a new one, so
 * saved areas must be restored before their geometry is replaced.
 */
#include <cstdio>

#include "kit/text.h"
#include "menuedit/document/compiled_menu.h"
#include "menuedit/ui/choice_box.h"
#include "menuedit/ui/editor.h"

namespace menuedit {

namespace {

constexpr const char* kModifyMenuEntry = "Modify Menu Entry";

// The option at `index` in list order; the blank option past the end.
document::MenuOption* option_at(const document::PopupMenu& menu, int index) {
  document::MenuOption* option = menu.options.head();
  // The walk stops at the blank option, so an index past the last entry does not run on through
  // the list.
  for (int i = 0; i < index && option != menu.options.blank(); ++i) option = option->next;
  return option;
}

}  // namespace

void Editor::draw_menu_preview(int col, int row) {
  document::PopupMenu& menu = *selected_menu;
  // Measuring comes first: the width decides how large an area is saved below.
  measure_menu(menu);
  const int count = menu.option_count();
  MenuPreview& p = preview;
  p.col = col;
  // Either way the saved area ends by row 24. At row 9, 11 options give 24 and the preview stays,
  // covering rows 9 to 24; 12 options give 25 and it starts at row 8.
  if (count + row + 4 > 24) {
    // Too tall to hang below its entry: it moves up over the entry's right half.
    p.top = 20 - count;
    // The preview starts five columns into the entry, so when it lies over it just the left five
    // cells are left to mark.
    p.entry_width = 5;
  } else {
    p.top = row;
    p.entry_width = 10;
  }
  p.width = menu.width + 4;
  p.height = count + 5;
  // A screen cell takes two bytes, its character and its attribute.
  p.saved.resize(size_t(2 * p.width * p.height));
  screen.save_rect(p.col, p.top, p.width, p.height, p.saved.data());
  std::vector<std::string> lines = document::build_menu_box(menu);
  // A menu without options shows one blank line where they will go.
  if (count == 0) lines.insert(lines.end() - 1, build_menu_line(menu, document::BoxRow::text, " "));
  for (size_t i = 0; i < lines.size(); ++i)
    screen.put_text(p.col, p.top + int(i), lines[i].c_str(), 1, uint8_t(menu.Video));
}

void Editor::edit_menu(int col, int row) {
  EditorState& s = editor_state;
  pointer_off();
  draw_menu_preview(col, row);
  // The width is read at each call, because a new drawing may move the preview on or off the
  // entry.
  auto entry = [&] { return CellRun{col - 5, row - 1, preview.entry_width}; };
  invert(entry());
  int return_row = preview.top + 1;
  bool confine = true;
  bool changed = false;
  for (;;) {
    // Read afresh on each pass, since the last edit may have changed the option count, the width
    // or the top row.
    document::PopupMenu& menu = *selected_menu;
    const int count = menu.option_count();
    const int top = preview.top, width = menu.width;
    if (confine) {
      // Option rows run from top + 3 to top + 2 + count. An empty menu still has its one blank row
      // at top + 3, so there is a place to click.
      confine_pointer(col + 1, top + 1, col + width + 3, count == 0 ? top + 3 : top + 2 + count,
                      col + 1, return_row);
      confine = false;
    }
    poll_pointer();
    if (s.right_state == BUTTON_RELEASED) break;
    changed = false;
    const bool click = s.left_state == BUTTON_RELEASED;
    if (s.pointer_row <= top + 2) {
      show_hint(col + 2, top + 1, width, kModifyMenuEntry, menu.title.c_str());
      if (click) {
        MenuBoxResult result = menu_box(col + width + 2, top + 2);
        // This must leave the loop at once: selected_menu is null, and the redraw below would read
        // it. The steps after the loop need just the preview's saved geometry.
        if (result.erased) {
          changed = true;
          break;
        }
        changed = result.changed;
        return_row = top + 1;
        confine = true;
      }
    } else {
      show_hint(col + 2, s.pointer_row, width, kModifyMenuEntry, menu.title.c_str());
      if (click) {
        return_row = s.pointer_row;
        // The first option lies at top + 3: with top 9, a click on row 13 gives index 1. In an
        // empty menu the result is the blank option, before which the first real one is inserted.
        selected_option = option_at(menu, s.pointer_row - top - 3);
        changed = option_box(col + width + 2, s.pointer_row + 1,
                             count == 0 ? OptionBoxMode::add_only : OptionBoxMode::full);
        confine = true;
      }
    }
    if (changed) {
      // The drawing may change size and place: it is made again from the list entry.
      screen.restore_rect(preview.col, preview.top, preview.width, preview.height,
                          preview.saved.data());
      // The title is written after the old preview is lifted and before the new one saves what
      // lies beneath it; otherwise the final restore would bring back the old title.
      show_name_field(col - 5, row - 1, FieldText::of(menu.title), 10, 0);
      draw_menu_preview(col, row);
      invert(entry());
    }
  }
  show_hint_nothing();
  invert(entry());
  screen.restore_rect(preview.col, preview.top, preview.width, preview.height,
                      preview.saved.data());
  // Frees the pointer over the whole screen and returns it to where the list entry was clicked.
  confine_pointer(0, 0, 79, 24, s.saved_pointer.col, s.saved_pointer.row);
  // Erasing a menu shifts the entries after it, so the whole list is drawn; a rename was already
  // shown in its own field.
  if (changed) redraw_menu_list();
  pointer_on();
}

bool Editor::option_box(int x, int y, OptionBoxMode mode) {
  document::PopupMenu& menu = *selected_menu;
  // The unlimited row is kept so that the source still marks the clicked option after the box
  // moves up.
  const int y0 = y;
  const bool add_only = mode == OptionBoxMode::add_only;
  if (add_only && y + 4 > 24) y = 20;
  // A full box asked for at row 17 gives 24 > 23 and moves to 16, so its seven rows end at row 22.
  if (!add_only && y + 7 > 23) y = 16;
  bool changed = false;
  // Records the outcome for the caller; an addition or rename that came to nothing leaves the box
  // open for another try.
  auto mark = [&](bool change) {
    changed = change;
    return change ? After::close : After::stay;
  };

  // Modify's word stays marked while its dialog is open.
  const CellRun modify = {x + 2, y + 3, 4};
  ChoiceBox choice;
  choice.box.col = x;
  choice.box.row = y;
  choice.box.save_width = 10;
  choice.box.save_height = 7;
  choice.box.source = {x - menu.width, y0 - 1, menu.width};
  choice.box.hides_pointer = false;
  choice.attr = scheme.attr_box;
  choice.item_left = x + 1;
  choice.item_right = x + 8;
  choice.highlight_col = x + 2;
  choice.highlight_width = 6;
  choice.detail = selected_option->title;
  choice.pointer_back = {int16_t(x + 1), int16_t(y + 1)};
  if (add_only) {
    choice.box.lines = double_frame({"  Add   "});
    choice.items = {{"Add New Option", [&] { return mark(add_option(x, y + 2, true)); }}};
  } else {
    choice.box.lines = double_frame(
        {kit::cp437(" Add ↑  "), kit::cp437(" Add ↓  "), " Modify ", " Rename ", " Erase  "});
    choice.items = {
        {"Add New Option Above this One", [&] { return mark(add_option(x, y + 2, true)); }},
        {"Add New Option After this One", [&] { return mark(add_option(x, y + 3, false)); }},
        {"Modify Option Data",
         [&] {
           show_hint_nothing();
           // From column 50 on, the dialog is held at column 50 and covers this word, so it is not
           // marked. The two inverts must run under the same condition.
           if (x < 50) invert(modify);
           option_data_dialog(x + 6, y + 3);
           if (x < 50) invert(modify);
           // Nothing is marked as changed here, so edit_menu keeps its present drawing.
           return After::close;
         }},
        {"Redefine Option Title",
         [&] {
           std::string title;
           enter_text(x + 6, y + 5, "Option", title, EntryMode::start_empty);
           check_option_title(title);
           if (!title.empty()) selected_option->title = title;
           return mark(!title.empty());
         }},
        {"Erase this Option Entry",
         [&] {
           if (!confirm("Are You Sure ? (L_Btn/Yes)", Bell::once)) return After::stay;
           document::erase_option(menu, *selected_option);
           // edit_menu chooses an option again at the next click, before anything uses this.
           selected_option = nullptr;
           return mark(true);
         }},
    };
  }
  run_choice_box(*this, choice);
  // The result of run_choice_box is not used, because the data dialog also closes the box without
  // a change to the preview.
  return changed;
}

bool Editor::add_option(int x, int y, bool before) {
  document::PopupMenu& menu = *selected_menu;
  // The limit is tested before a title is asked for, so a full menu wastes no typing.
  if (menu.option_count() >= document::OPTION_MAX) {
    show_message("Option Entry > 19, Too Many !", Area::message);
    beep_pause();
    show_hint_nothing();
    return false;
  }
  std::string title;
  enter_text(x + 6, y, "OPTION", title, EntryMode::start_empty);
  check_option_title(title);
  if (title.empty()) return false;
  document::insert_option(menu, *selected_option, before, title);
  return true;
}

// Unlike menu and macro titles, a duplicate is allowed if the user accepts it with a click;
// otherwise the title is emptied, which callers take as a refusal. The question comes once, at the
// first match, and renaming an option to its own title raises it too.
void Editor::check_option_title(std::string& title) {
  for (const document::MenuOption& option : selected_menu->options) {
    if (option.title != title) continue;
    show_message("Title Duplicated, Do You Want? (L_B/Yes)", Area::message);
    beep_pause();
    if (!wait_click()) title.clear();
    show_message(nullptr, Area::message);
    return;
  }
}

void Editor::show_option_fields(int x, int y) {
  const document::MenuOption& option = *selected_option;
  FieldText follow = FieldText::of(option.follow);
  show_name_field(x + 17, y + 2,
                  follow.kind == FieldText::Kind::title ? follow : FieldText::of("NO-DEFINED"), 10,
                  0);
  char count[8];
  if (option.keys.count() == 0) {
    std::snprintf(count, sizeof count, "NUL");
  } else {
    std::snprintf(count, sizeof count, "%3d", option.keys.count());
  }
  show_name_field(x + 23, y + 1, FieldText::of(count), 3, 0);
}

void Editor::option_data_dialog(int x, int y) {
  // The limits keep the saved 30 by 5 cells at columns 50 to 79 and rows 19 to 23, above the
  // status line.
  if (y > 19) y = 19;
  if (x > 50) x = 50;
  document::MenuOption& option = *selected_option;
  ChoiceBox choice;
  choice.box.col = x;
  choice.box.row = y;
  choice.box.save_width = 30;
  choice.box.save_height = 5;
  choice.box.hides_pointer = false;
  choice.box.lines = double_frame({" Modify  Macro:  ( No:   ) ",
                                   " Follow Action:            ", "    Modify  Mouse  State   "});
  choice.attr = scheme.attr_form;
  choice.item_left = x + 1;
  choice.item_right = x + 8;
  choice.highlight_col = x + 2;
  choice.detail = option.title;
  choice.fill = [&] { show_option_fields(x, y); };
  choice.pointer_back = {int16_t(x + 1), int16_t(y + 1)};
  auto keystrokes = [&] {
    edit_keystrokes(option.keys);
    show_option_fields(x, y);
    return After::confine_again;
  };
  auto follow = [&] {
    // edit_menu has the pointer off while its boxes are open, so it is turned on for the choice
    // and off again afterwards.
    pointer_on();
    document::PopupMenu* editing = selected_menu;
    ActionChoice chosen = choose_action(x + 22, y + 1, ActionForm::follow, Display::option);
    if (chosen.chosen) {
      option.follow = chosen.ref;
      show_option_fields(x, y);
    }
    // edit_menu goes on with selected_menu after the dialogs close, so the menu being edited is
    // put back whatever was selected meanwhile.
    selected_menu = editing;
    pointer_off();
    return After::confine_again;
  };
  auto mouse_states = [&] {
    modify_mouse_states();
    return After::confine_again;
  };
  choice.items = {
      {.hint = "Define the Macro Data", .act = keystrokes, .highlight_width = 14},
      {.hint = "Define the Follow Action Entry", .act = follow, .highlight_width = 14},
      {.hint = "Modify Mouse States", .act = mouse_states, .highlight_width = 24},
  };
  run_choice_box(*this, choice);
}

// The action panel, titled "Modify Mouse State", edits the option's changes to the
// bindings until a right click.
void Editor::modify_mouse_states() {
  document::MenuOption& option = *selected_option;
  show_hint_nothing();
  std::vector<uint8_t> saved(2 * 32 * 19);
  screen.save_rect(49, 4, 32, 19, saved.data());
  draw_action_panel(option.mouse_state, Display::option);
  confine_pointer(50, 5, 78, 21, 51, 5);
  pointer_on();
  document::PopupMenu* editing = selected_menu;
  const EditorState& s = editor_state;
  for (;;) {
    poll_pointer();
    // Tested before the handler runs, so the closing click is not passed to the panel.
    if (s.right_state == BUTTON_RELEASED) break;
    action_panel_handler(Display::option, option.mouse_state);
  }
  selected_menu = editing;
  pointer_off();
  show_hint_nothing();
  screen.restore_rect(49, 4, 32, 19, saved.data());
}

}  // namespace menuedit
