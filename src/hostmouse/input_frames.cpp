/*
 * Folds raw events into running state until a SYN_REPORT closes the frame, and gives a report only
 * if there is news in it. Motion starts from zero with each frame, while held buttons carry over,
 * with the last reported ones kept beside them.
 */
#include "hostmouse/input_frames.h"

#include <linux/input-event-codes.h>

namespace hostmouse {

namespace {
uint8_t button_bit(uint16_t code) {
  switch (code) {
    case BTN_LEFT:
      return 1;
    case BTN_RIGHT:
      return 2;
    case BTN_MIDDLE:
      return 4;
    default:
      return 0;
  }
}
}  // namespace

std::optional<MouseFrame> InputFrames::add(const InputEvent& e) {
  if (e.type == EV_SYN) {
    if (e.code == SYN_DROPPED) {
      dropped_ = true;
      dx_ = dy_ = 0;  // what came of this frame before the loss
      // A button change gathered before the loss must still be reported: held 1 against reported 0
      // leaves news standing, though the motion is gone.
      news_ = buttons_ != reported_;
    } else if (e.code == SYN_REPORT) {
      bool report = news_;
      MouseFrame frame{e.time, frame_counts(dx_), frame_counts(dy_), buttons_};
      dx_ = dy_ = 0;
      news_ = dropped_ = false;
      if (!report) return std::nullopt;
      reported_ = buttons_;
      return frame;
    }
    return std::nullopt;
  }
  if (e.type == EV_REL && (e.code == REL_X || e.code == REL_Y)) {
    if (dropped_) return std::nullopt;
    (e.code == REL_X ? dx_ : dy_) += e.value;
    news_ = news_ || e.value != 0;
  } else if (e.type == EV_KEY && e.value != 2) {  // 2: a key's autorepeat
    uint8_t bit = button_bit(e.code);
    uint8_t held = uint8_t(e.value ? buttons_ | bit : buttons_ & ~bit);
    news_ = news_ || held != buttons_;
    buttons_ = held;
  }
  return std::nullopt;
}

}  // namespace hostmouse
