#pragma once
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

}  // namespace menuedit
