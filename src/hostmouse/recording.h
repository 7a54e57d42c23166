#pragma once
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostmouse/event_source.h"
#include "hostmouse/input_frames.h"

namespace hostmouse {

// A recording of an input device in the text form evemu-record writes: comments (#), the
// device's description (N:, I:, P:, B:, A:, L:, S: lines), then one event a line,
// "E: SECONDS.MICROS TYPE CODE VALUE" with TYPE and CODE in hex. A file of E: lines alone
// will do.
class RecordingReader {
 public:
  // No line of a recording is longer: a longer one is refused rather than held.
  static constexpr size_t kLongestLine = 4096;

  // Reads one line (without its newline). Returns the event it holds, if any; a line that
  // does not parse leaves error() set.
  std::optional<InputEvent> line(std::string_view text);
  const std::string& error() const { return error_; }
  size_t line_number() const { return line_number_; }
  // The device as the description says it: its N: and I: lines.
  const std::string& name() const { return name_; }
  const DeviceIds& ids() const { return ids_; }

 private:
  void describe(std::string_view line);

  std::string error_;
  size_t line_number_ = 0;
  std::string name_;
  DeviceIds ids_;
};

// The text of a recording taken in pieces as it comes (from a FIFO, or a file a block at a
// time): the events of its whole lines, one at a time, holding no more than a line and a piece.
class RecordingText {
 public:
  // Takes the next piece; only once next() has given all it could.
  void feed(std::string_view piece);
  // The text is over: the last line is whole even without a newline.
  void finish() { finished_ = true; }
  // The next event of the lines taken so far; nothing when the text taken so far has no more,
  // or from a line that does not parse on (error() says which and why).
  std::optional<InputEvent> next();
  // "line N: why", once a line did not parse.
  const std::string& error() const { return error_; }
  const RecordingReader& reader() const { return reader_; }

 private:
  std::string pending_;
  size_t at_ = 0;  // where the next line starts
  bool finished_ = false;
  RecordingReader reader_;
  std::string error_;
};

struct Recording {
  std::vector<InputEvent> events;  // stamped as recorded
  std::string error;               // "line N: ..." when the text does not parse
};

// A whole recording, read at once.
Recording read_recording(std::istream& in);

// The reports of a recording played from `start`: each frame at the stamped time after the
// one before it, except where a new stretch begins (see Stretches).
std::vector<MouseFrame> recording_reports(const std::vector<InputEvent>& events, Micros start);

}  // namespace hostmouse
