#include "menuedit/ui/editor.h"
#include "menuedit/ui/list_fields.h"

namespace menuedit {

void Editor::draw_macro_list() {
  show_list_fields(*this, document.macros, document.macro_scroll, 16);
}

// Scrolling, adding and editing macros belong to the macro list editor; without it the
// region only clears the highlight and the status line.
void Editor::macro_panel_click(bool /*selection*/) {
  show_hint_nothing();
}

}  // namespace menuedit
