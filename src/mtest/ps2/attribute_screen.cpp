#include <cstdio>

#include "mtest/ps2/measurement.h"
#include "mtest/ps2/screens.h"
#include "mtest/ps2/selection.h"

namespace mtest {

namespace {

constexpr char kMouseAndKeys[] = "LEFT Button or KEY to select.";
constexpr char kKeysOnly[] = "Press KEY to select.";
constexpr char kErrorLine[] = "$$$$$ SET ATTR. ERROR!";

struct ScreenAttributes {
  uint8_t text, highlight, error, error_dark, notice, warning;
};
constexpr ScreenAttributes kColour = {0x1F, 0x4E, 0x94, 0x14, 0x9E, 0x1E};
constexpr ScreenAttributes kMono = {0x87, 0x07, 0x87, 0x87, 0x87, 0x07};

const ScreenAttributes& attributes(const TestProgram& p) {
  return p.is_colour ? kColour : kMono;
}

void error_line(TestProgram& p, uint8_t attribute) {
  put_prompt(p, kErrorLine, attribute);
  p.screen.busy_delay(3);
}

// The screen's own state, for one visit.
struct AttributeScreen {
  TestProgram& p;
  const ScreenAttributes& a;
  uint8_t device_enabled = 1;
  uint8_t scaling_setting = 1;
  uint8_t screen_running = 1;

