// STAND-INS until the lists branch lands; removed at the merge.
#include "menuedit/ui/editor.h"

namespace menuedit {

MenuBoxResult Editor::menu_box(int, int) {
  return {};
}
void Editor::measure_menu(document::PopupMenu& menu) {
  menu.width = document::menu_width(menu);
}
void Editor::edit_keystrokes(document::KeySequence&) {}

}  // namespace menuedit
