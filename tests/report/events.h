/*
 * Builds timed input events for the report tests by chained calls. Each builder appends to the one
 * vector and returns the stream itself, and analysed() then feeds the list to a new Analysis in
 * the order of the calls. Nothing sorts by time, so a chain has to be written in time order.
 */
#pragma once
// Synthetic event streams of a mouse, as its device would deliver them.
#include <linux/input-event-codes.h>

#include <vector>

#include "hostmouse/input_frames.h"
#include "mtest/report/analysis.h"

namespace report_test {

using hostmouse::InputEvent;
using hostmouse::kMillisecond;
using hostmouse::kSecond;
using hostmouse::Micros;

struct Stream {
  std::vector<InputEvent> events;

  Stream& event(Micros t, uint16_t type, uint16_t code, int value) {
    events.push_back({t, type, code, value});
    return *this;
  }
  Stream& syn(Micros t) { return event(t, EV_SYN, SYN_REPORT, 0); }
  // A zero count gives no event, yet the SYN_REPORT is still written: move(t, 0, 0) is an empty
  // frame.
  Stream& move(Micros t, int dx, int dy) {
    if (dx) event(t, EV_REL, REL_X, dx);
    if (dy) event(t, EV_REL, REL_Y, dy);
    return syn(t);
  }
  Stream& button(Micros t, uint16_t code, bool down) { return event(t, EV_KEY, code, down).syn(t); }
  // Two frames: click(1300000, 90000) presses at 1300000 and releases at 1390000.
  Stream& click(Micros t, Micros held, uint16_t code = BTN_LEFT) {
    return button(t, code, true).button(t + held, code, false);
  }
  Stream& wheel(Micros t, int detents, int hi_res = 0) {
    if (hi_res) event(t, EV_REL, REL_WHEEL_HI_RES, hi_res);
    if (detents) event(t, EV_REL, REL_WHEEL, detents);
    return syn(t);
  }
  // `count` frames `period` apart from `start`, each of the same counts.
  Stream& steady(Micros start, Micros period, int count, int dx = 1, int dy = 0) {
    for (int i = 0; i < count; ++i) move(start + i * period, dx, dy);
    return *this;
  }
};

inline mtest::report::Analysis analysed(const Stream& s, Micros chatter = 30 * kMillisecond) {
  mtest::report::Analysis a(chatter);
  for (const InputEvent& e : s.events) a.add(e);
  return a;
}

}  // namespace report_test
