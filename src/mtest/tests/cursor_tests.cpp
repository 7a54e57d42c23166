#include <algorithm>
#include <cstdio>

#include "mtest/tests/tests.h"

namespace mtest {

namespace {

// The pointer that Reset leaves: a bright white full block replacing the cell.
constexpr uint16_t kBlockScreenMask = 0x0000, kBlockCursorMask = 0x0FDB;

const char* state_word(uint8_t state) {
  return state == 1 ? " Press " : "Release";
}

// Count texts by kind (presses, releases) and button index (left, right, middle).
constexpr const char* kCountTexts[2][3] = {
    {"Left Button has pressed %d times", "Right Button has pressed %d times",
     "Middle Button has pressed %d times"},
    {"Left Button has released %d times", "Right Button has released %d times",
     "Middle Button has released %d times"}};

void show_buttons_and_position(TestProgram& p) {
  const uint8_t a = p.attr().box;
  std::snprintf(p.text_buf, sizeof p.text_buf, "X  %3d  Y  %3d", int16_t(p.m3), int16_t(p.m4));
  p.screen.put_text(40, 19, p.text_buf, 1, a);
  p.screen.put_text(10, 20, "Left ", 1, a);
  p.screen.put_text(23, 20, state_word(p.left_state), 1, a);
  int row = 21;
  if (p.driver_mode == 3) {
    p.screen.put_text(9, row, "Middle", 1, a);
    p.screen.put_text(23, row, state_word(p.middle_state), 1, a);
    ++row;
  }
  p.screen.put_text(9, row, "Right ", 1, a);
  p.screen.put_text(23, row, state_word(p.right_state), 1, a);
}

void show_button_count(TestProgram& p) {
  const uint8_t a = p.attr().box;
  const auto& v = p.test_values;
  std::snprintf(p.text_buf, sizeof p.text_buf, kCountTexts[v.releases][v.button_index],
                int(v.button_count));
  p.screen.put_text(2, 20, p.text_buf, 1, a);
  p.screen.put_text(2, 21, "since last same call.", 1, a);
  std::snprintf(p.text_buf, sizeof p.text_buf,
                v.releases ? "LAST release at X : %3d Y : %3d" : "LAST pressed at X : %3d Y : %3d",
                p.pointer_x, p.pointer_y);
  p.screen.put_text(2, 22, p.text_buf, 1, a);
}

}  // namespace

void show_cursor_message(TestProgram& p, int n) {
  const uint8_t a = p.attr().box;
  switch (n) {
    case 4:
      show_buttons_and_position(p);
      break;
    case 5:
      p.screen.put_text(43, 18, "POSITION", 1, a);
      break;
    case 6:
      p.screen.put_text(8, 20, "Press BUTTON to select.", 1, a);
      break;
    case 7:
      show_button_count(p);
      break;
    case 8:
      put_texts(p, {{9, 20, "Set Cursor Position"}, {8, 22, "X =          Y ="}}, a);
      break;
    default:
      break;
  }
}

void test_reset(TestProgram& p) {
  wait_left_release(p);
  p.pointer_off();
  const uint16_t x = p.m3, y = p.m4;  // where the last poll saw the pointer
  p.show_test_message(1);
  p.mouse_reset();
  driver_call(p, 10, 0, kBlockScreenMask, kBlockCursorMask);
  driver_call(p, 4, p.m2, x, y);
  p.pointer_on();
  p.reset_ranges();
}

void test_enable_cursor(TestProgram& p) {
  wait_left_release(p);
  p.enable_cursor_action();
}

void test_disable_cursor(TestProgram& p) {
  wait_left_release(p);
  p.pointer_off();
  p.show_test_message(3);
  --p.show_count;
  p.cursor_hidden = 1;
}

void test_read_buttons(TestProgram& p) {
  poll_until_left_released(p);
  p.screen.put_text(43, 18, "POSITION", 1, p.is_colour ? 0xCF : 0x87);
  p.screen.put_text(1, 23, "Press ANY key to quit this test.   ", 1, p.attr().box);
  while (!p.services.key_pressed()) {
    p.poll_mouse();
    p.show_test_message(4);
  }
  p.show_test_message(5);
  read_whole_key(p);
  p.show_idle_prompt();
}

void test_set_position(TestProgram& p) {
  wait_left_release(p);
  p.pointer_off();
  blank_bottom_line(p, 35);
  p.show_test_message(8);
  // Only the upper bound is applied: the driver gets a low or negative value as typed.
  int16_t x = std::min(p.read_number(12, 22, 6), p.x_max);
  int16_t y = std::min(p.read_number(25, 22, 6), p.y_max);
  driver_call(p, 4, p.m2, uint16_t(x), uint16_t(y));
  p.pointer_on();
  p.poll_mouse();
  p.show_idle_prompt();
}

void test_button_counts(TestProgram& p, bool releases) {
  wait_left_release(p);
  blank_bottom_line(p, 35);
  p.show_test_message(6);
  p.m2 = 0;
  do p.mouse_status();
  while (p.m2 == 0);
  const uint8_t chosen = uint8_t(p.m2);
  while (p.m2 != 0) p.poll_mouse();
  // Several buttons at once: the highest of them (right over left, middle over both).
  const int index = std::min(chosen >> 1, 2);
  driver_call(p, releases ? 6 : 5, uint16_t(index), p.m3, p.m4);
  p.test_values.button_index = index;
  p.test_values.button_count = p.m2;
  p.test_values.releases = releases;
  p.pointer_x = int16_t(p.m3);
  p.pointer_y = int16_t(p.m4);
  p.show_test_message(7);
  wait_any_button(p);
}

}  // namespace mtest
