/*
 * Gathers events into one pending frame and hands it out at SYN_REPORT if it carries anything. The
 * state of the buttons lasts from frame to frame, while the counts start again at 0. After
 * SYN_DROPPED, events are ignored up to the next SYN_REPORT.
 */
#include "mtest/report/frames.h"

namespace mtest::report {

int button_index(uint16_t code) {
  return code >= BTN_LEFT && code < BTN_LEFT + kButtonCount ? code - BTN_LEFT : -1;
}

std::optional<Frame> FrameAssembler::add(const InputEvent& e) {
  if (e.type == EV_SYN) {
    if (e.code == SYN_DROPPED) {
      dropping_ = lost_ = true;
      next_ = Frame{};
      news_ = false;
    } else if (e.code == SYN_REPORT) {
      if (dropping_) {
        dropping_ = false;  // the next frame is whole again
        return std::nullopt;
      }
      if (!news_) return std::nullopt;
      Frame frame = next_;
      frame.time = e.time;
      frame.buttons = buttons_;
      frame.after_loss = lost_;
      next_ = Frame{};
      // The mark of a loss is cleared only with a frame handed out, so empty reports in between do
      // not use it up.
      news_ = lost_ = false;
      return frame;
    }
    return std::nullopt;
  }
  if (dropping_) return std::nullopt;
  if (e.type == EV_KEY) {
    int index = button_index(e.code);
    if (index < 0 || e.value == 2) return std::nullopt;  // 2: a key's autorepeat
    const uint8_t bit = uint8_t(1u << index);
    const bool down = e.value != 0;
    // A repeated state is no change; without this test the toggle below would flip the bit
    // wrongly.
    if (down == bool(buttons_ & bit)) return std::nullopt;
    buttons_ ^= bit;
    (down ? next_.pressed : next_.released) |= bit;
    news_ = true;
  } else if (e.type == EV_REL && e.value != 0) {
    int* axis = nullptr;
    switch (e.code) {
      case REL_X:
        axis = &next_.dx;
        break;
      case REL_Y:
        axis = &next_.dy;
        break;
      case REL_WHEEL:
        axis = &next_.wheel;
        break;
      case REL_HWHEEL:
        axis = &next_.hwheel;
        break;
      case REL_WHEEL_HI_RES:
        axis = &next_.wheel_hi_res;
        break;
      case REL_HWHEEL_HI_RES:
        axis = &next_.hwheel_hi_res;
        break;
      default:
        return std::nullopt;
    }
    *axis = hostmouse::frame_counts(int64_t(*axis) + e.value);
    news_ = true;
  }
  return std::nullopt;
}

}  // namespace mtest::report
