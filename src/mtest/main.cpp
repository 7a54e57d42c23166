// mtest: the mouse test program, full screen in the terminal on standard input.
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/screen.h"
#include "kit/services.h"
#include "mtest/ps2/machine_hardware.h"
#include "mtest/report/command.h"
#include "mtest/shell.h"
#include "pc/host/terminal_program.h"

namespace {

constexpr char kHelp[] =
    "The Norvane mouse test program, full screen in this terminal (80 x 24 or larger).\n"
    "Point at a test with the mouse and press the left button to run it; a key or the\n"
    "EXIT cell ends the program.\n"
    "\n"
    "mtest --report measures a mouse of Linux in this terminal, line by line, and prints\n"
    "what it found: report rate and its spread, skipped reports, counts, buttons and chatter,\n"
    "the wheel (see mtest --report --help).\n";

int test_program(pc::Machine& machine) {
  kit::Screen screen(machine, kit::Variant::tester());
  kit::Services services(machine);
  mtest::MachineHardware hardware(machine);
  return mtest::TestProgram(screen, services, hardware).run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--report")
    return mtest::report::run_report(std::vector<std::string>(argv + 2, argv + argc), std::getenv);
  const std::string version =
      std::string("mtest (") + mtest::brand_name + " Mouse Test Program) 3.40";
  return pc::run_terminal_program(
      {"mtest",
       "Usage: mtest [-h | --help | -V | --version | --list-mice]\n"
       "       mtest --report [--seconds N] [--chatter MS] [--cpi MM] [--csv FILE] [MOUSE]\n",
       kHelp, version.c_str(), test_program},
      argc, argv);
}
