#include "menuedit/ui/choice_box.h"

#include "kit/text.h"

namespace menuedit {

OpenBox::OpenBox(Editor& editor, BoxLayout layout, uint8_t attr)
    : editor_(editor),
      layout_(std::move(layout)),
      saved_(size_t(2 * layout_.save_width * layout_.save_height)) {
  if (layout_.hides_pointer) editor_.pointer_off();
  editor_.show_hint_nothing();
  editor_.screen.invert_attr(layout_.source.col, layout_.source.row, layout_.source.width);
  editor_.screen.save_rect(layout_.col, layout_.row, layout_.save_width, layout_.save_height,
                           saved_.data());
  for (size_t i = 0; i < layout_.lines.size(); ++i)
    editor_.screen.put_text(layout_.col, layout_.row + int(i), layout_.lines[i].c_str(), 1, attr);
}

void OpenBox::close() {
  editor_.show_hint_nothing();
  editor_.screen.restore_rect(layout_.col, layout_.row, layout_.save_width, layout_.save_height,
                              saved_.data());
  editor_.screen.invert_attr(layout_.source.col, layout_.source.row, layout_.source.width);
  if (layout_.hides_pointer) editor_.pointer_on();
}

bool run_choice_box(Editor& editor, const ChoiceBox& choice) {
  OpenBox box(editor, choice.box, choice.attr);
  if (choice.fill) choice.fill();
  const int first_row = choice.box.row + 1;
  const int last_row = first_row + int(choice.items.size()) - 1;
  auto confine = [&] {
    editor.confine_pointer(choice.item_left, first_row, choice.item_right, last_row,
                           choice.item_left, first_row);
  };
  confine();
  std::string detail(choice.detail);
  EditorState& s = editor.editor_state;
  bool chosen = false;
  for (;;) {
    editor.poll_pointer();
    if (s.right_state == BUTTON_RELEASED) break;
    int index = s.pointer_row - first_row;
    if (index < 0 || index >= int(choice.items.size())) continue;
    const ChoiceItem& item = choice.items[size_t(index)];
    CellRun cells{choice.highlight_col, s.pointer_row,
                  item.highlight_width ? item.highlight_width : choice.highlight_width};
    const std::string shown = item.detail ? item.detail() : detail;
    editor.show_hint(cells.col, cells.row, cells.width, item.hint,
                     shown.empty() ? nullptr : shown.c_str());
    if (s.left_state != BUTTON_RELEASED || !item.act) continue;
    if (item.marked_while_acting) {
      editor.show_hint_nothing();
      editor.screen.invert_attr(cells.col, cells.row, cells.width);
    }
    After after = item.act();
    if (after == After::close) {
      chosen = true;
      break;
    }
    if (item.marked_while_acting) editor.screen.invert_attr(cells.col, cells.row, cells.width);
    if (after == After::confine_again) confine();
  }
  const CellRect& back = choice.range_back;
  editor.confine_pointer(back.left, back.top, back.right, back.bottom, choice.pointer_back.col,
                         choice.pointer_back.row);
  box.close();
  return chosen;
}

std::vector<std::string> double_frame(const std::vector<std::string>& items) {
  size_t width = items.empty() ? 0 : items.front().size();
  std::string rule;
  for (size_t i = 0; i < width; ++i) rule += "═";
  std::vector<std::string> lines = {kit::cp437("╔" + rule + "╗")};
  for (const auto& item : items) lines.push_back(kit::cp437("║" + item + "║"));
  lines.push_back(kit::cp437("╚" + rule + "╝"));
  return lines;
}

}  // namespace menuedit
