#include <cstdio>

#include "menuedit/ui/editor.h"

namespace menuedit {

namespace {
// The screen shows the slots in this order, one every second row from row 6.
constexpr document::Slot kSlotRows[] = {
    document::Lt_Btn,    document::Rt_Btn,    document::Mid_Btn,  document::Up_Active,
    document::Dn_Active, document::Lt_Active, document::Rt_Active};
}  // namespace

void Editor::show_action_values(const document::ActionTable& table, Display display) {
  pointer_off();
  int kind = display == Display::main ? 1 : 2;
  for (size_t i = 0; i < std::size(kSlotRows); ++i)
    show_name_field(67, 6 + 2 * int(i), FieldText::of(table.slot[size_t(kSlotRows[i])]), 10, kind);
  auto sensitivity = [&](int col, int16_t value) {
    char text[8];
    if (display == Display::option && value == 0) {
      std::snprintf(text, sizeof text, " NULL");
    } else {
      std::snprintf(text, sizeof text, "%5d", value);
    }
    show_name_field(col, 20, FieldText::of(text), 5, 0);
  };
  sensitivity(63, table.X_SEN);
  sensitivity(73, table.Y_SEN);
  pointer_on();
}

// Binding the slots and setting the sensitivities belong to the action table editor;
// without it the region only clears the highlight and the status line.
void Editor::action_panel_handler(Display /*mode*/, document::ActionTable& /*table*/) {
  show_hint_nothing();
}

}  // namespace menuedit
