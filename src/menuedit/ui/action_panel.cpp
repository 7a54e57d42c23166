#include <cstdio>

#include "menuedit/ui/choice_box.h"
#include "menuedit/ui/editor.h"

namespace menuedit {

namespace {

struct SlotRow {
  int row;
  document::Slot slot;
  const char* message;
  ActionForm form;
};

// The screen shows the slots in this order, Rt_Btn above Mid_Btn, while the table runs
// Lt, Mid, Rt.
constexpr SlotRow kSlotRows[] = {
    {6, document::Lt_Btn, "Set Action when Left Button Press", ActionForm::button},
    {8, document::Rt_Btn, "Set Action when Right Button Press", ActionForm::button},
    {10, document::Mid_Btn, "Set Action when Middle Button Press", ActionForm::button},
    {12, document::Up_Active, "Set Action when Mouse Move Up", ActionForm::motion},
    {14, document::Dn_Active, "Set Action when Mouse Move Down", ActionForm::motion},
    {16, document::Lt_Active, "Set Action when Mouse Move Left", ActionForm::motion},
    {18, document::Rt_Active, "Set Action when Mouse Move Right", ActionForm::motion},
};

const SlotRow* slot_row_at(int row) {
  for (const SlotRow& r : kSlotRows) {
    if (r.row == row) return &r;
  }
  return nullptr;
}

struct Sensitivity {
  int left, right;  // the columns of row 20 that lead to it
  int field_col;
  const char* message;
  const char* label;
  int16_t document::ActionTable::*value;
};
constexpr Sensitivity kSensitivities[] = {
    {60, 68, 63, "X Movement Sensitivity (Pixel/Mickey)", "X_SEN", &document::ActionTable::X_SEN},
    {70, 78, 73, "Y Movement Sensitivity (Pixel/Mickey)", "Y_SEN", &document::ActionTable::Y_SEN},
};
constexpr int kSensitivityRow = 20;

constexpr CellRun kPanelTitle = {56, 4, 18};
constexpr int kValueCol = 67;

}  // namespace

void Editor::show_action_values(const document::ActionTable& table, Display display) {
  pointer_off();
  int kind = display == Display::main ? 1 : 2;
  for (const SlotRow& r : kSlotRows)
    show_name_field(kValueCol, r.row, FieldText::of(table.slot[size_t(r.slot)]), 10, kind);
  for (const Sensitivity& sens : kSensitivities) {
    int16_t value = table.*sens.value;
    char text[8];
    // The main table cannot be given 0, but a file may hold it: it shows as the number.
    if (display == Display::option && value == 0) {
      std::snprintf(text, sizeof text, " NULL");
    } else {
      std::snprintf(text, sizeof text, "%5d", value);
    }
    show_name_field(sens.field_col, kSensitivityRow, FieldText::of(text), 5, 0);
  }
  pointer_on();
}

void Editor::action_panel_handler(Display mode, document::ActionTable& table) {
  const EditorState& s = editor_state;
  const int col = s.pointer_col, row = s.pointer_row;
  const bool click = s.left_state == BUTTON_RELEASED;
  bool changed = false;
  if (row == kPanelTitle.row && col >= 54 && col <= 75 && mode == Display::main) {
    show_hint(kPanelTitle.col, kPanelTitle.row, kPanelTitle.width, "Reset as Initial Action",
              nullptr);
    if (click) changed = init_value_box();
  } else if (const SlotRow* r = slot_row_at(row)) {
    document::ActionRef& slot = table.slot[size_t(r->slot)];
    FieldText target = FieldText::of(slot);
    std::string detail(target.kind == FieldText::Kind::title ? target.title : "");
    show_hint(kValueCol, row, 10, r->message, detail.empty() ? nullptr : detail.c_str());
    if (click) {
      ActionChoice choice = choose_action(kValueCol, row, r->form, mode);
      if (choice.chosen) {
        slot = choice.ref;
        changed = true;
      }
    }
  } else {
    const Sensitivity* sens = nullptr;
    for (const Sensitivity& candidate : kSensitivities) {
      if (row == kSensitivityRow && col >= candidate.left && col <= candidate.right)
        sens = &candidate;
    }
    if (sens == nullptr) {
      show_hint_nothing();
      return;
    }
    show_hint(sens->field_col, kSensitivityRow, 5, sens->message, nullptr);
    if (click) {
      int value = enter_number(kValueCol, 21, sens->label, 32767, mode == Display::main ? 1 : 0);
      if (value != -1) {
        table.*sens->value = int16_t(value);
        changed = true;
      }
    }
  }
  if (changed) show_action_values(table, mode);
}

bool Editor::init_value_box() {
  BoxLayout layout;
  layout.col = 60;
  layout.row = 5;
  layout.lines = double_frame({" Init. Value "});
  layout.save_width = 15;
  layout.save_height = 7;
  layout.source = kPanelTitle;
  OpenBox box(*this, layout, scheme.attr_box);
  confine_pointer(61, 6, 73, 6, 61, 6);
  show_hint(62, 6, 11, "Are You Sure ? (L_Btn/Yes)", nullptr);
  bell();
  bool reset = wait_click();
  if (reset) document::reset_actions(document);
  confine_pointer(0, 0, 79, 24, 57, 4);
  box.close();
  return reset;
}

ActionChoice Editor::choose_action(int x, int y, ActionForm form, Display mode) {
  ActionChoice result;
  if (editor_state.left_state != BUTTON_RELEASED) return result;
  // A Follow Action is always chosen for an option.
  if (form == ActionForm::follow) mode = Display::option;

  ChoiceBox choice;
  auto choose = [&](document::ActionRef ref) {
    result = {true, ref};
    return After::close;
  };
  // The lists stand under the boxes of the menu editing view: they are drawn again for
  // the selection and the view's cells put back afterwards.
  const bool covered = mode == Display::option;
  std::vector<std::string> lines;
  if (form != ActionForm::motion && document.menu_count() > 0) {
    lines.push_back("   MENU    ");
    choice.items.push_back({"Select Menu Action", [&] {
                              if (!select_in_list(true, covered)) return After::close;
                              return choose(selected_menu);
                            }});
  }
  lines.push_back("   MACRO   ");
  choice.items.push_back({"Select Macro Action", [&] {
                            if (!select_in_list(false, covered)) return After::close;
                            return choose(selected_macro);
                          }});
  lines.push_back("-  EMPTY  -");
  choice.items.push_back(
      {"Release Mouse Action Definition", [&] { return choose(document::ActionRef()); }});
  if (mode == Display::option && form != ActionForm::follow) {
    lines.push_back("-NO CHANGE-");
    choice.items.push_back({"Not Change Original Mouse Action",
                            [&] { return choose(document::ActionRef::no_change()); }});
  }

  if (form == ActionForm::follow) {
    choice.box.source = {x - 20, y + 1, 14};
    if (y + 5 >= 23) y = 18;
    if (x > 66) x = 66;
  } else {
    choice.box.source = {kValueCol, y, 10};
  }
  choice.box.col = x;
  choice.box.row = y + 1;
  choice.box.lines = double_frame(lines);
  choice.box.save_width = 13;
  choice.box.save_height = 6;
  choice.attr = scheme.attr_box;
  choice.item_left = x + 1;
  choice.item_right = x + 11;
  choice.highlight_col = x + 2;
  choice.highlight_width = 9;
  if (mode == Display::main) {
    choice.pointer_back = {int16_t(kValueCol), int16_t(y)};
  } else {
    choice.range_back = {50, 5, 78, 21};
    choice.pointer_back = {51, int16_t(y)};
  }
  run_choice_box(*this, choice);
  return result;
}

// Hands the pointer to the menu list (or the macro list) in selection mode, until a left
// click on an entry (true) or a right click.
bool Editor::select_in_list(bool menus, bool covered) {
  const int top = menus ? 4 : 14;
  confine_pointer(1, top, 45, top + 7, 2, top + 2);
  std::vector<uint8_t> saved;
  if (covered) {
    saved.resize(2 * 48 * 10);
    screen.save_rect(0, top - 1, 48, 10, saved.data());
    if (menus) {
      draw_menu_panel();
    } else {
      draw_macro_panel();
    }
  }
  pointer_on();
  const EditorState& s = editor_state;
  bool chosen = false;
  for (;;) {
    poll_pointer();
    if (s.right_state == BUTTON_RELEASED) break;
    if (menus) {
      menu_list_handler(ListMode::selection);
    } else {
      macro_panel_click(true);
    }
    if (s.left_state == BUTTON_RELEASED && selection_valid) {
      chosen = true;
      break;
    }
  }
  pointer_off();
  show_hint_nothing();
  if (covered) screen.restore_rect(0, top - 1, 48, 10, saved.data());
  return chosen;
}

}  // namespace menuedit
