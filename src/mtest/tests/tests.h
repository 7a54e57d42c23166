#pragma once
#include "mtest/shell.h"

namespace mtest {

// The cursor, button and position tests.
void test_reset(TestProgram& p);
void test_enable_cursor(TestProgram& p);
void test_disable_cursor(TestProgram& p);
void test_read_buttons(TestProgram& p);
void test_set_position(TestProgram& p);
void test_button_counts(TestProgram& p, bool releases);
// Their messages, 4 to 8.
void show_cursor_message(TestProgram& p, int n);

// The range, motion and cursor-style tests.
enum class Axis { x, y };
void test_range(TestProgram& p, Axis axis);
void test_text_cursor(TestProgram& p);
void test_motion(TestProgram& p);
void test_resolution(TestProgram& p);
void test_ratio(TestProgram& p);
void test_conditional_off(TestProgram& p);
// Their messages, 9 to 12 and 15.
void show_range_message(TestProgram& p, int n);

// Helpers the tests share.
// Polls until the left press that chose the cell is over (no poll when it already is).
void wait_left_release(TestProgram& p);
// The same, but with at least one poll.
void poll_until_left_released(TestProgram& p);
// One INT 33h call with the function and BX, CX, DX given; results in m1..m4.
void driver_call(TestProgram& p, uint16_t function, uint16_t bx, uint16_t cx, uint16_t dx);
// Blanks row 23 from column 2 with `count` blanks.
void blank_bottom_line(TestProgram& p, int count);
// "Press any button to continue." and the wait for that click.
void wait_any_button(TestProgram& p);
// Reads a whole key without echo: an extended key's two halves together (0 for it).
int read_whole_key(TestProgram& p);

// A text of a message at its place.
struct PlacedText {
  int col, row;
  const char* text;
};
void put_texts(TestProgram& p, std::initializer_list<PlacedText> texts, uint8_t attr);

}  // namespace mtest
