/*
 * Runs the mouse test from driver check to exit. After start-up and drawing, the main loop polls
 * the mouse, turns the pointer position into a cell, looks up that cell's test number and runs the
 * routine, until a key is pressed or the exit cell clears the running flag. Driver calls pass
 * through m1 to m4, which carry both arguments and answers, so a result must be read before the
 * next call. Button states, ranges and the hidden-cursor flag are shared by the loop and the
 * tests, and poll_mouse also acts on them when the right button is pressed.
 */
#include "mtest/shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/text.h"
#include "mtest/screens.h"

namespace mtest {

// The index is the cell number, and the last entry, 18, stands for no cell hit. Test numbers do
// not follow the screen order: cell 11 leads to test 15 and cell 14 to test 12.
const std::array<int, 19> cell_tests = {0,  1,  2,  3,  4,  5,  6,  7,  8, 10,
                                        11, 15, 16, 19, 12, 13, 14, 99, 20};

namespace {

constexpr uint16_t kMinimumVersion = 0x0241;
constexpr int kTitleCol = 14, kTitleRow = 5, kTitleWidth = 52;

// The driver's pointer: the character under it kept, its colours inverted.
constexpr uint16_t kScreenMask = 0x77FF, kCursorMask = 0x7700;

}  // namespace

// Only references are kept, so the three objects must outlive the program object.
TestProgram::TestProgram(kit::Screen& screen_, kit::Services& services_, Hardware& hardware_)
    : screen(screen_), services(services_), hardware(hardware_) {}

// Only m1 is set here; m2 to m4 go in with whatever the previous call or the caller left in them,
// and come back with the driver's answers.
void TestProgram::driver_call(uint16_t function) {
  m1 = function;
  services.mouse_call(&m1, &m2, &m3, &m4);
}

int TestProgram::run() {
  is_colour = uint8_t(screen.init_screen());
  if (!start_up()) return 0;
  screen.hide_text_cursor();
  draw_main_screen();
  show_idle_prompt();
  saved_drive = uint8_t(services.get_drive());
  pointer_on();
  running = 1;
  show_count = 1;

  while (running == 1) {
    if (services.key_pressed()) break;
    poll_mouse();
    current_cell = uint8_t(hit_cell());
    run_test(cell_tests[current_cell]);
  }
  if (services.key_pressed()) services.get_key();  // so that it does not reach DOS
  screen.set_text_mode();
  services.select_drive(saved_drive);
  return 0;
}

bool TestProgram::start_up() {
  pointer_off();
  screen.set_text_mode();
  show_test_message(0);
  mouse_reset();
  // Function 0 must leave 0xFFFF in m1 and at least the minimum version in m4. This has to be read
  // before function 20 overwrites the registers.
  if (m1 != 0xFFFF || int16_t(m4) < int16_t(kMinimumVersion)) {
    screen.set_cursor_pos(0, 23);
    std::string message =
        std::string("\a\a") + brand_name + " mouse driver not install or version error.\n";
    services.print(message.c_str());
    screen.show_text_cursor();
    return false;
  }
  // Function 20 receives in BX, CX and DX what function 0 left there.
  driver_call(20);
  driver_mode = int16_t(m3);
  // Mode 3 alone brings the middle button: it also selects the three-button picture and the lamp
  // positions.
  has_middle = driver_mode == 3 ? 1 : 0;
  // Function 10 ANDs the screen cell with the first mask and XORs it with the second. A cell of
  // 0x1F41 becomes 0x1741 and then 0x6041: the character 0x41 stays and the colours flip.
  m1 = 10;
  m2 = 0;
  m3 = kScreenMask;
  m4 = kCursorMask;
  services.mouse_call(&m1, &m2, &m3, &m4);
  screen.set_text_mode();
  return true;
}

void TestProgram::show_title() {
  static const std::string rows[4] = {
      kit::cp437("╔══════════════════════════════════════════════════╗"), "",
      kit::cp437("║  (c) 2026  The Norvane authors, free to use.     ║"),
      kit::cp437("╚══════════════════════════════════════════════════╝")};
  char name_line[80];
  // The borders are converted separately to one byte each, so the row comes to 52 columns, the
  // title's width, as long as the name has at most nine characters.
  std::snprintf(name_line, sizeof name_line, "%s  %-9s (R) Mouse Test Program  Version 3.40  %s",
                kit::cp437("║").c_str(), brand_name, kit::cp437("║").c_str());
  screen.hide_text_cursor();
  uint8_t a = attr().title;
  for (int i = 0; i < 4; ++i)
    screen.put_text(kTitleCol, kTitleRow + i, i == 1 ? name_line : rows[i].c_str(), 1, a);
  screen.busy_delay(2);
  for (int i = 0; i < 4; ++i)
    screen.fill_attr(kTitleCol, kTitleRow + i, kTitleWidth, is_colour ? 0x70 : 0x87);
  screen.busy_delay(2);
  for (int i = 0; i < 4; ++i)
    screen.fill_attr(kTitleCol, kTitleRow + i, kTitleWidth, is_colour ? 0x71 : 0x87);
  screen.busy_delay(1);
}

void TestProgram::draw_main_screen() {
  const MainScreenTexts& t = main_screen_texts();
  // The shared texts are const, so the brand rows are filled in on a copy. Each formatted line is
  // 21 characters, the space between the borders that front() and back() keep.
  std::vector<std::string> title = t.title_box;
  char line[40];
  std::snprintf(line, sizeof line, "   %-8s Mouse    ", brand_name);
  title[1] = title[1].front() + std::string(line) + title[1].back();
  std::snprintf(line, sizeof line, "   (R) %-13s ", brand_name_upper);
  title[5] = title[5].front() + std::string(line) + title[5].back();

  const Attributes& a = attr();
  for (size_t i = 0; i < t.grid.size(); ++i)
    screen.put_text(0, int(i), t.grid[i].c_str(), 1, a.grid);
  for (size_t i = 0; i < t.boxes.size(); ++i)
    screen.put_text(0, 18 + int(i), t.boxes[i].c_str(), 1, a.box);
  for (size_t i = 0; i < title.size(); ++i) screen.put_text(57, int(i), title[i].c_str(), 1, a.box);
  // The picture lies inside the title box and the mode label inside the picture, so they must be
  // drawn in this order.
  const auto& mouse = driver_mode == 3 ? t.three_button_mouse : t.two_button_mouse;
  for (size_t i = 0; i < mouse.size(); ++i)
    screen.put_text(59, 11 + int(i), mouse[i].c_str(), 1, a.picture);
  show_ranges();
  switch (driver_mode) {
    case 2:
      screen.put_text(61, 21, "Microsoft  Mode", 1, a.mode_line);
      break;
    case 3:
      screen.put_text(61, 21, " PC Mouse Mode ", 1, a.mode_line);
      break;
    case 4:
      screen.put_text(63, 21, " PS/2 Mode ", 1, a.mode_line);
      break;
    default:
      break;
  }
  pointer_on();
}

// State 1 means held and 2 means released after a press. The lamp is put out only on the change
// from 1, so an idle button causes no screen writes.
void TestProgram::watch_button(uint16_t buttons, uint16_t bit, int lamp_index, uint8_t& state) {
  if (buttons & bit) {
    lamp_on(lamp_index);
    state = 1;
  } else if (state == 1) {
    lamp_off(lamp_index);
    state = 2;
  }
}

void TestProgram::poll_mouse() {
  mouse_status();
  // Copied at once, because the prompt and range calls below reuse m1 to m4.
  uint16_t buttons = m2;
  int16_t x = int16_t(m3), y = int16_t(m4);
  polled_buttons_ = buttons;

  watch_button(buttons, 1, 0, left_state);
  if ((buttons & 1) && cursor_hidden == 1) show_idle_prompt();

  watch_button(buttons, 2, 2, right_state);
  if (buttons & 2) {
    // reset_ranges clears range_set, so holding the button resets only once.
    if (range_set == 1) reset_ranges();
    if (cursor_hidden == 1) {
      cursor_hidden = 0;
      lamp_off(2);
      right_state = 2;
      show_idle_prompt();
      enable_cursor_action();
      screen.busy_delay(4);
      show_idle_prompt();
    }
  }
  if (has_middle == 1) watch_button(buttons, 4, 1, middle_state);

  // The driver counts 8 units to a character cell both ways: x 639 gives column 79 and y 199 gives
  // row 24.
  pointer_col = uint8_t(x / 8);
  pointer_row = uint8_t(y / 8);
  pointer_x = x;
  pointer_y = y;
  std::snprintf(text_buf, sizeof text_buf, "%3d  Y  %3d", x, y);
  screen.put_text(43, 19, text_buf, 1, attr().box);
}

// Column 45 and row 10 give 45 / 19 = 2 and 10 / 3 = 3, hence cell 2 + 3 * 3 = 11. Columns from 57
// and rows from 18 lie outside the grid and end up as 18, as does any position while the left
// button is not held.
int TestProgram::hit_cell() const {
  int column_group = pointer_col / 19;
  if (column_group >= 3) column_group = 18;
  int row_group = pointer_row / 3;
  if (row_group > 6) row_group = 6;
  int cell = column_group + 3 * row_group;
  if (left_state != 1 || cell < 0) return 18;
  return std::min(cell, 18);
}

void TestProgram::run_test(int test) {
  // Numbers 20 and 99 get no highlight: cell 18 would colour part of the message box.
  if (test < 20) highlight_cell(current_cell);
  if (test == 99) {
    request_exit();
  } else if (TestRoutine routine = test_routine(test)) {
    routine(*this);
  }
  if (test < 20) unhighlight_cell(current_cell);
}

void TestProgram::request_exit() {
  screen.set_text_mode();
  running = 0;
}

void TestProgram::cell_attr(int n, uint8_t attribute) {
  for (int row = 3 * (n / 3); row < 3 * (n / 3) + 3; ++row)
    screen.fill_attr(19 * (n % 3), row, 19, attribute);
}

void TestProgram::highlight_cell(int n) {
  cell_attr(n, attr().highlight);
}
void TestProgram::unhighlight_cell(int n) {
  cell_attr(n, attr().grid);
}

// Button 0 is left, 1 middle and 2 right. With three buttons the lamps start at columns 60, 66 and
// 72, between the borders of the picture.
void TestProgram::lamp(int button, uint8_t attribute) {
  int col, width;
  if (driver_mode == 3) {
    col = 60 + 6 * button;
    width = 5;
  } else {
    col = button == 0 ? 60 : 69;
    width = 8;
  }
  for (int row = 12; row <= 15; ++row) screen.fill_attr(col, row, width, attribute);
}

void TestProgram::lamp_on(int button) {
  lamp(button, attr().lamp_lit);
}
void TestProgram::lamp_off(int button) {
  lamp(button, attr().lamp_dark);
}

// The pointer is hidden while the box is rewritten, or the driver would later put back the old
// character it had saved under it.
void TestProgram::show_idle_prompt() {
  pointer_off();
  for (int row = 20; row <= 23; ++row) screen.put_text(1, row, " ", 36, attr().box);
  if (range_set == 1)
    screen.put_text(2, 23, "Press right button to reset range.", 1, attr().prompt_range);
  else
    screen.put_text(2, 23, "Press any key to EXIT.", 1, attr().prompt_exit);
  pointer_on();
}

void TestProgram::show_ranges() {
  std::snprintf(text_buf, sizeof text_buf, "X  %3d to  %3d", std::min(x_min, x_max),
                std::max(x_min, x_max));
  screen.put_text(40, 22, text_buf, 1, attr().box);
  std::snprintf(text_buf, sizeof text_buf, "Y  %3d to  %3d", std::min(y_min, y_max),
                std::max(y_min, y_max));
  screen.put_text(40, 23, text_buf, 1, attr().box);
}

void TestProgram::apply_ranges() {
  m1 = 7;
  m3 = uint16_t(x_min);
  m4 = uint16_t(x_max);
  services.mouse_call(&m1, &m2, &m3, &m4);
  m1 = 8;
  m3 = uint16_t(y_min);
  m4 = uint16_t(y_max);
  services.mouse_call(&m1, &m2, &m3, &m4);
  show_ranges();
}

void TestProgram::reset_ranges() {
  x_min = 0;
  x_max = 639;
  apply_ranges();
  // Puts the word RANGE in the box's heading back to its normal colour.
  screen.fill_attr(45, 21, 5, attr().box);
  y_min = 0;
  y_max = 199;
  apply_ranges();
  // Cleared before the prompt is drawn, since the prompt's text depends on it.
  range_set = 0;
  show_idle_prompt();
}

void TestProgram::enable_cursor_action() {
  // One show call for each count below zero: from -2, two calls bring it to 0.
  while (show_count < 0) {
    pointer_on();
    ++show_count;
  }
  show_test_message(2);
  pointer_on();
  show_idle_prompt();
}

int16_t TestProgram::read_number(int col, int row, int max) {
  screen.show_text_cursor();
  screen.set_cursor_pos(col, row);
  services.flush_keyboard();
  char buffer[260] = {};
  // The first byte tells the line input how many characters it may take.
  buffer[0] = char(uint8_t(max));
  char* text = services.read_line(buffer);
  screen.put_text(col, row, text, 1, attr().box);
  screen.hide_text_cursor();
  return number_value(text);
}

// Text without a leading number gives 0. The remainder always fits 16 bits: 40000 becomes 7232.
int16_t number_value(const char* text) {
  return int16_t(std::strtol(text, nullptr, 10) % 32768);
}

// Waits for a press and then for the release, so that one click is not taken twice. Polling keeps
// the lamps and position current meanwhile.
void TestProgram::wait_click(int mask) {
  do poll_mouse();
  while (!(polled_buttons_ & mask));
  do poll_mouse();
  while (polled_buttons_ & mask);
  show_idle_prompt();
}

void TestProgram::show_test_message(int n) {
  const Attributes& a = attr();
  switch (n) {
    case 0:
      show_title();
      break;
    case 1:
      screen.put_text(8, 21, "MOUSE DRIVER INSTALL", 1, a.status_word);
      screen.busy_delay(3);
      break;
    case 2:
      screen.put_text(12, 21, "SHOW  CURSOR", 1, a.status_word);
      screen.busy_delay(3);
      break;
    case 3:
      // Unlike messages 1 and 2 this one has no delay; it stays until the idle prompt replaces it.
      screen.put_text(12, 21, "HIDE  CURSOR", 1, a.status_word);
      screen.put_text(1, 23, "Press Right button to show cursor.", 1, a.status_word);
      break;
    default:
      show_message_of_test(*this, n);
      break;
  }
}

}  // namespace mtest
