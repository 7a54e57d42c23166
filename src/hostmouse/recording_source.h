#pragma once
#include <string>

#include "hostmouse/event_source.h"

namespace hostmouse {

// A recording as an event source: a regular file, checked whole (a line at a time, none kept)
// before anything starts so that a fault is said at once with its line, then read as it is
// taken; or a FIFO, read as it is written, a fault said when its line comes.
EventSourceOpening open_recording(const std::string& path);

}  // namespace hostmouse
