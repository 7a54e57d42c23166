#pragma once
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostmouse/input_frames.h"

namespace hostmouse {

// A recording of an input device in the text form evemu-record writes: comments (#), the
// device's description (N:, I:, P:, B:, A:, L:, S: lines), then one event a line,
// "E: SECONDS.MICROS TYPE CODE VALUE" with TYPE and CODE in hex. A file of E: lines alone
// will do.
class RecordingReader {
 public:
  // Reads one line (without its newline). Returns the event it holds, if any; a line that
  // does not parse leaves error() set.
  std::optional<InputEvent> line(std::string_view text);
  const std::string& error() const { return error_; }
  size_t line_number() const { return line_number_; }

 private:
  std::string error_;
  size_t line_number_ = 0;
};

struct Recording {
  std::vector<InputEvent> events;  // stamped as recorded
  std::string error;               // "line N: ..." when the text does not parse
};

Recording read_recording(std::istream& in);

// The reports of a recording played from `start`: an event stamped t is due at
// start + (t - t0), t0 the first event's stamp.
std::vector<MouseFrame> recording_reports(const std::vector<InputEvent>& events, Micros start);

}  // namespace hostmouse
