#pragma once
#include <array>
#include <cstdint>

#include "kit/screen.h"
#include "kit/services.h"
#include "mtest/ps2/hardware.h"

namespace mtest {

inline constexpr char brand_name[] = "Norvane";
inline constexpr char brand_name_upper[] = "NORVANE";

// One attribute byte per use, chosen once for the adapter (colour or monochrome).
struct Attributes {
  uint8_t grid, highlight, box, picture, mode_line, lamp_lit, lamp_dark, prompt_range, prompt_exit,
      status_word, title;
};
inline constexpr Attributes kColourAttributes = {0x17, 0x4E, 0x1F, 0x1A, 0x1C, 0x40,
                                                 0x10, 0x1F, 0x1F, 0x9F, 0x0E};
inline constexpr Attributes kMonoAttributes = {0x07, 0x70, 0x07, 0x07, 0x70, 0x70,
                                               0x07, 0x87, 0x07, 0x87, 0x07};

// The test program: its start-up, main screen and main loop, and the services that every
// test screen shares. It owns its state for the whole run.
class TestProgram {
 public:
  TestProgram(kit::Screen& screen, kit::Services& services, Hardware& hardware);

  // Runs the program from start-up to exit; returns the exit status.
  int run();

  // Services the tests share.
  void poll_mouse();
  void mouse_reset() { driver_call(0); }
  void pointer_on() { driver_call(1); }
  void pointer_off() { driver_call(2); }
  void mouse_status() { driver_call(3); }
  int16_t read_number(int col, int row, int max);
  void wait_click(int mask);
  void show_idle_prompt();
  void show_ranges();
  void apply_ranges();
  void reset_ranges();
  void highlight_cell(int n);
  void unhighlight_cell(int n);
  void lamp_on(int button);
  void lamp_off(int button);
  void show_test_message(int n);
  void run_test(int test);
  int hit_cell() const;
  void request_exit();
  void draw_main_screen();
  // What a right press does while Disable Cursor has hidden the pointer.
  void enable_cursor_action();
  const Attributes& attr() const { return is_colour ? kColourAttributes : kMonoAttributes; }

  kit::Screen& screen;
  kit::Services& services;
  Hardware& hardware;  // the PS/2 screens' own way to the keyboard controller

  // The program's state, under its own names.
  uint16_t m1 = 0, m2 = 0, m3 = 0, m4 = 0;
  uint8_t is_colour = 0;
  int16_t driver_mode = 0;
  uint8_t has_middle = 0;
  uint8_t left_state = 0, middle_state = 0, right_state = 0;
  int16_t pointer_x = 0, pointer_y = 0;
  uint8_t pointer_col = 0, pointer_row = 0;
  int16_t x_min = 0, x_max = 639, y_min = 0, y_max = 199;
  int16_t ratio_x = 8, ratio_y = 16;
  uint8_t range_set = 0;
  uint8_t cursor_hidden = 0;
  int8_t show_count = 1;
  uint8_t running = 1;
  uint8_t current_cell = 18;
  uint8_t saved_drive = 0;
  char text_buf[39] = {};
  std::array<uint8_t, 4000> screen_save{};
  // The PS/2 menu's item last pointed at, kept from one visit to the next.
  uint8_t menu_last_group = 0, menu_last_row = 0;
  pc::FarPtr alarm_routine;  // the alarm handler's address, once the report rate needs it

  // What a test keeps for the message it shows.
  struct TestValues {
    bool range_is_y = false;    // Set Y Range rather than Set X Range
    int button_index = 0;       // Get Btn. Press / Release: 0 left, 1 right, 2 middle
    uint16_t button_count = 0;  // what the driver counted
    bool releases = false;      // Get Btn. Release rather than Get Btn. Press
  } test_values;

 private:
  bool start_up();
  void show_title();
  void driver_call(uint16_t function);
  void lamp(int button, uint8_t attribute);
  void cell_attr(int n, uint8_t attribute);
  void watch_button(uint16_t buttons, uint16_t bit, int lamp_index, uint8_t& state);

  uint16_t polled_buttons_ = 0;  // the buttons the last poll saw
};

// Typed text as a number: the long conversion, then the remainder by 32768.
int16_t number_value(const char* text);

// The test a cell's number leads to: the table from the hit test to test numbers.
extern const std::array<int, 19> cell_tests;

// The routine of a test number, or null for a number that runs nothing.
using TestRoutine = void (*)(TestProgram&);
TestRoutine test_routine(int test);
// The texts of the messages that belong to the tests (all but 0 to 3).
void show_message_of_test(TestProgram& program, int n);

}  // namespace mtest
