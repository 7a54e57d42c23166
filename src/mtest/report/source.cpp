/*
 * Reads a recording whole when it is opened and hands its events over in one piece, as a Source
 * with nothing to wait on.
 */
#include "mtest/report/source.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "hostmouse/recording.h"

namespace mtest::report {

namespace {

// A recording file, read whole.
class RecordingFile : public Source {
 public:
  RecordingFile(std::vector<InputEvent> events, std::string path)
      : events_(std::move(events)), identity_{"", std::move(path)} {}
  int fd() const override { return -1; }
  bool live() const override { return false; }
  // False comes with the events, not after them, so a caller must use out before it heeds the
  // result. The events are moved out and can be read once.
  bool read(std::vector<InputEvent>& out) override {
    out = std::move(events_);
    return false;
  }
  const std::string& ended() const override { return ended_; }
  const MouseIdentity& identity() const override { return identity_; }
  // A recording declares no buttons here; Analysis still lists the ones used.
  uint8_t buttons() const override { return 0; }

 private:
  std::vector<InputEvent> events_;
  MouseIdentity identity_;
  std::string ended_;
};

}  // namespace

SourceOpening open_source(const hostmouse::Choice& choice) {
  SourceOpening r;
  std::ifstream in(choice.path);
  if (!in) {
    r.error = choice.path + ": " + std::strerror(errno);
    return r;
  }
  hostmouse::Recording recording = hostmouse::read_recording(in);
  // Parse errors end the opening, so no source is made from part of a recording.
  if (!recording.error.empty()) {
    r.error = "the recording " + choice.path + " does not parse: " + recording.error;
    return r;
  }
  r.source = std::make_unique<RecordingFile>(std::move(recording.events), choice.path);
  return r;
}

}  // namespace mtest::report
