#include "pc/pointing.h"

namespace pc {

void DirectMouse::host_pointer(const PointerEvent& event, Micros /*now*/) {
  MouseReport r;
  if (seen_) {
    r.dx = (event.x - last_.x) * 8 / 8;
    r.dy = (event.y - last_.y) * 16 / 8;
  }
  r.buttons = event.buttons;
  r.host_x = event.x;
  r.host_y = event.y;
  last_ = event;
  seen_ = true;
  driver_.report(r);
}

}  // namespace pc
