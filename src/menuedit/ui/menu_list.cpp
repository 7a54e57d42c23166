#include "menuedit/ui/editor.h"
#include "menuedit/ui/list_fields.h"

namespace menuedit {

void Editor::redraw_menu_list() {
  show_list_fields(*this, document.menus, document.menu_scroll, 6);
}

// Scrolling, adding and opening menus belong to the menu list editor; without it the
// region only clears the highlight and the status line.
void Editor::menu_list_handler(ListMode /*mode*/) {
  show_hint_nothing();
}

}  // namespace menuedit
