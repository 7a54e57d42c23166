#pragma once
#include "pc/clock.h"
#include "pc/host.h"
#include "pc/mouse_driver.h"

namespace pc {

// The mouse hardware between the host pointer and the driver. A device may report at once
// or on its own schedule (a PS/2 mouse at its sample rate, a serial mouse at its line speed).
class PointingHardware {
 public:
  virtual ~PointingHardware() = default;
  virtual void host_pointer(const PointerEvent& event, Micros now) = 0;
  virtual Micros next_deadline() const { return kForever; }
  virtual void run_until(Micros /*now*/) {}
};

// Reports every host movement to the driver at once, in mickeys at the default ratio of
// 8 mickeys per 8 pixels across and 16 per 8 pixels down.
class DirectMouse : public PointingHardware {
 public:
  explicit DirectMouse(MouseDriver& driver) : driver_(driver) {}
  void host_pointer(const PointerEvent& event, Micros now) override;

 private:
  MouseDriver& driver_;
  PointerEvent last_{};
  bool seen_ = false;
};

}  // namespace pc
