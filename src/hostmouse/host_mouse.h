#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostmouse/choice.h"
#include "hostmouse/event_source.h"
#include "hostmouse/input_frames.h"
#include "hostmouse/playout.h"

namespace hostmouse {

// A mouse of the host that counts, as reports at their times: a Linux input device or a
// recording of one (an EventSource), its events gathered into frames and each frame played at
// the time Playout gives it. A recording is read only as far as is due soon, so that what it
// holds is never all in memory however long it is.
class HostMouse {
 public:
  explicit HostMouse(std::unique_ptr<EventSource> source);

  // A descriptor to wait on for reports; -1 when there is nothing to wait on (the next report
  // is already read, or falls due with time alone).
  int fd() const;
  // When a report read falls due, or the source is to be read again; kForever for neither.
  Micros next_due() const;
  // Takes the reports due by `now`. Those read now are played no earlier than `played`, the
  // time up to which reports may have been played already (no later than `now`).
  void read(Micros now, Micros played, std::vector<MouseFrame>& out);
  void read(Micros now, std::vector<MouseFrame>& out) { read(now, now, out); }

  // The emulated PS/2 mouse was set: a PS/2 mouse of the host's kernel that may be set
  // follows.
  void set_rate(int samples_per_second);
  void set_resolution(int code);
  // A PS/2 mouse of the host's kernel, its rate and resolution code (0-3) as found.
  struct Ps2Values {
    int rate = 100, resolution = 2;
  };
  std::optional<Ps2Values> ps2_values() const;

  // Why the reports stopped (the device went away, the recording broke off), to be said once
  // the screen is given back; empty while all is well and at a recording's plain end.
  const std::string& ended() const { return source_->fault(); }

 private:
  std::unique_ptr<EventSource> source_;
  InputFrames frames_;
  Playout playout_;
  std::deque<MouseFrame> due_;
  // When the source is to be read again without waiting on its descriptor: at once at first,
  // and once half of what was read ahead has played.
  Micros read_again_ = 0;
};

struct HostMouseOpening {
  std::unique_ptr<HostMouse> mouse;  // none for the terminal's mouse
  std::string error;                 // why it cannot be used
};

// Opens what the setting names (open_event_source).
HostMouseOpening open_host_mouse(const Choice& choice);

}  // namespace hostmouse
