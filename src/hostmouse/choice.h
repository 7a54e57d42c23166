#pragma once
#include <functional>
#include <string>

namespace hostmouse {

// Where a program's mouse comes from: the terminal's own, the first mouse found, or an input
// device or a recording named by its path.
struct Choice {
  enum class Source { terminal, automatic, path };
  Source source = Source::terminal;
  std::string path;  // an input device or a recording, for Source::path
  bool grab = true;  // the device is the program's alone while it runs

  // The setting as the user wrote it, for messages.
  std::string setting() const { return source == Source::automatic ? "auto" : path; }
};

struct ChoiceResult {
  Choice choice;
  std::string error;  // empty when the variables were understood
};

// Reads NORVANE_HOST_MOUSE and NORVANE_HOST_MOUSE_GRAB.
ChoiceResult choice_from_environment(const std::function<const char*(const char*)>& getenv);

}  // namespace hostmouse
