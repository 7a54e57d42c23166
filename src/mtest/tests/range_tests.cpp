#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/text.h"
#include "mtest/tests/tests.h"

namespace mtest {

namespace {

// The conditional-off area in pixels: left, top, right, bottom. In cells it is columns 16-59
// and rows 8-17, the box the test draws.
constexpr uint16_t kOffArea[4] = {128, 64, 472, 136};
constexpr int kOffBoxCol = 16, kOffBoxRow = 8;

const std::string* off_box_rows() {
  static const std::string rows[] = {
      kit::cp437("╔══════════════════════════════════════════╗"),
      kit::cp437("║           Condition  Off  Area           ║"),
      kit::cp437("╠══════════════════════════════════════════╣"),
      kit::cp437("║                                          ║"),
      kit::cp437("║    1.  Set Cursor as Default Location    ║"),
      kit::cp437("║        ( 0 , 0 )                         ║"),
      kit::cp437("║                                          ║"),
      kit::cp437("║    2.  Exit.                             ║"),
      kit::cp437("║                                          ║"),
      kit::cp437("╚══════════════════════════════════════════╝"),
  };
  return rows;
}
constexpr int kOffBoxRows = 10;

// The character table of Text Cursor: code 16 x i + k at column 5 x k + 2, row i + 3.
constexpr int kTableTop = 3, kTableRows = 16;
constexpr int table_col(int k) {
  return 5 * k + 2;
}

void show_character_table(TestProgram& p) {
  const uint8_t a = p.attr().title;
  put_texts(p,
            {{20, 1, ">>>   Define Text Mode Cursor Style   <<<"},
             {25, 21, "Press Right button to quit."},
             {25, 23, "Press Left Button to Select."}},
            a);
  for (int i = 0; i < kTableRows; ++i) {
    for (int k = 0; k < 16; ++k) {
      p.screen.set_cursor_pos(table_col(k), kTableTop + i);
      p.screen.put_char_attr(16 * i + k, a);
    }
  }
  p.screen.hide_text_cursor();
  p.pointer_on();
}

void show_off_area(TestProgram& p) {
  put_texts(p,
            {{2, 20, "Condition Off Area :"},
             {2, 21, "Left  Bound = 128 Right Bound = 472"},
             {2, 22, "Upper Bound =  64 Lower Bound = 136"},
             {2, 23, "Please try to OFF the cursor now.  "}},
            p.attr().box);
  const std::string* rows = off_box_rows();
  for (int i = 0; i < kOffBoxRows; ++i)
    p.screen.put_text(kOffBoxCol, kOffBoxRow + i, rows[i].c_str(), 1, p.attr().title);
}

void set_off_area(TestProgram& p) {
  uint16_t bounds[4] = {kOffArea[0], kOffArea[1], kOffArea[2], kOffArea[3]};
  p.m1 = 16;
  p.services.mouse_call(&p.m1, &p.m2, &p.m3, bounds);
}

bool outside_off_area(int x, int y) {
  return x < kOffArea[0] || x > kOffArea[2] || y < kOffArea[1] || y > kOffArea[3];
}

}  // namespace

void show_range_message(TestProgram& p, int n) {
  const uint8_t a = p.attr().box;
  const bool y = p.test_values.range_is_y;
  switch (n) {
    case 9:
      put_texts(
          p,
          {{2, 20,
            y ? "Define Y Range of Cursor Location :" : "Define X Range of Cursor Location. "},
           {4, 21, "Minimum =        Maximum ="},
           {2, 23,
            y ? "Scope : 0 (min)  - 199 (max)       " : "Scope : 0 (min)  - 639 (max)       "}},
          a);
      break;
    case 10:
      p.screen.put_text(1, 20, "The distance of the MOUSE since LAST", 1, a);
      std::snprintf(p.text_buf, sizeof p.text_buf, "SAME call is  X : %5d  Y : %5d", int16_t(p.m3),
                    int16_t(p.m4));
      p.screen.put_text(1, 21, p.text_buf, 1, a);
      p.screen.put_text(1, 22, "( Negative shows left/up movement )", 1, a);
      break;
    case 11:
      put_texts(p,
                {{2, 20, "Set mouse motion/pixel ratio.   "},
                 {2, 21, "( default value X = 8, Y = 16 )"},
                 {2, 22, "New Ratio :  X =        Y ="},
                 {2, 23, "1 mouse motion = 1/Resolution     "}},
                a);
      break;
    case 12:
      show_off_area(p);
      break;
    case 15:
      show_character_table(p);
      break;
    default:
      break;
  }
}

void test_range(TestProgram& p, Axis axis) {
  const bool y = axis == Axis::y;
  const int16_t limit = y ? 199 : 639;
  wait_left_release(p);
  p.pointer_off();
  blank_bottom_line(p, 30);
  p.test_values.range_is_y = y;
  p.show_test_message(9);
  const int16_t minimum = std::min(p.read_number(14, 21, 6), limit);

  // The maximum is read directly (up to 3 characters), so that an empty entry can be told.
  p.screen.show_text_cursor();
  p.screen.set_cursor_pos(31, 21);
  char buffer[8] = {4};
  const char* text = p.services.read_line(buffer);
  p.screen.put_text(31, 21, text, 1, p.attr().box);
  p.screen.hide_text_cursor();

  const bool empty = text[0] == '\0';
  if (!(empty && minimum == 0)) {
    int16_t maximum = empty ? limit : number_value(text);
    if (maximum < minimum || maximum > limit) maximum = limit;
    (y ? p.y_min : p.x_min) = minimum;
    (y ? p.y_max : p.x_max) = maximum;
    p.apply_ranges();
    p.range_set = 1;
    p.screen.fill_attr(45, 21, 5, p.is_colour ? 0x4F : 0x77);
    p.screen.put_text(2, 23, "Press right button to reset range.", 1, p.is_colour ? 0x9F : 0x07);
  }
  p.show_idle_prompt();
  p.pointer_on();
}

void test_text_cursor(TestProgram& p) {
  poll_until_left_released(p);
  p.screen.save_rect(0, 0, 80, 25, p.screen_save.data());
  p.screen.set_text_mode();
  p.show_test_message(15);
  for (;;) {
    p.mouse_status();
    if (p.m2 == 2) break;  // the right button alone: no change
    if (p.m2 != 1) continue;
    const int col = int16_t(p.m3) / 8, row = int16_t(p.m4) / 8;
    // Only a press on a glyph of the table chooses.
    if ((col + 3) % 5 != 0) continue;
    if (row < kTableTop || row >= kTableTop + kTableRows) continue;
    const int code = 16 * (row - kTableTop) + col / 5;
    const uint16_t attribute = p.is_colour ? 0x1F00 : 0x0F00;
    driver_call(p, 10, 0, 0, uint16_t(attribute + code));
    break;
  }
  p.screen.restore_rect(0, 0, 80, 25, p.screen_save.data());
  poll_until_left_released(p);
  p.pointer_on();
}

void test_motion(TestProgram& p) {
  wait_left_release(p);
  driver_call(p, 11, p.m2, p.m3, p.m4);
  p.show_test_message(10);
  wait_any_button(p);
}

void test_resolution(TestProgram& p) {
  poll_until_left_released(p);
  p.screen.put_text(1, 21, "( Negative shows left/up movement )", 1, p.attr().box);
  p.screen.put_text(2, 22, "Press right button to reset count", 1, p.is_colour ? 0x12 : 0x07);
  p.screen.put_text(2, 23, "Press left button to quit the test", 1, p.is_colour ? 0x14 : 0x07);
  p.mouse_status();
  int16_t count_x = int16_t(p.m3), count_y = int16_t(p.m4);
  // The presses counted so far neither end the test (left) nor restart the count (right).
  driver_call(p, 5, 0, p.m3, p.m4);
  driver_call(p, 5, 1, p.m3, p.m4);
  for (;;) {
    driver_call(p, 11, p.m2, p.m3, p.m4);
    count_x = int16_t(count_x + int16_t(p.m3));
    count_y = int16_t(count_y + int16_t(p.m4));
    std::snprintf(p.text_buf, sizeof p.text_buf, "The count is  X : %5d  Y : %5d", count_x,
                  count_y);
    p.screen.put_text(1, 20, p.text_buf, 1, p.attr().box);
    auto too_far = [](int16_t c) { return c < -9999 || c == INT16_MAX; };
    if (too_far(count_x) || too_far(count_y)) {
      p.screen.put_text(1, 20, " ", 35, p.attr().box);
      count_x = count_y = 0;
    }
    p.poll_mouse();
    driver_call(p, 5, 1, p.m3, p.m4);
    if (p.m2 > 0) {
      count_x = count_y = 0;
      driver_call(p, 4, p.m2, 0, 0);
    }
    driver_call(p, 5, 0, p.m3, p.m4);
    if (p.m2 > 0) break;
  }
  poll_until_left_released(p);
  p.show_idle_prompt();
}

void test_ratio(TestProgram& p) {
  wait_left_release(p);
  p.pointer_off();
  blank_bottom_line(p, 35);
  p.screen.put_text(2, 20, "Last Ratio Set : (0 for default)", 1, p.attr().box);
  std::snprintf(p.text_buf, sizeof p.text_buf, "X = %3d  Y = %3d", p.ratio_x, p.ratio_y);
  p.screen.put_text(5, 21, p.text_buf, 1, p.attr().box);
  p.screen.put_text(5, 23, "Please Wait .....", 1, p.is_colour ? 0x94 : 0x87);
  p.screen.busy_delay(4);
  p.show_test_message(11);
  int16_t x = p.read_number(19, 22, 6);
  if (x == 0) x = 8;
  int16_t y = p.read_number(30, 22, 6);
  if (y == 0) y = 16;
  p.ratio_x = x;
  p.ratio_y = y;
  driver_call(p, 15, p.m2, uint16_t(x), uint16_t(y));
  p.pointer_on();
  p.poll_mouse();
  wait_any_button(p);
}

void test_conditional_off(TestProgram& p) {
  // The test does not wait for the release of the press that chose it.
  if (p.left_state == 1) {
    p.lamp_off(0);
    p.left_state = 2;
  }
  p.screen.save_rect(0, 0, 80, 25, p.screen_save.data());
  p.pointer_off();
  p.show_test_message(12);
  set_off_area(p);
  for (;;) {
    while (!p.services.key_pressed()) {
      set_off_area(p);
      p.poll_mouse();
      if (outside_off_area(p.pointer_x, p.pointer_y)) p.pointer_on();
    }
    const int key = read_whole_key(p);
    if (key == '1') {
      driver_call(p, 4, p.m2, 0, 0);
      p.pointer_on();
      set_off_area(p);
    } else if (key == '2') {
      p.screen.restore_rect(0, 0, 80, 25, p.screen_save.data());
      p.pointer_on();
      return;
    }
  }
}

}  // namespace mtest
