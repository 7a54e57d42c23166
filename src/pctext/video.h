#pragma once
#include <functional>
#include <string>

namespace pctext {

// Which adapter shows the PC's text: NORVANE_VIDEO=color or mono; unset, mono when NO_COLOR
// is set. For the emulated PC and for whatever else draws PC text in a terminal.
struct VideoChoice {
  bool mono = false;
  std::string error;  // empty when the variable was understood
};
VideoChoice video_from_environment(const std::function<const char*(const char*)>& getenv);

}  // namespace pctext
