// mtest: the mouse test program, full screen in the terminal on standard input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>

#include "kit/screen.h"
#include "kit/services.h"
#include "mtest/shell.h"
#include "pc/host/terminal_host.h"
#include "pc/machine.h"

namespace {

constexpr char kUsage[] = "Usage: mtest [--help | --version]\n";
constexpr char kHelp[] =
    "The Norvane mouse test program, full screen in this terminal (80 x 25 or larger).\n"
    "Point at a test with the mouse and press the left button to run it; a key or the\n"
    "EXIT cell ends the program.\n"
    "\n"
    "The emulated PC is set from the environment:\n"
    "  NORVANE_MOUSE   ps2 (the default), microsoft, pcmouse or none\n"
    "  NORVANE_VIDEO   color or mono (mono when NO_COLOR is set)\n"
    "  NORVANE_DRIVES  C=DIR,A=DIR,... (drive C is the current directory)\n"
    "  COLORTERM       truecolor or 24bit for the exact colours of the PC\n";

const char* environment(const char* name) {
  return std::getenv(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::printf("%s\n%s", kUsage, kHelp);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("mtest (%s Mouse Test Program) 3.40\n", mtest::brand_name);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "mtest: unexpected argument \"%s\"\n%s", argv[1], kUsage);
    return 2;
  }
  try {
    auto settings = pc::settings_from_environment(environment, std::filesystem::current_path());
    if (!settings.error.empty()) {
      std::fprintf(stderr, "mtest: %s\n", settings.error.c_str());
      return 2;
    }
    if (!isatty(STDIN_FILENO)) {
      std::fprintf(stderr,
                   "mtest: standard input is not a terminal; mtest runs full screen in a "
                   "terminal and reads its keyboard and mouse there.\n");
      return 2;
    }
    pc::TerminalHost host("mtest", environment);
    pc::Machine machine(settings.settings, host);
    kit::Screen screen(machine, kit::Variant::tester());
    kit::Services services(machine);
    return mtest::TestProgram(screen, services).run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mtest: %s\n", e.what());
    return 2;
  }
}
