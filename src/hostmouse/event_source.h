#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hostmouse/choice.h"
#include "timing/micros.h"

namespace hostmouse {

using timing::kForever;
using timing::kMillisecond;
using timing::kSecond;
using timing::Micros;

// One event of a Linux input device, with its stamp: CLOCK_MONOTONIC for a device, the
// recorded stamp for a recording.
struct InputEvent {
  Micros time = 0;
  uint16_t type = 0, code = 0;
  int32_t value = 0;
  bool operator==(const InputEvent&) const = default;
};

class PsmouseAttributes;

// What a device says of itself beside its name: evdev's input_id, 0 where not known.
struct DeviceIds {
  uint16_t bus = 0, vendor = 0, product = 0;
};

// Where a mouse's raw events come from: a Linux input device (libevdev, stamped on
// CLOCK_MONOTONIC, grabbed when asked), or a recording of one in evemu-record's text (a file
// or a FIFO, read line by line as it is taken). Every event comes through as the device gave
// it: wheels, every button, SYN_DROPPED (after which a device gives the state that changed
// meanwhile, up to a SYN_REPORT).
class EventSource {
 public:
  virtual ~EventSource() = default;
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;

  // The next event, when one is at hand; nothing when none has come yet, or at the end.
  virtual std::optional<InputEvent> next() = 0;
  // What to poll (POLLIN) for more once next() has given nothing; -1 when there is nothing
  // to wait for: a file's next line is always at hand, and an ended source gives no more.
  virtual int fd() const = 0;
  // A device's stamps are on CLOCK_MONOTONIC (timing::monotonic_now); a recording's are its
  // own, from whenever it was made.
  virtual bool stamped_on_host_clock() const = 0;
  // The psmouse attributes of a PS/2 mouse that Linux's psmouse driver runs; null otherwise.
  virtual PsmouseAttributes* psmouse() { return nullptr; }
  // Whether the device says it has the event (a button, a high-resolution wheel); a
  // recording does not say.
  virtual bool has_code(uint16_t /*type*/, uint16_t /*code*/) const { return false; }

  // The device's or the recording's path, and the device's name and ids (a recording's N:
  // and I: lines, once its first event is read).
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  const DeviceIds& ids() const { return ids_; }
  // No more events come: the recording is over, or a fault ended it.
  bool ended() const { return ended_; }
  // The fault that ended it, for the user: the device went away, a line of the recording did
  // not parse (with its number). Empty at a recording's plain end and while all is well.
  const std::string& fault() const { return fault_; }

 protected:
  EventSource(std::string path, std::string name)
      : path_(std::move(path)), name_(std::move(name)) {}
  void describe(std::string name, DeviceIds ids) {
    name_ = std::move(name);
    ids_ = ids;
  }
  void end(std::string fault = "") {
    ended_ = true;
    fault_ = std::move(fault);
  }

 private:
  std::string path_, name_;
  DeviceIds ids_;
  bool ended_ = false;
  std::string fault_;
};

struct EventSourceOpening {
  std::unique_ptr<EventSource> source;  // none for the terminal's mouse, or on an error
  std::string error;                    // why it cannot be used, for the user
};

// Opens what the setting names: a device (`auto`, or the path of an input device) or a
// recording (a regular file, checked whole before anything starts, or a FIFO). Nothing for the
// terminal's own mouse.
EventSourceOpening open_event_source(const Choice& choice);

// What --list-mice prints: the input devices that qualify as mice, the one `auto` takes, and
// what could not be read.
std::string list_mice();

}  // namespace hostmouse
