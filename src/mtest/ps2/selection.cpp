/*
 * Draws the numbered menus of the PS/2 screens and waits for a choice by digit key or mouse. Both
 * loops work alike: the texts are drawn, the area is saved, and on each pass the pointer's cell
 * gives an item whose bar is coloured; moving to another item first puts the saved area back. A
 * left press takes the item last under the pointer, and the button's release is awaited so that
 * the next screen doesn't take the same press.
 */
#include "mtest/ps2/selection.h"

#include <cstdio>
#include <cstdlib>

namespace mtest {

// The four ChoiceLists start at entries 0, 7, 11 and 19, so the order matters. Each text is padded
// to its list's column width, which lets the bar cover it exactly.
const std::array<const char*, 27> kChoiceTexts = {
    " 1)  10 rps/s ",          " 2)  20 rps/s ",          " 3)  40 rps/s ",
    " 4)  60 rps/s ",          " 5)  80 rps/s ",          " 6) 100 rps/s ",
    " 7) 200 rps/s ",          " 1)  1 count/mm  ",       " 2)  2 counts/mm ",
    " 3)  4 counts/mm ",       " 4)  8 counts/mm ",       " 1)  1 byte  ",
    " 2)  2 bytes ",           " 3)  3 bytes ",           " 4)  4 bytes ",
    " 5)  5 bytes ",           " 6)  6 bytes ",           " 7)  7 bytes ",
    " 8)  8 bytes ",           " 1)  Resend            ", " 2)  Set Default       ",
    " 3)  Set Remote Mode   ", " 4)  Set Wrap Mode     ", " 5)  Set Stream Mode   ",
    " 6)  Reset Wrap Mode   ", " 7)  Read Data         ", " 8)  EXIT to PS/2 Attr.",
};

namespace {

// The last entry wipes a digit echoed on an earlier visit.
constexpr PlacedText kMenuTexts[] = {
    {1, 1, "*** Make a following choice"},
    {1, 2, "    1) Enable / Disable   2) Reset Device"},
    {1, 3, "    3) Set Report Rate    4) Set Resolution"},
    {1, 4, "    5) Read Device Type   6) Init. & Set Data Package"},
    {1, 5, "    7) Switch Scaling     8) Mouse Commands"},
    {1, 6, "    9) EXIT"},
    {28, 1, " ==> "},
    {33, 1, " "},
};

// The item area the bars are drawn in, saved before any bar and put back to remove them.
constexpr int kMenuLeft = 4, kMenuTop = 2, kMenuWidth = 52, kMenuHeight = 6;
constexpr int kListLeft = 3, kListTop = 8, kListWidth = 53;
using HighlightBuffer = std::array<uint8_t, 2 * kMenuWidth * kMenuHeight>;

// 0 means no item. The highest item can't pass 9, as one key is one digit.
int digit_of(int key, int highest) {
  return key >= '1' && key <= '0' + highest ? key - '0' : 0;
}

}  // namespace

void blank(TestProgram& p, int col, int row, int count, uint8_t attribute) {
  p.screen.put_text(col, row, " ", count, attribute);
}

int abs_remainder(int a, int b) {
  return std::abs(a - (a / b) * b);
}

void mouse_window(TestProgram& p, int top, int bottom, int left, int right) {
  // The mouse driver counts 8 units to a text cell, so column 56 becomes 448.
  driver_call(p, 7, p.m2, uint16_t(left * 8), uint16_t(right * 8));
  driver_call(p, 8, p.m2, uint16_t(top * 8), uint16_t(bottom * 8));
}

void put_prompt(TestProgram& p, const char* text, uint8_t attribute) {
  std::snprintf(p.text_buf, sizeof p.text_buf, "%-29s", text);
  p.screen.put_text(1, 23, p.text_buf, 1, attribute);
}

int read_key_echoed(TestProgram& p) {
  int ch = p.services.get_key_echo();
  if (ch == 0) p.services.get_key();  // the scan code of an extended key, no digit
  return ch;
}

int attribute_menu(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed) {
  put_prompt(p, mouse_allowed ? "LEFT Button or KEY to select." : "Press KEY to select.",
             attribute);
  for (const PlacedText& line : kMenuTexts)
    p.screen.put_text(line.col, line.row, line.text, 1, attribute);
  mouse_window(p, kMenuTop, 6, kMenuLeft, 56);
  p.poll_mouse();
  // Starts the pointer on the item last pointed at, even on an earlier visit: x is 32 for the left
  // column and 208 for the right.
  driver_call(p, 4, p.m2, uint16_t(8 * (p.menu_last_group == 1 ? 4 : 26)),
              uint16_t(8 * p.menu_last_row));
  HighlightBuffer saved;
  p.screen.save_rect(kMenuLeft, kMenuTop, kMenuWidth, kMenuHeight, saved.data());
  p.screen.set_cursor_pos(33, 1);

  int result = 0;
  // A press counts once the pointer has been over an item.
  while (p.left_state != 1 || result == 0) {
    if (p.services.key_pressed()) {
      if (int item = digit_of(read_key_echoed(p), 9)) {
        result = item;
        break;
      }
    }
    // Without the mouse the result stays 0, so only a digit ends the loop.
    if (!mouse_allowed) continue;
    p.poll_mouse();
    int col = p.pointer_x / 8, row = p.pointer_y / 8;
    int group = col < 25 ? 1 : 2;
    if (group == 2 && row == 6) row = 5;  // the ninth item stands alone on row 6
    // The old bar goes before the new one is drawn, so that a pass never ends without a bar.
    if (group != p.menu_last_group || row != p.menu_last_row) {
      p.screen.restore_rect(kMenuLeft, kMenuTop, kMenuWidth, kMenuHeight, saved.data());
      p.menu_last_group = uint8_t(group);
      p.menu_last_row = uint8_t(row);
    }
    if (group == 1)
      p.screen.fill_attr(4, row, 22, highlight);
    else
      p.screen.fill_attr(26, row, 29, highlight);
    // Row 2 gives items 1 and 2; row 6 on the left gives 2 * 6 + 1 - 4 = 9.
    result = 2 * row + group - 4;
  }
  wait_left_release(p);
  return result;
}

int choice_list(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed,
                const ChoiceList& list) {
  const int n = list.count, w = list.width, k = list.per_row;
  const int rows = n / k + (n % k != 0 ? 1 : 0);
  int col = kListLeft, row = kListTop;
  for (int i = 0; i < n; ++i) {
    p.screen.put_text(col, row, kChoiceTexts[size_t(list.first + i)], 1, attribute);
    if (i % k == k - 1) {
      col = kListLeft;
      ++row;
    } else {
      col += w;
    }
  }
  // The prompt takes the slot after the last item: beside item 7 in the rate list, but on a row of
  // its own for the 8 commands, which fill their rows.
  p.screen.put_text(col, row, " ==> ", 1, attribute);
  const int typing_col = col + 5, typing_row = row;
  p.screen.put_text(typing_col, typing_row, " ", 1, attribute);
  p.screen.set_cursor_pos(typing_col, typing_row);
  mouse_window(p, kListTop, rows + 7, kListLeft, k * w + 2);
  HighlightBuffer saved;
  // The tallest list, 4 rows of 53 cells at 2 bytes, needs 424 of the buffer's 624 bytes.
  p.screen.save_rect(kListLeft, kListTop, kListWidth, rows, saved.data());

  // No group is 0, so the first pass with the mouse counts as a move.
  int result = 0, last_group = 0, last_row = 0;
  while (p.left_state != 1 || result == 0) {
    if (p.services.key_pressed()) {
      // The echo of an earlier key may have moved the cursor on.
      p.screen.set_cursor_pos(typing_col, typing_row);
      if (int item = digit_of(read_key_echoed(p), n)) {
        result = item;
        break;
      }
    }
    if (!mouse_allowed) continue;
    p.poll_mouse();
    int pointer_col = p.pointer_x / 8, pointer_row = p.pointer_y / 8;
    int group = pointer_col <= w + 2 ? 1 : pointer_col <= 2 * w + 2 ? 2 : 3;
    if (pointer_row >= rows + 7 && group >= 2) {
      // Over an empty slot of a short last row: the item above.
      int r = abs_remainder(n, k);
      // With 7 items in threes, groups 2 and 3 of the last row go up to items 5 and 6; with 8,
      // only group 3 does.
      if (r == 1 || (r == 2 && group != 2)) --pointer_row;
    }
    if (group != last_group || pointer_row != last_row) {
      p.screen.restore_rect(kListLeft, kListTop, kListWidth, rows, saved.data());
      last_group = group;
      last_row = pointer_row;
    }
    p.screen.fill_attr((group - 1) * w + 3, pointer_row, w, highlight);
    // Row 10, group 1 of the rate list gives 2 * 3 + 1 = 7.
    result = (pointer_row - 8) * k + group;
  }
  wait_left_release(p);
  return result;
}

}  // namespace mtest
