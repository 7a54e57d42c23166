#pragma once
#include <memory>
#include <string>
#include <vector>

#include "hostmouse/choice.h"
#include "hostmouse/input_frames.h"

namespace hostmouse {

// A mouse of the host that counts: a Linux input device, or a recording of one. Its reports
// carry their times on CLOCK_MONOTONIC (timing::monotonic_now).
class HostMouse {
 public:
  virtual ~HostMouse() = default;
  // A descriptor to wait on for reports; -1 when there is nothing to wait on.
  virtual int fd() const = 0;
  // When a report already read falls due (a recording plays at its own pace), or kForever.
  virtual Micros next_due() const { return kForever; }
  // Takes the reports due by `now`.
  virtual void read(Micros now, std::vector<MouseFrame>& out) = 0;
  // The emulated mouse was set: a device that can be set too follows.
  virtual void set_rate(int /*samples_per_second*/) {}
  virtual void set_resolution(int /*code*/) {}
  // Why the reports stopped (the device went away, the recording broke off), to be said once
  // the screen is given back; empty while all is well.
  const std::string& ended() const { return ended_; }

 protected:
  std::string ended_;
};

struct HostMouseOpening {
  std::unique_ptr<HostMouse> mouse;  // none for the terminal's mouse
  std::string error;                 // why it cannot be used
};

// Opens what the setting names: a device (`auto` or a path), or a recording (a regular file or
// a FIFO) that plays from `now`.
HostMouseOpening open_host_mouse(const Choice& choice, Micros now);

// A recording, from a file read whole at once or a FIFO read as it is written.
HostMouseOpening open_recording(const std::string& path, Micros now);

// What --list-mice prints: the input devices that qualify as mice, the one `auto` takes, and
// what could not be read.
std::string list_mice();

}  // namespace hostmouse
