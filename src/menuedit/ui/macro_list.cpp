/*
 * Draws the macro list panel, answers the pointer over it, and runs the box that adds, edits,
 * renames or erases a macro. A poll goes through list_panel_step, which reports the macro under
 * the pointer; that macro becomes selected_macro, and a click then opens macro_edit_box on it.
 * Typed titles pass through the title of the list's blank record, where the duplicate check looks
 * for them. A changed title or list is drawn again together with the action values.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "menuedit/ui/choice_box.h"
#include "menuedit/ui/editor.h"
#include "menuedit/ui/list_fields.h"

namespace menuedit {

namespace {

constexpr ListPanel kMacroPanel = {14,
                                   "Scrolling Macro List to Left",
                                   "Scrolling Macro List to Right",
                                   "End of Macro List Boundary",
                                   "Add a New Macro Entry",
                                   "Macro List ( Press L_Btn for Editing )",
                                   "Select Macro Entry ( L_Btn/Yes )"};

// The walk compares addresses and has no other end, so the macro must be in the list.
int index_of(const document::MenuDocument& doc, const document::Macro& macro) {
  int index = 0;
  for (const document::Macro* m = doc.macros.head(); m != &macro; m = m->next) ++index;
  return index;
}

}  // namespace

void Editor::draw_macro_list() {
  // Row 16 is the panel's top row 14 plus 2, where list_panel_step looks for entries; the two must
  // move together.
  show_list_fields(*this, document.macros, document.macro_scroll, 16);
}

void Editor::macro_panel_click(bool selection) {
  ListActions actions;
  actions.redraw = [&] { draw_macro_list(); };
  actions.add = [&] { macro_edit_box(20, 15, true); };
  // The box opens once the clicked macro is the selected one.
  std::optional<Cell> opened;
  actions.open = [&](int col, int row) { opened = Cell{int16_t(col), int16_t(row)}; };
  document::Macro* macro =
      list_panel_step(*this, kMacroPanel, document.macros, document.macro_scroll,
                      selection ? ListMode::selection : ListMode::editing, actions);
  if (macro) selected_macro = macro;
  if (opened) macro_edit_box(opened->col + 2, opened->row + 1, false);
}

void Editor::macro_edit_box(int x, int y, bool add) {
  EditorState& s = editor_state;
  bool changed = false;
  ChoiceBox box;
  // The source is the run of cells the box was opened from, so it is taken before y is limited. An
  // entry field at column 13, row 20 arrives as x 15, y 21 and gives back 13, 20.
  box.box.source = add ? CellRun{x - 3, y - 1, 13} : CellRun{x - 2, y - 1, 10};
  y = std::min(y, 17);
  box.box.col = x + 4;
  box.box.row = y;
  box.box.lines =
      add ? double_frame({" Add New Macro "}) : double_frame({" Modify ", " Rename ", " Erase  "});
  box.box.save_width = 17;
  box.box.save_height = 6;
  box.attr = scheme.attr_box;
  box.item_left = x + 5;
  box.item_right = x + 12;
  box.highlight_col = x + 6;
  box.highlight_width = add ? 13 : 6;
  box.pointer_back = s.saved_pointer;
  std::string& scratch = document.macros.blank()->title;
  // False means nothing usable was typed: check_macro_title also empties the scratch title when it
  // finds a duplicate.
  auto typed_title = [&](int row) {
    enter_text(x + 10, row, "Macro", scratch, EntryMode::start_empty);
    check_macro_title();
    return !scratch.empty();
  };
  if (add) {
    box.items = {{"Add a New Macro", [&] {
                    if (!typed_title(y + 2)) return After::stay;
                    document::name_blank_macro(document);
                    // The panel shows twelve entries. With scroll 0 and a thirteenth macro just
                    // added, 12 < 13 moves it to 3, and entries 3 to 14 include the new one.
                    if (document.macro_scroll + 12 < document.macro_count())
                      document.macro_scroll = int16_t(document.macro_scroll + 3);
                    changed = true;
                    return After::close;
                  }}};
  } else {
    document::Macro& macro = *selected_macro;
    box.detail = macro.title;
    box.items = {
        {"Modify Macro",
         [&] {
           edit_keystrokes(macro.keys);
           return After::confine_again;
         }},
        {"Redefine Macro's Title",
         [&] {
           if (!typed_title(y + 3)) return After::stay;
           macro.title = scratch;
           // The scratch title belongs to the blank record, which must not keep the name now given
           // to the macro.
           scratch.clear();
           document::unbind_target(document, &macro, false);
           changed = true;
           return After::close;
         }},
        {"Erase this Macro",
         [&] {
           // Reservation goes by position in the list, not by title.
           if (document::is_reserved_macro(index_of(document, macro))) {
             show_message("This Macro is Reserved, Cannot Erase", Area::message);
             beep_pause();
             return After::stay;
           }
           if (!confirm("Are You Sure ? (L_Btn/YES)", Bell::once)) return After::stay;
           document::erase_macro(document, macro);
           // The erased macro must not stay selected.
           selected_macro = nullptr;
           changed = true;
           return After::close;
         }},
    };
  }
  run_choice_box(*this, box);
  if (!changed) return;
  draw_macro_list();
  // A bound action shows the macro's title, or nothing once it is erased.
  show_action_values(document.actions, Display::main);
}

void Editor::check_macro_title() {
  refuse_duplicate_title(*this, document.macros, "Macro Title Duplicated");
}

}  // namespace menuedit
