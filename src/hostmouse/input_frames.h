#pragma once
#include <cstdint>
#include <optional>

#include "timing/micros.h"

namespace hostmouse {

using timing::kForever;
using timing::kMillisecond;
using timing::kSecond;
using timing::Micros;

// One event of a Linux input device, stamped on CLOCK_MONOTONIC.
struct InputEvent {
  Micros time = 0;
  uint16_t type = 0, code = 0;
  int32_t value = 0;
  bool operator==(const InputEvent&) const = default;
};

// A host mouse's report and when the device made it: the counts it moved since its last
// report, +y down, and the buttons held (bit 0 left, bit 1 right, bit 2 middle).
struct MouseFrame {
  Micros time = 0;
  int dx = 0, dy = 0;
  uint8_t buttons = 0;
  bool operator==(const MouseFrame&) const = default;
};

// Gathers a mouse's input events into its reports: the relative motion and the buttons of
// each frame, the events up to a SYN_REPORT. A frame that moves no axis and changes no button
// the emulated mouse has (only a wheel, say) is no report.
class InputFrames {
 public:
  // The report that this event ends, if it ends one.
  std::optional<MouseFrame> add(const InputEvent& event);
  uint8_t buttons() const { return buttons_; }

 private:
  int dx_ = 0, dy_ = 0;
  uint8_t buttons_ = 0;
  bool news_ = false;
  bool dropped_ = false;  // the kernel lost events: the rest of the frame is not to be trusted
};

}  // namespace hostmouse
