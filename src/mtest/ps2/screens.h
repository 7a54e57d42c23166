#pragma once
#include <cstdint>

#include "mtest/shell.h"

namespace mtest {

// The PS/2 attribute screen (the PS/2 Mouse Attr. cell), over the BIOS pointing-device
// services.
void ps2_attribute_screen(TestProgram& p);
// Asks the device for its status and draws the status panel (rows 13-16); status byte 1.
uint8_t status_report(TestProgram& p, uint8_t attribute);
// The lists of the attribute screen and what they set.
void choose_report_rate(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed);
void choose_resolution(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed);
void choose_package_size(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed);

// What the mouse command screen tells the attribute screen it may have changed.
constexpr int kDefaultsSet = 2;  // scaling 1:1, the device not reporting
constexpr int kWrapEntered = 8;  // the device not reporting
// Raw device commands and the echo test, over mtest's own device services.
int mouse_command_screen(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed);

// The routine of a test number that belongs to the PS/2 screens and the measurements, or null.
TestRoutine ps2_routine(int test);

}  // namespace mtest
