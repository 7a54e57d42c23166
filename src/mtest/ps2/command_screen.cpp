#include <cstdio>

#include "mtest/ps2/ps2_service.h"
#include "mtest/ps2/screens.h"
#include "mtest/ps2/selection.h"

namespace mtest {

namespace {

// The device services of mtest's own link, through one call record.
class CommandScreen {
 public:
  CommandScreen(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed)
      : p_(p),
        attribute_(attribute),
        highlight_(highlight),
        mouse_allowed_(mouse_allowed),
        link_(p.hardware),
        device_(link_) {}

  int run();

 private:
  bool service(uint8_t number, uint8_t parameter = 0);
  void put(int col, int row, const char* text) {
    p_.screen.put_text(col, row, text, 1, attribute_);
  }
  void show_bytes(const char* heading);
  void echo_test();

  TestProgram& p_;
  uint8_t attribute_, highlight_;
  bool mouse_allowed_;  // the screen's own copy
  int result_ = 0;
  AuxLink link_;
  Ps2Services device_;
  uint8_t slot_service_ = 0, slot_parameter_ = 0, result_1_ = 0, result_2_ = 0, result_3_ = 0;
};

bool CommandScreen::service(uint8_t number, uint8_t parameter) {
  slot_service_ = number;
  slot_parameter_ = parameter;
  device_.ps2_service(slot_service_, slot_parameter_, result_1_, result_2_, result_3_);
  return slot_service_ == SERVICE_OK;
}

void CommandScreen::show_bytes(const char* heading) {
  put(1, 20, heading);
  std::snprintf(p_.text_buf, sizeof p_.text_buf, "%2x,  %2x,  %2x", result_1_, result_2_,
                result_3_);
  put(3, 21, p_.text_buf);
  p_.screen.busy_delay(6);
}

void CommandScreen::echo_test() {
  uint8_t instruction = p_.is_colour ? 0x14 : 0x87;
  put(1, 14, "   Device Disable");
  put(1, 15, "     Wrap Mode");
  put_prompt(p_, "Press KEY to select.", attribute_);
  put(1, 20, "Key in a number range 0-235");
  p_.screen.put_text(1, 21, "0 for END, others for test", 1, instruction);
  put(1, 22, "==> ");
  put(12, 22, "Return : ");
  for (;;) {
    blank(p_, 5, 22, 3, attribute_);
    blank(p_, 22, 22, 4, attribute_);
    int value = abs_remainder(p_.read_number(5, 22, 4), 236);
    if (value == 0) {
      p_.screen.show_text_cursor();
      result_ |= kWrapEntered;
      return;
    }
    // Each test enters wrap mode, sends the value, reads one byte and leaves; the status is
    // not looked at, so a failed test shows what the record last held.
    service(11, uint8_t(value));
    std::snprintf(p_.text_buf, sizeof p_.text_buf, "%3d", result_1_);
    put(22, 22, p_.text_buf);
    p_.screen.busy_delay(4);
  }
}

int CommandScreen::run() {
  for (;;) {
    for (int row = 20; row <= 22; ++row) blank(p_, 1, row, 35, attribute_);
    int item = choice_list(p_, attribute_, highlight_, mouse_allowed_, kCommandList);
    bool ok = true;
    switch (item) {
      case 1:
        if ((ok = service(8))) show_bytes("The Resend data are : (HEX)");
        break;
      case 2:
        if ((ok = service(9))) {
          status_report(p_, attribute_);
          put_prompt(p_, "Press KEY to select.", attribute_);
          mouse_allowed_ = false;
        }
        result_ |= kDefaultsSet;
        break;
      case 3:
        if ((ok = service(10))) {
          status_report(p_, attribute_);
          put_prompt(p_, "Press KEY to select.", attribute_);
        }
        break;
      case 4:
        if ((ok = service(11, 0xFF))) echo_test();
        break;
      case 5:
        if ((ok = service(15))) status_report(p_, attribute_);
        break;
      case 6:
        if ((ok = service(12))) status_report(p_, attribute_);
        break;
      case 7:
        if ((ok = service(14))) show_bytes("The Return data are : (HEX)");
        break;
      default:
        return result_;
    }
    if (!ok) {
      put(3, 20, "ERROR !!!");
      p_.screen.busy_delay(6);
      if (item == 4) result_ |= kWrapEntered;
    }
  }
}

}  // namespace

int mouse_command_screen(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed) {
  return CommandScreen(p, attribute, highlight, mouse_allowed).run();
}

}  // namespace mtest