  void run();
  void carry_out(int choice);
  void enable_or_disable();
  void reset_device();
  void read_device_type();
  void switch_scaling();
  void mouse_commands();
  void exit_question();
};

void AttributeScreen::run() {
  p.screen.save_rect(0, 0, 57, 25, p.screen_save.data());
  for (int row = 0; row <= 17; ++row) blank(p, 0, row, 57, a.text);
  put_prompt(p, kMouseAndKeys, a.text);
  p.screen.show_text_cursor();
  scaling_setting = (status_report(p, a.text) & 0x10) ? 2 : 1;
  while (screen_running == 1) {
    driver_call(p, 5, 0, p.m3, p.m4);  // clears the left press count, unused
    for (int row = 2; row <= 12; ++row) blank(p, 1, row, 56, a.text);
    carry_out(attribute_menu(p, a.text, a.highlight, device_enabled == 1));
    status_report(p, a.text);
  }
  p.screen.restore_rect(0, 0, 57, 25, p.screen_save.data());
  p.screen.hide_text_cursor();
  p.pointer_on();
  p.reset_ranges();
}

void AttributeScreen::carry_out(int choice) {
  bool allowed = device_enabled == 1;
  switch (choice) {
    case 1:
      enable_or_disable();
      break;
    case 2:
      reset_device();
      break;
    case 3:
      choose_report_rate(p, a.text, a.highlight, allowed);
      break;
    case 4:
      choose_resolution(p, a.text, a.highlight, allowed);
      break;
    case 5:
      read_device_type();
      break;
    case 6:
      choose_package_size(p, a.text, a.highlight, allowed);
      device_enabled = 0;
      break;
    case 7:
      switch_scaling();
      break;
    case 8:
      mouse_commands();
      break;
    case 9:
      exit_question();
      break;
    default:
      break;
  }
}

void AttributeScreen::enable_or_disable() {
  // The flag and the prompt follow the choice whatever the BIOS answers.
  uint8_t enable = device_enabled == 1 ? 0 : 1;
  device_enabled = enable;
  put_prompt(p, enable ? kMouseAndKeys : kKeysOnly, a.text);
  if (p.services.pointing_device(0, enable).status != 0) error_line(p, a.error_dark);
}

void AttributeScreen::reset_device() {
  uint8_t status = p.services.pointing_device(1, 0).status;
  device_enabled = 0;
  scaling_setting = 1;
  if (status != 0)
    error_line(p, a.error);
  else
    put_prompt(p, kKeysOnly, a.text);
}

void AttributeScreen::read_device_type() {
  std::snprintf(p.text_buf, sizeof p.text_buf, "***** Device id Code = %d",
                p.services.pointing_device(4, 0).bh);
  p.screen.put_text(1, 8, p.text_buf, 1, a.text);
  p.screen.busy_delay(3);
}

void AttributeScreen::switch_scaling() {
  if (device_enabled == 1) wait_left_release(p);
  p.screen.put_text(5, 8, "Please Wait...", 1, a.notice);
  scaling_setting = scaling_setting == 1 ? 2 : 1;
  p.services.pointing_device(6, scaling_setting);
  p.screen.busy_delay(3);
}

void AttributeScreen::mouse_commands() {
  int result = mouse_command_screen(p, a.text, a.highlight, device_enabled == 1);
  if (result & kDefaultsSet) scaling_setting = 1;
  if (result & (kDefaultsSet | kWrapEntered)) device_enabled = 0;
}

void AttributeScreen::exit_question() {
  if (device_enabled == 1) {
    wait_left_release(p);
    screen_running = 0;
    return;
  }
  p.screen.put_text(1, 20, "Mouse is DISABLE now,", 1, a.error);
  p.screen.put_text(3, 21, "do you realy want to exit?", 1, a.error);
  p.screen.put_text(5, 22, "Y/N ==> ", 1, a.error_dark);
  p.screen.set_cursor_pos(13, 22);
  p.services.flush_keyboard();
  int key = read_key_echoed(p);
  if (key == 'Y' || key == 'y') {
    p.services.pointing_device(0, 1);
    screen_running = 0;
    return;
  }
  // Up to the end of the question's longest line.
  for (int row = 20; row <= 22; ++row) blank(p, 1, row, 28, a.text);
}

void set_from_list(TestProgram& p, uint8_t subfunction, int choice) {
  if (p.services.pointing_device(subfunction, uint8_t(choice - 1)).status != 0)
    error_line(p, attributes(p).error);
}

}  // namespace

uint8_t status_report(TestProgram& p, uint8_t attribute) {
  kit::PointingResult s = p.services.pointing_device(6, 0);
  auto put = [&](int col, int row, const char* text) {
    p.screen.put_text(col, row, text, 1, attribute);
  };
  put(1, 13, "*****     REPORT     STATUS     *****");
  put(1, 14, (s.bl & 0x20) ? "   Device Enable " : "   Device Disable");
  put(1, 15, (s.bl & 0x40) ? "   Remote Mode" : "   Stream Mode");
  put(1, 16, (s.bl & 0x10) ? "   2:1 Scaling" : "   1:1 Scaling");
  int counts = s.cl == 0 ? 1 : s.cl == 3 ? 8 : 2 * s.cl;
  std::snprintf(p.text_buf, sizeof p.text_buf, "   %1d Count(s) / mm", counts);
  put(19, 15, p.text_buf);
  std::snprintf(p.text_buf, sizeof p.text_buf, " %3d Reports per second", s.dl);
  put(19, 16, p.text_buf);
  return s.bl;
}

void choose_report_rate(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed) {
  set_from_list(p, 2, choice_list(p, attribute, highlight, mouse_allowed, kReportRateList));
}

void choose_resolution(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed) {
  set_from_list(p, 3, choice_list(p, attribute, highlight, mouse_allowed, kResolutionList));
}

void choose_package_size(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed) {
  const ScreenAttributes& a = attributes(p);
  p.screen.put_text(5, 20, "!! WARNNING !!", 1, a.error);
  p.screen.put_text(1, 21, "When package size is change,", 1, a.warning);
  p.screen.put_text(1, 22, "mouse's move will be irregular !", 1, a.warning);
  put_prompt(p, "Default value is 3 bytes.", a.warning);
  int size = choice_list(p, attribute, highlight, mouse_allowed, kPackageSizeList);
  uint8_t status = p.services.pointing_device(5, uint8_t(size)).status;
  blank(p, 5, 20, 20, attribute);
  for (int row = 21; row <= 23; ++row) blank(p, 1, row, 35, attribute);
  if (status != 0) {
    p.screen.put_text(1, 23, kErrorLine, 1, a.error);
  } else {
    std::snprintf(p.text_buf, sizeof p.text_buf, "Data package is set to %1d byte(s)", size);
    p.screen.put_text(1, 21, p.text_buf, 1, a.notice);
  }
  p.screen.busy_delay(6);
  blank(p, 1, 21, 35, attribute);
}

void ps2_attribute_screen(TestProgram& p) {
  wait_left_release(p);
  p.pointer_off();
  if (p.driver_mode != 4) {
    p.screen.put_text(5, 20, "For PS/2 only", 1, p.is_colour ? 0x94 : 0x87);
    p.screen.busy_delay(6);
    p.show_idle_prompt();
    p.pointer_on();
    return;
  }
  AttributeScreen screen{p, attributes(p)};
  screen.run();
}

TestRoutine ps2_routine(int test) {
  switch (test) {
    case 13:
      return report_rate_test;
    case 14:
      return tracking_speed_test;
    case 19:
      return ps2_attribute_screen;
    default:
      return nullptr;
  }
}

}  // namespace mtest
