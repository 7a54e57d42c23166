#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostmouse/choice.h"
#include "mtest/report/frames.h"
#include "mtest/report/summary.h"

namespace mtest::report {

// The mouse the report reads: the raw events of an input device or of a recording.
class Source {
 public:
  virtual ~Source() = default;
  // To wait on for events; -1 when there is nothing to wait on.
  virtual int fd() const = 0;
  // Its events come as they happen (a device, a FIFO), not all at once (a file).
  virtual bool live() const = 0;
  // Takes the events that have come; false once no more will.
  virtual bool read(std::vector<InputEvent>& out) = 0;
  // Why the events stopped, when a fault stopped them; empty otherwise.
  virtual const std::string& ended() const = 0;
  virtual const MouseIdentity& identity() const = 0;
  // The buttons the device says it has, as Frame::buttons has them.
  virtual uint8_t buttons() const = 0;
};

struct SourceOpening {
  std::unique_ptr<Source> source;
  std::string error;  // why it cannot be read
};

SourceOpening open_source(const hostmouse::Choice& choice);

}  // namespace mtest::report
