#include "mtest/tests/tests.h"

namespace mtest {

void wait_left_release(TestProgram& p) {
  while (p.left_state == 1) p.poll_mouse();
}

void poll_until_left_released(TestProgram& p) {
  do p.poll_mouse();
  while (p.left_state == 1);
}

void driver_call(TestProgram& p, uint16_t function, uint16_t bx, uint16_t cx, uint16_t dx) {
  p.m1 = function;
  p.m2 = bx;
  p.m3 = cx;
  p.m4 = dx;
  p.services.mouse_call(&p.m1, &p.m2, &p.m3, &p.m4);
}

void blank_bottom_line(TestProgram& p, int count) {
  p.screen.put_text(2, 23, " ", count, p.attr().box);
}

void wait_any_button(TestProgram& p) {
  p.screen.put_text(2, 23, "Press any button to continue.      ", 1, p.is_colour ? 0x9F : 0x07);
  p.wait_click(7);
}

int read_whole_key(TestProgram& p) {
  int ch = p.services.get_key();
  // An extended key comes as 0 and then its scan code; both halves belong to the one key.
  if (ch == 0) p.services.get_key();
  return ch;
}

void put_texts(TestProgram& p, std::initializer_list<PlacedText> texts, uint8_t attr) {
  for (const PlacedText& t : texts) p.screen.put_text(t.col, t.row, t.text, 1, attr);
}

}  // namespace mtest
