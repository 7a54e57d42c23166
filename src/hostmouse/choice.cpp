#include "hostmouse/choice.h"

#include <string_view>

namespace hostmouse {

ChoiceResult choice_from_environment(const std::function<const char*(const char*)>& getenv) {
  auto value = [&](const char* name) -> std::string_view {
    const char* v = getenv(name);
    return v ? v : "";
  };
  ChoiceResult r;
  Choice& c = r.choice;
  const std::string_view source = value("NORVANE_HOST_MOUSE");
  if (source.empty() || source == "terminal") {
    c.source = Choice::Source::terminal;
  } else if (source == "auto") {
    c.source = Choice::Source::automatic;
  } else {
    c.source = Choice::Source::path;
    c.path = source;
  }
  const std::string_view grab = value("NORVANE_HOST_MOUSE_GRAB");
  if (grab.empty() || grab == "1") {
    c.grab = true;
  } else if (grab == "0") {
    c.grab = false;
  } else {
    r.error = "NORVANE_HOST_MOUSE_GRAB: \"" + std::string(grab) +
              "\" is not 1 (grab the device) or 0 (share it)";
  }
  return r;
}

}  // namespace hostmouse
