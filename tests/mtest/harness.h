#pragma once
#include <functional>
#include <utility>

#include "kit/screen.h"
#include "kit/services.h"
#include "mtest/ps2/machine_hardware.h"
#include "mtest/shell.h"
#include "pc/host/scripted_host.h"
#include "pc/machine.h"

// The grid cells by label.
enum GridCell {
  kResetCell,
  kEnableCell,
  kDisableCell,
  kReadButtonsCell,
  kSetPositionCell,
  kPressesCell,
  kReleasesCell,
  kXRangeCell,
  kYRangeCell,
  kTextCursorCell,
  kMotionCell,
  kRatioCell,
  kConditionalOffCell,
  kPs2AttrCell,
  kResolutionCell,
};
inline constexpr uint8_t kLeft = 1, kRight = 2, kMiddle = 4;

// Runs mtest on a fresh emulated PC under a scripted host.
struct MtestRun {
  pc::ScriptedHost host;
  pc::Settings settings = default_settings();
  int status = -1;
  bool script_ended = false;
  // Runs on the new machine before the program starts (a device made to misbehave ...).
  std::function<void(pc::Machine&)> prepare;

  static pc::Settings default_settings() {
    pc::Settings s;
    s.drives = {{'C', "."}};
    return s;
  }

  // Runs the whole program, or `body` on a started machine when one is given.
  void run(const std::function<void(mtest::TestProgram&)>& body = nullptr) {
    pc::Machine machine(settings, host);
    if (prepare) prepare(machine);
    kit::Screen screen(machine, kit::Variant::tester());
    kit::Services services(machine);
    mtest::MachineHardware hardware(machine);
    mtest::TestProgram program(screen, services, hardware);
    try {
      if (body) {
        program.is_colour = uint8_t(screen.init_screen());
        body(program);
      } else {
        status = program.run();
      }
    } catch (const pc::ScriptEnded&) {
      script_ended = true;
    }
    final_frame = machine.frame();
    keys_left = !machine.keyboard().empty();
    drive_at_end = machine.dos().current_drive();
    if (const pc::MouseDriver* driver = machine.mouse_driver()) driver_ratio = driver->ratio();
  }

  // Lets start-up (the title and its pauses) finish.
  pc::ScriptedHost& started() { return host.wait_ms(2000); }
  // A left click on the label row of grid cell `n`.
  pc::ScriptedHost& click_grid_cell(int n) {
    return host.click_cell(19 * (n % 3) + 5, 3 * (n / 3) + 1);
  }

  pc::Frame final_frame;  // the screen when the run ended
  bool keys_left = false;
  char drive_at_end = 0;
  std::pair<int, int> driver_ratio;  // the driver's mickey/pixel ratio at the end
};
