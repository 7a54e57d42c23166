#include "term/gpm.h"

#include <gpm.h>
#include <poll.h>

namespace term {

GpmMouse::~GpmMouse() {
  close();
}

bool GpmMouse::open() {
  Gpm_Connect connect{};
  connect.eventMask = GPM_MOVE | GPM_DRAG | GPM_DOWN | GPM_UP;
  connect.defaultMask = 0;  // every report is ours: gpm draws no pointer of its own
  connect.minMod = 0;
  connect.maxMod = uint16_t(~0u);
  int fd = Gpm_Open(&connect, 0);
  if (fd >= 0) {
    fd_ = fd;
    return true;
  }
  // -2: gpm would only pass on the xterm reports, which the terminal gives us itself.
  if (fd == -2) Gpm_Close();
  return false;
}

void GpmMouse::close() {
  if (fd_ < 0) return;
  Gpm_Close();
  fd_ = -1;
}

void GpmMouse::read(std::vector<TermEvent>& out) {
  pollfd ready{fd_, POLLIN, 0};
  while (fd_ >= 0 && poll(&ready, 1, 0) > 0) {
    Gpm_Event event{};
    if (Gpm_GetEvent(&event) <= 0) {
      close();  // the daemon went away: the terminal's own reports remain
      return;
    }
    auto bits =
        uint8_t((event.buttons & GPM_B_LEFT ? 1 : 0) | (event.buttons & GPM_B_RIGHT ? 2 : 0) |
                (event.buttons & GPM_B_MIDDLE ? 4 : 0));
    if (event.type & GPM_DOWN) {
      buttons_ = uint8_t(buttons_ | bits);
    } else if (event.type & GPM_UP) {
      buttons_ = uint8_t(buttons_ & ~bits);
    } else {
      buttons_ = bits;  // a move or a drag reports the buttons held
    }
    out.push_back(TermMouse{event.x - 1, event.y - 1, buttons_});
  }
}

}  // namespace term
