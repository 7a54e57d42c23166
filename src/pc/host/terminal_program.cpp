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

// What every such program reads from the environment, for --help after its own text.
constexpr char kEnvironment[] =
    "\n"
    "The emulated PC is set from the environment:\n"
    "  NORVANE_MOUSE   ps2 (the default), microsoft, pcmouse or none\n"
    "  NORVANE_PS2_MOUSE  plain (the default), wheel or five: the PS/2 mouse, which the\n"
    "                  rates 200, 100, 80 (and 200, 200, 80) make a wheel (five-button) one\n"
    "  NORVANE_VIDEO   color or mono (mono when NO_COLOR is set)\n"
    "  NORVANE_DRIVES  C=DIR,A=DIR,... the PC's drives, each a folder that can be read\n"
    "                  (drive C is the current directory)\n"
    "  NORVANE_HOST_MOUSE  terminal (the default), auto (the first mouse of --list-mice),\n"
    "                  an input device (/dev/input/eventN) or a recording of one (a file\n"
    "                  or FIFO of evemu-record's text): that mouse moves the emulated one\n"
    "  NORVANE_HOST_MOUSE_GRAB  1 (the default) keeps the device from the desktop, 0 shares it\n"
    "and the terminal from:\n"
    "  TERM            its type, which must be one that can place the cursor (not dumb)\n"
    "  COLORTERM       truecolor or 24bit for the exact colours of the PC\n"
    "  LC_ALL, LC_CTYPE, LANG  a UTF-8 locale shows the box characters, another their\n"
    "                  ASCII likenesses\n";

}  // namespace

int run_terminal_program(const TerminalProgram& program, int argc, char** argv) {
  const std::string_view option = argc == 2 ? argv[1] : "";
  if (option == "-h" || option == "--help") {
    std::printf("%s\n%s%s", program.usage, program.help, kEnvironment);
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
