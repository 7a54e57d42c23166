#pragma once
#include "pc/clock.h"
#include "pc/host.h"

namespace pc {

// The mouse hardware between the host pointer and the driver. A device reports on its own
// schedule: a PS/2 mouse at its sample rate, a serial mouse at its line speed.
class PointingHardware {
 public:
  virtual ~PointingHardware() = default;
  virtual void host_pointer(const PointerEvent& event, Micros now) = 0;
  virtual Micros next_deadline() const { return kForever; }
  virtual void run_until(Micros /*now*/) {}
};

}  // namespace pc
