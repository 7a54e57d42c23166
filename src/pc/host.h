#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "pc/clock.h"
#include "pc/frame.h"

namespace pc {

// A key as the PC keyboard gives it: the character (0 for extended keys) and the scan code.
struct KeyEvent {
  uint8_t ch = 0, scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

// The host pointer in pixels of the 640 x 200 virtual screen (a cell is 8 x 8), and the
// buttons held: bit 0 left, bit 1 right, bit 2 middle.
struct PointerEvent {
  int x = 0, y = 0;
  uint8_t buttons = 0;
  bool operator==(const PointerEvent&) const = default;
};

// One report of a host mouse that counts (a Linux input device, or a recording of one): the
// counts it moved since its last report, +y down, and the buttons held (bits as above).
struct MotionEvent {
  int dx = 0, dy = 0;
  uint8_t buttons = 0;
  bool operator==(const MotionEvent&) const = default;
};

using HostEvent = std::variant<KeyEvent, PointerEvent, MotionEvent>;

// An event and the host time it happened at: when it was read, or a host mouse's report when
// the device made it.
struct TimedEvent {
  Micros at = 0;
  HostEvent event;
};

enum class WaitKind {
  idle,   // the program polls for input; a host may end a run that waits with nothing to come
  timed,  // a pause of known length
};

// What a machine needs from the outside world. Hosts only move bytes: no PC logic here.
class Host {
 public:
  virtual ~Host() = default;
  virtual Micros now() = 0;
  // Takes the events that have arrived, each with the time it happened, and returns the time
  // by which every event that arrived has been taken: the machine's time does not pass it, so
  // that no event is left behind in the machine's past.
  virtual Micros take_events(std::vector<TimedEvent>& out) = 0;
  // Shows the frame (a host sends only what changed).
  virtual void present(const Frame& frame) = 0;
  // Returns when input may have arrived or at the deadline, whichever comes first.
  virtual void wait(Micros deadline, WaitKind kind) = 0;
  virtual void bell() = 0;
  // The local time of day when the machine starts; the DOS clock runs on from it.
  virtual Micros local_time_of_day() { return 12 * 3600 * kSecond; }
  // The emulated PS/2 mouse was set to a sample rate, or to a resolution (0-3 for 1, 2, 4 and 8
  // counts a millimetre). A host whose mouse can be set too passes it on.
  virtual void mouse_rate_set(int /*samples_per_second*/) {}
  virtual void mouse_resolution_set(int /*code*/) {}
  // Text the program wrote to DOS standard output (code page 437), for a host that shows it
  // again once the screen is given back.
  virtual void standard_output(uint8_t /*ch*/) {}
  // The program set the video mode, which clears the screen: what it wrote to standard output
  // before is no longer to be seen.
  virtual void video_mode_set() {}
};

}  // namespace pc
