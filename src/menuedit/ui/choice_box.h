#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "menuedit/ui/editor.h"

namespace menuedit {

// A rectangle of text cells, bounds inclusive.
struct CellRect {
  int left = 0, top = 0, right = 79, bottom = 24;
};

// The cells a box covers while it is open and what it draws there.
struct BoxLayout {
  int col = 0, row = 0;                 // where the first line starts
  std::vector<std::string> lines;       // code page 437, one per row
  int save_width = 0, save_height = 0;  // the cells saved from (col, row)
  // The thing that opened the box, inverted while it is open.
  CellRun source;
  // Off when the box opens from another box that has already hidden the pointer.
  bool hides_pointer = true;
};

// A modal box: open hides the pointer, marks the source, saves the cells beneath and draws
// the lines; close undoes it all. Whoever opened it gives the pointer back its range.
class OpenBox {
 public:
  OpenBox(Editor& editor, BoxLayout layout, uint8_t attr);
  void close();

 private:
  Editor& editor_;
  BoxLayout layout_;
  std::vector<uint8_t> saved_;
};

// What a left click on an item leads to.
enum class After { stay, confine_again, close };

struct ChoiceItem {
  const char* hint;
  std::function<After()> act;
  // The item's cells stay inverted while it acts (it opens a flow of its own).
  bool marked_while_acting = false;
  // What the detail area shows on its row, when it is not the box's record title.
  std::function<std::string()> detail = nullptr;
  // The cells lit on its row; the box's highlight width when 0.
  int highlight_width = 0;
};

// A framed column of items, one per row below the top edge, chosen with the left button
// and left with the right one.
struct ChoiceBox {
  BoxLayout box;
  uint8_t attr = 0;
  int item_left = 0, item_right = 0;  // the columns the pointer may take
  int highlight_col = 0, highlight_width = 0;
  std::vector<ChoiceItem> items;
  std::string_view detail;  // the title of the record the box works on, or none
  // Draws what the box shows besides its lines, once they stand.
  std::function<void()> fill;
  // Where the pointer goes when the box closes.
  CellRect range_back;
  Cell pointer_back;
};

// Runs the box until a right click (false) or an item that closes it (true).
bool run_choice_box(Editor& editor, const ChoiceBox& choice);

// "╔═══╗", "║ text ║", "╚═══╝": a double frame around items of one width.
std::vector<std::string> double_frame(const std::vector<std::string>& items);

}  // namespace menuedit
