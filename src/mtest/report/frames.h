#pragma once
#include <linux/input-event-codes.h>

#include <cstdint>
#include <iterator>
#include <optional>

#include "hostmouse/input_frames.h"

namespace mtest::report {

using hostmouse::InputEvent;
using timing::kMillisecond;
using timing::kSecond;
using timing::Micros;

// The buttons a mouse may have, in evdev's order; a frame's button bits follow it.
struct ButtonName {
  uint16_t code;
  const char* name;
};
inline constexpr ButtonName kButtons[] = {
    {BTN_LEFT, "left"},   {BTN_RIGHT, "right"},     {BTN_MIDDLE, "middle"}, {BTN_SIDE, "side"},
    {BTN_EXTRA, "extra"}, {BTN_FORWARD, "forward"}, {BTN_BACK, "back"},     {BTN_TASK, "task"}};
inline constexpr int kButtonCount = int(std::size(kButtons));
// The bit of a button's code in Frame::buttons, or -1 for a key that is no mouse button.
int button_index(uint16_t code);

// One report of the mouse: what its events said up to their SYN_REPORT.
struct Frame {
  Micros time = 0;
  int dx = 0, dy = 0;                       // counts, +y down
  int wheel = 0, hwheel = 0;                // detents, + up and right
  int wheel_hi_res = 0, hwheel_hi_res = 0;  // 120ths of a detent
  uint8_t buttons = 0;                      // held at the end of the frame
  uint8_t pressed = 0, released = 0;        // changed in it
  bool after_loss = false;  // the kernel lost events just before it: no interval to it
  bool moved() const { return dx != 0 || dy != 0; }
};

// Gathers a device's events into frames. A frame is a SYN_REPORT that carries motion, a wheel
// or a button change; an empty one, or one of other events only, is none. The events from a
// SYN_DROPPED to the next SYN_REPORT are lost and the frame after them is marked.
class FrameAssembler {
 public:
  std::optional<Frame> add(const InputEvent& event);

 private:
  Frame next_;
  uint8_t buttons_ = 0;
  bool news_ = false, dropping_ = false, lost_ = false;
};

}  // namespace mtest::report
