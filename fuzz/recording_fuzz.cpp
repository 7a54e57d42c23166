// Feeds arbitrary text to the recording reader, whole and in pieces as a FIFO gives it: the
// two must read the same events or fail on the same line. What it reads goes on as frames
// through the playout (whatever the stamps, in order, never before what has been played) and
// through the emulated PC, its mouse and its driver, polled as a program polls them.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "hostmouse/input_frames.h"
#include "hostmouse/playout.h"
#include "hostmouse/recording.h"
#include "pc/host/scripted_host.h"
#include "pc/machine.h"

using namespace hostmouse;

namespace {

// The text in pieces of `size`, the last one ended by the end of the text.
RecordingText in_pieces(std::string_view text, size_t size, std::vector<InputEvent>& events) {
  RecordingText pieces;
  for (size_t at = 0; at < text.size(); at += size) {
    pieces.feed(text.substr(at, size));
    while (auto e = pieces.next()) events.push_back(*e);
  }
  pieces.finish();
  while (auto e = pieces.next()) events.push_back(*e);
  return pieces;
}

// Read at a millisecond a frame, by a machine a few milliseconds behind.
void play_out(const std::vector<InputEvent>& events, bool host_clock) {
  InputFrames frames;
  Playout playout(host_clock);
  Micros last = -1, now = 0;
  for (const InputEvent& e : events) {
    auto frame = frames.add(e);
    if (!frame) continue;
    now += kMillisecond;
    const Micros played = now - (now / kMillisecond % 7) * kMillisecond;
    const Micros at = playout.place(frame->time, now, played);
    if (at <= last || at < played) std::abort();
    last = at;
  }
}

void through_the_pc(const std::vector<InputEvent>& events, pc::MouseKind kind) {
  pc::ScriptedHost host;
  pc::Settings settings;
  settings.mouse = kind;
  pc::Machine machine(settings, host);
  host.wait_ms(100).play(events);
  try {
    for (int i = 0; i < 20000; ++i) {
      pc::Regs r;
      r.ax = i % 2 ? 3 : 11;  // the buttons and position, the motion counters
      machine.interrupt(0x33, r);
    }
  } catch (const pc::ScriptEnded&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  const Recording whole = read_recording(in);
  if (!whole.error.empty() && !whole.error.starts_with("line ")) std::abort();
  std::vector<InputEvent> events;
  const RecordingText pieces = in_pieces(text, 1 + size % 97, events);
  if (pieces.error() != whole.error) std::abort();
  if (!whole.error.empty()) return 0;
  if (events != whole.events) std::abort();

  play_out(whole.events, size % 2 == 0);
  const pc::MouseKind kinds[] = {pc::MouseKind::ps2, pc::MouseKind::microsoft,
                                 pc::MouseKind::pcmouse};
  through_the_pc(whole.events, kinds[size % 3]);
  return 0;
}
