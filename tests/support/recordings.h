#pragma once
// Recordings of a host mouse made for tests: frames of counts and buttons, as a Linux input
// device reports them.
#include <linux/input-event-codes.h>

#include <cstdint>
#include <vector>

#include "hostmouse/input_frames.h"

namespace testing_support {

struct RecordedFrame {
  hostmouse::Micros time;
  int dx = 0, dy = 0;  // +y down
  uint8_t buttons = 0;
};

// Each frame's events (only the buttons that change from `held`) and its SYN_REPORT.
inline std::vector<hostmouse::InputEvent> recording(const std::vector<RecordedFrame>& frames,
                                                    uint8_t held = 0) {
  std::vector<hostmouse::InputEvent> events;
  for (const RecordedFrame& f : frames) {
    if (f.dx) events.push_back({f.time, EV_REL, REL_X, f.dx});
    if (f.dy) events.push_back({f.time, EV_REL, REL_Y, f.dy});
    const uint16_t codes[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE};
    for (int b = 0; b < 3; ++b) {
      bool down = f.buttons >> b & 1;
      if (down != bool(held >> b & 1)) events.push_back({f.time, EV_KEY, codes[b], down});
    }
    held = f.buttons;
    events.push_back({f.time, EV_SYN, SYN_REPORT, 0});
  }
  return events;
}

// A hand moving the mouse steadily: a frame every `period` for `length`, each of the same
// counts, from `start`.
inline std::vector<RecordedFrame> steady(hostmouse::Micros period, hostmouse::Micros length, int dx,
                                         int dy, hostmouse::Micros start = 0, uint8_t buttons = 0) {
  std::vector<RecordedFrame> frames;
  for (hostmouse::Micros t = 0; t < length; t += period)
    frames.push_back({start + t, dx, dy, buttons});
  return frames;
}

}  // namespace testing_support
