#pragma once
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {

// What a full-screen program tells its `main`: its name, its texts and its body.
struct TerminalProgram {
  const char* name;     // "mtest": the prefix of its error messages
  const char* usage;    // "Usage: NAME [-h | --help | -V | --version]\n"
  const char* help;     // after the usage line, for --help; the settings follow it
  const char* version;  // the line --version prints
  // Runs the program on its machine; its result is the exit status.
  std::function<int(Machine&)> body;
  // Takes the arguments, when there are any but the two options, and may set the machine
  // up for them; returns what is wrong with them, or nothing. Without it a program takes
  // none.
  std::function<std::string(const std::vector<std::string>&, Settings&)> operands = nullptr;
};

// The whole of such a program's `main`: the two options, the settings from the
// environment, the operands, then the body on an emulated PC shown in the terminal on
// standard input. Wrong arguments, unreadable settings or no terminal: a message and
// status 2.
int run_terminal_program(const TerminalProgram& program, int argc, char** argv);

}  // namespace pc
