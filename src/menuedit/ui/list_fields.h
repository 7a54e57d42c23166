#pragma once
#include <functional>
#include <string>

#include "menuedit/ui/editor.h"

namespace menuedit {

// The twelve entry fields of a list panel, in four columns of three from `first_row`, the
// list running down each column: the titles from index `scroll` on, then blank fields.
template <class Record>
void show_list_fields(Editor& editor, const document::RecordList<Record>& list, int scroll,
                      int first_row) {
  editor.pointer_off();
  const Record* record = list.head();
  for (int i = 0; i < scroll && record != list.blank(); ++i) record = record->next;
  for (int i = 0; i < 12; ++i) {
    bool entry = record != list.blank();
    editor.show_name_field(2 + 11 * (i / 3), first_row + 2 * (i % 3),
                           entry ? FieldText::of(record->title) : FieldText{}, 10, 0);
    if (entry) record = record->next;
  }
  editor.pointer_on();
}

// The texts and places of one list panel.
struct ListPanel {
  int top_row;  // the top edge with the arrows and the title; entries two rows below
  const char* scroll_left;
  const char* scroll_right;
  const char* boundary;
  const char* add;
  const char* edit;    // the hint of an entry in editing mode
  const char* select;  // in selection mode
};

// What a left click in editing mode does: on the title, or on an entry (given its field's
// column and row; none while the list has no editing view).
struct ListActions {
  std::function<void()> redraw;
  std::function<void()> add;
  std::function<void(int col, int row)> open;
};

// One poll with the pointer over a list panel: the arrows scroll by a column of three
// (the left one brings later entries into view), the title adds, an entry opens. Returns
// the entry under the pointer, or none; `selection_valid` tells the same.
template <class Record>
Record* list_panel_step(Editor& e, const ListPanel& panel, const document::RecordList<Record>& list,
                        int16_t& scroll, ListMode mode, const ListActions& actions) {
  const EditorState& s = e.editor_state;
  const int col = s.pointer_col, row = s.pointer_row;
  const bool click = s.left_state == BUTTON_RELEASED;
  e.selection_valid = false;
  if (row == panel.top_row) {
    const bool left = col >= 2 && col <= 4, right = col >= 42 && col <= 44;
    if (left || right) {
      e.show_message(left ? panel.scroll_left : panel.scroll_right, Area::message);
      if (!click) return nullptr;
      if (left ? scroll < list.count() - 3 : scroll > 0) {
        scroll = int16_t(scroll + (left ? 3 : -3));
        actions.redraw();
      } else {
        e.show_message(panel.boundary, Area::message);
        e.beep_pause();
        e.show_message(nullptr, Area::message);
      }
    } else if (col >= 16 && col <= 30 && mode == ListMode::editing) {
      e.show_hint(17, row, 13, panel.add, nullptr);
      if (click) {
        e.editor_state.saved_pointer = {s.pointer_col, s.pointer_row};
        actions.add();
      }
    } else {
      e.show_hint_nothing();
    }
    return nullptr;
  }
  const int first_row = panel.top_row + 2;
  const int slot = (col - 1) / 11;
  const int index = scroll + 3 * slot + (row - first_row) / 2;
  const bool entry_row = row >= first_row && row <= first_row + 4 && (row - first_row) % 2 == 0;
  if (!entry_row || col == 11 * slot + 1 || index >= list.count()) {
    e.show_hint_nothing();
    return nullptr;
  }
  Record* record = list.head();
  for (int i = 0; i < index; ++i) record = record->next;
  e.selection_valid = true;
  e.show_hint(11 * slot + 2, row, 10, mode == ListMode::editing ? panel.edit : panel.select,
              record->title.c_str());
  if (click && mode == ListMode::editing && actions.open) {
    e.editor_state.saved_pointer = {s.pointer_col, s.pointer_row};
    actions.open(11 * slot + 2, row);
  }
  return record;
}

// Empties the blank record's title, after saying so, when an entry has that title already
// (the entry being renamed included).
template <class Record>
void refuse_duplicate_title(Editor& e, const document::RecordList<Record>& list,
                            const char* message) {
  std::string& title = list.blank()->title;
  if (title.empty()) return;
  for (const Record& record : list) {
    if (record.title != title) continue;
    e.show_message(message, Area::message);
    e.beep_pause();
    e.show_message(nullptr, Area::message);
    title.clear();
    return;
  }
}

}  // namespace menuedit
