// mtest: the mouse test program, full screen in the terminal on standard input.
#include <string>

#include "kit/screen.h"
#include "kit/services.h"
#include "mtest/ps2/machine_hardware.h"
#include "mtest/shell.h"
#include "pc/host/terminal_program.h"

namespace {

constexpr char kHelp[] =
    "The Norvane mouse test program, full screen in this terminal (80 x 24 or larger).\n"
    "Point at a test with the mouse and press the left button to run it; a key or the\n"
    "EXIT cell ends the program.\n";

int test_program(pc::Machine& machine) {
  kit::Screen screen(machine, kit::Variant::tester());
  kit::Services services(machine);
  mtest::MachineHardware hardware(machine);
  return mtest::TestProgram(screen, services, hardware).run();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string version =
      std::string("mtest (") + mtest::brand_name + " Mouse Test Program) 3.40";
  return pc::run_terminal_program(
      {"mtest", "Usage: mtest [-h | --help | -V | --version | --list-mice]\n", kHelp,
       version.c_str(), test_program},
      argc, argv);
}
