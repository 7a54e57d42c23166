#include "pc/host/terminal_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>

#include "hostmouse/host_mouse.h"
#include "pc/host/terminal_host.h"
#include "term/terminfo.h"

namespace pc {

namespace {
const char* environment(const char* name) {
  return std::getenv(name);
}
}  // namespace

int run_terminal_program(const TerminalProgram& program, int argc, char** argv) {
  const std::string_view option = argc == 2 ? argv[1] : "";
  if (option == "-h" || option == "--help") {
    std::printf("%s\n%s", program.usage, program.help);
    return 0;
  }
  if (option == "-V" || option == "--version") {
    std::printf("%s\n", program.version);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--list-mice") {
    std::fputs(hostmouse::list_mice().c_str(), stdout);
    return 0;
  }
  if (argc > 1 && !program.operands) {
    std::fprintf(stderr, "%s: unexpected argument \"%s\"\n%s", program.name, argv[1],
                 program.usage);
    return 2;
  }
  try {
    auto settings = settings_from_environment(environment, std::filesystem::current_path());
    if (!settings.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.name, settings.error.c_str());
      return 2;
    }
    if (argc > 1) {
      const std::string wrong =
          program.operands(std::vector<std::string>(argv + 1, argv + argc), settings.settings);
      if (!wrong.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.name, wrong.c_str(), program.usage);
        return 2;
      }
    }
    if (!isatty(STDIN_FILENO)) {
      std::fprintf(stderr,
                   "%s: standard input is not a terminal; %s runs full screen in a terminal and "
                   "reads its keyboard and mouse there.\n",
                   program.name, program.name);
      return 2;
    }
    std::string problem = term::cursor_addressing_problem(environment("TERM"));
    if (!problem.empty()) {
      std::fprintf(stderr,
                   "%s: %s; %s draws a full screen and needs a terminal that can, such as "
                   "xterm, GNOME Terminal, tmux or the Linux console, with TERM set to its name.\n",
                   program.name, problem.c_str(), program.name);
      return 2;
    }
    hostmouse::ChoiceResult choice = hostmouse::choice_from_environment(environment);
    if (!choice.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.name, choice.error.c_str());
      return 2;
    }
    hostmouse::HostMouseOpening mouse = hostmouse::open_host_mouse(choice.choice);
    if (!mouse.error.empty()) {
      std::fprintf(stderr, "%s: NORVANE_HOST_MOUSE=%s: %s\n", program.name,
                   choice.choice.setting().c_str(), mouse.error.c_str());
      return 2;
    }
    // The emulated mouse is what the host's kernel made of its PS/2 mouse, until it is set.
    if (auto ps2 = mouse.mouse ? mouse.mouse->ps2_values() : std::nullopt)
      settings.settings.ps2_setup = Ps2Setup{uint8_t(ps2->rate), uint8_t(ps2->resolution)};
    int status;
    {
      TerminalHost host(program.name, environment, mouse.mouse.get());
      Machine machine(settings.settings, host);
      status = program.body(machine);
    }
    if (mouse.mouse && !mouse.mouse->ended().empty())
      std::fprintf(stderr, "%s: %s\n", program.name, mouse.mouse->ended().c_str());
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.name, e.what());
    return 2;
  }
}

}  // namespace pc
