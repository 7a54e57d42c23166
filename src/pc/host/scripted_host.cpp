#include "pc/host/scripted_host.h"

#include <algorithm>

#include "hostmouse/recording.h"

namespace pc {

namespace {
// A program that keeps pausing after the script is used up ends its run after this long.
constexpr Micros kAfterScript = 3600 * kSecond;
// A program still polling this long after the script is used up waits for input that will
// not come: the run ends.
constexpr Micros kIdleAfterScript = kSecond;
}  // namespace

ScriptedHost& ScriptedHost::wait(Micros duration) {
  script_time_ += duration;
  return *this;
}

ScriptedHost& ScriptedHost::add(std::variant<HostEvent, Checkpoint> what) {
  steps_.push_back({script_time_, std::move(what)});
  return *this;
}

ScriptedHost& ScriptedHost::pointer_event() {
  return add(HostEvent{pointer_});
}

ScriptedHost& ScriptedHost::move_to_pixel(int x, int y) {
  pointer_.x = x;
  pointer_.y = y;
  return pointer_event();
}

ScriptedHost& ScriptedHost::press(uint8_t button_bits) {
  pointer_.buttons = uint8_t(pointer_.buttons | button_bits);
  return pointer_event();
}

ScriptedHost& ScriptedHost::release(uint8_t button_bits) {
  pointer_.buttons = uint8_t(pointer_.buttons & ~button_bits);
  return pointer_event();
}

ScriptedHost& ScriptedHost::key(uint8_t ch, uint8_t scan) {
  return add(HostEvent{KeyEvent{ch, scan}});
}

ScriptedHost& ScriptedHost::type(const std::string& text) {
  // Scan codes of the PC keyboard for the keys a test types.
  static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const uint8_t first_scan[] = {2, 16, 30, 44};
  for (char c : text) {
    uint8_t scan = 0;
    if (c == '\r') scan = 28;
    if (c == ' ') scan = 57;
    if (c == '\b') scan = 14;
    if (c == 27) scan = 1;
    for (size_t r = 0; r < 4 && scan == 0; ++r) {
      size_t at = rows[r].find(char(std::tolower(static_cast<unsigned char>(c))));
      if (at != std::string::npos) scan = uint8_t(first_scan[r] + at);
    }
    key(uint8_t(c), scan);
    wait_ms(20);
  }
  return *this;
}

ScriptedHost& ScriptedHost::play(const std::vector<hostmouse::InputEvent>& recording) {
  if (recording.empty()) return *this;
  for (const hostmouse::MouseFrame& frame : hostmouse::recording_reports(recording, script_time_)) {
    script_time_ = frame.time;
    add(HostEvent{MotionEvent{frame.dx, frame.dy, frame.buttons}});
  }
  return *this;
}

ScriptedHost& ScriptedHost::checkpoint(const std::string& name) {
  return add(Checkpoint{name});
}

ScriptedHost& ScriptedHost::click_cell(int col, int row, uint8_t button_bits) {
  move_to_cell(col, row).wait_ms(30).press(button_bits).wait_ms(60).release(button_bits);
  return wait_ms(30);
}

ScriptedHost& ScriptedHost::stall(Micros at, Micros length) {
  auto later = std::upper_bound(stalls_.begin(), stalls_.end(), at,
                                [](Micros t, const Stall& s) { return t < s.at; });
  stalls_.insert(later, {at, length});
  return *this;
}

const Snapshot& ScriptedHost::at(const std::string& name) const {
  auto it = snapshots_.find(name);
  if (it == snapshots_.end()) throw std::out_of_range("no checkpoint " + name);
  return it->second;
}

Micros ScriptedHost::take_events(std::vector<TimedEvent>& out) {
  while (!steps_.empty() && steps_.front().time <= now_) {
    auto* event = std::get_if<HostEvent>(&steps_.front().what);
    if (!event) break;  // a checkpoint waits until the program has handled what came before
    out.push_back({steps_.front().time, *event});
    steps_.pop_front();
  }
  return now_;
}

bool ScriptedHost::advance(Micros t) {
  t = std::max(now_, t);
  if (stalls_.empty() || stalls_.front().at > t) {
    now_ = t;
    return false;
  }
  now_ = std::max(t, stalls_.front().at + stalls_.front().length);
  stalls_.pop_front();
  return true;
}

void ScriptedHost::wait(Micros deadline, WaitKind kind) {
  for (;;) {
    if (steps_.empty()) {
      Micros limit = kind == WaitKind::idle ? kIdleAfterScript : kAfterScript;
      if (!used_up_at_) used_up_at_ = std::max(now_, script_time_);
      if (deadline > *used_up_at_ + limit) throw ScriptEnded();
      advance(deadline);
      return;
    }
    Step& step = steps_.front();
    if (step.time <= now_) {
      auto* cp = std::get_if<Checkpoint>(&step.what);
      if (!cp) return;  // events are due: the machine takes them now
      snapshots_[cp->name] = Snapshot{last_frame_, bells_, now_};
      steps_.pop_front();
      continue;
    }
    if (step.time > deadline) {
      advance(deadline);
      return;
    }
    if (advance(step.time)) return;
  }
}

}  // namespace pc
