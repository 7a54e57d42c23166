#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "hostmouse/event_source.h"

namespace hostmouse {

// A host mouse's report and when the device made it: the counts it moved since its last
// report, +y down, and the buttons held (bit 0 left, bit 1 right, bit 2 middle).
struct MouseFrame {
  Micros time = 0;
  int dx = 0, dy = 0;
  uint8_t buttons = 0;
  bool operator==(const MouseFrame&) const = default;
};

// A sum of counts as a frame holds it, stopped at what an int holds (as InputFrames does).
inline int frame_counts(int64_t sum) {
  constexpr int64_t kMostCounts = std::numeric_limits<int>::max();
  return int(std::clamp(sum, -kMostCounts, kMostCounts));
}

// Gathers a mouse's input events into its reports: the relative motion and the buttons of
// each frame, the events up to a SYN_REPORT. A frame that moves no axis and changes no button
// the emulated mouse has (only a wheel, say) is no report. A frame's counts are summed without
// overflow: beyond what an int holds they stop at its limit (the same either way, so that a
// count can always be turned round).
class InputFrames {
 public:
  // The report that this event ends, if it ends one.
  std::optional<MouseFrame> add(const InputEvent& event);

 private:
  int64_t dx_ = 0, dy_ = 0;
  uint8_t buttons_ = 0, reported_ = 0;  // held now, and in the last report
  bool news_ = false;
  // The kernel lost events: the motion of this frame is not to be trusted, but the buttons that
  // follow (libevdev's account of what changed meanwhile) are.
  bool dropped_ = false;
};

}  // namespace hostmouse
