// A mouse's input events gathered into reports, and the reports' counts as packets carry them.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "hostmouse/input_frames.h"
#include "pc/host_motion.h"

namespace {

using hostmouse::InputEvent;
using hostmouse::MouseFrame;

struct FramesCase {
  const char* name;
  std::vector<InputEvent> events;
  std::vector<MouseFrame> reports;
};

InputEvent rel(hostmouse::Micros t, uint16_t code, int value) {
  return {t, EV_REL, code, value};
}
InputEvent key(hostmouse::Micros t, uint16_t code, int value) {
  return {t, EV_KEY, code, value};
}
InputEvent syn(hostmouse::Micros t, uint16_t code = SYN_REPORT) {
  return {t, EV_SYN, code, 0};
}

void PrintTo(const FramesCase& c, std::ostream* out) {
  *out << c.name;
}

class Frames : public testing::TestWithParam<FramesCase> {};

TEST_P(Frames, GiveOneReportPerFrame) {
  hostmouse::InputFrames frames;
  std::vector<MouseFrame> reports;
  for (const InputEvent& e : GetParam().events)
    if (auto r = frames.add(e)) reports.push_back(*r);
  EXPECT_EQ(reports, GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(
    Events, Frames,
    testing::Values(
        FramesCase{"CountsAddUpWithinAFrameAndYStaysDown",
                   {rel(10, REL_X, 3), rel(10, REL_Y, -2), rel(10, REL_X, 4), syn(10),
                    rel(18, REL_Y, 5), syn(18)},
                   {{10, 7, -2, 0}, {18, 0, 5, 0}}},
        FramesCase{
            "EachButtonItsBitAndAChordBoth",
            {key(5, BTN_LEFT, 1), syn(5), key(9, BTN_RIGHT, 1), syn(9), key(12, BTN_MIDDLE, 1),
             key(12, BTN_LEFT, 0), syn(12), key(20, BTN_RIGHT, 0), key(20, BTN_MIDDLE, 0), syn(20)},
            {{5, 0, 0, 1}, {9, 0, 0, 3}, {12, 0, 0, 6}, {20, 0, 0, 0}}},
        FramesCase{"ButtonsHeldRideOnLaterMotion",
                   {key(1, BTN_LEFT, 1), rel(1, REL_X, 1), syn(1), rel(9, REL_X, -1), syn(9)},
                   {{1, 1, 0, 1}, {9, -1, 0, 1}}},
        FramesCase{"AWheelOrASideButtonOrAnAutorepeatIsNoReport",
                   {rel(1, REL_WHEEL, 1), syn(1), key(2, BTN_SIDE, 1), syn(2), key(3, BTN_LEFT, 1),
                    syn(3), key(4, BTN_LEFT, 2), syn(4), rel(5, REL_X, 0), syn(5)},
                   {{3, 0, 0, 1}}},
        FramesCase{"EventsLostDropTheMotionOfTheirFrame",
                   {rel(1, REL_X, 5), syn(1, SYN_DROPPED), rel(1, REL_X, 7), syn(1),
                    rel(9, REL_X, 2), syn(9)},
                   {{9, 2, 0, 0}}},
        // libevdev's account after a loss: the buttons as they are now.
        FramesCase{"ButtonsAfterALossAreTheirStateNow",
                   {key(1, BTN_LEFT, 1), rel(1, REL_X, 5), syn(1, SYN_DROPPED), key(1, BTN_LEFT, 0),
                    key(1, BTN_RIGHT, 1), syn(1), key(2, BTN_LEFT, 1), syn(2, SYN_DROPPED), syn(2)},
                   {{1, 0, 0, 2}, {2, 0, 0, 3}}},
        FramesCase{"CountsBeyondAnIntStopAtItsLimit",
                   {rel(1, REL_X, 2147483647), rel(1, REL_X, 2147483647),
                    rel(1, REL_Y, -2147483647 - 1), rel(1, REL_Y, -2147483647 - 1), syn(1)},
                   {{1, 2147483647, -2147483647, 0}}}),
    [](const auto& p) { return std::string(p.param.name); });

struct Carry {
  std::vector<std::pair<int, int>> frames;
  std::vector<std::pair<int, int>> packets;  // one a frame, then what the stop sends
};

// The 9 bits of a PS/2 packet's counts.
TEST(FrameCounts, WhatDoesNotFitGoesInTheNextPacketsAndNothingIsLost) {
  const Carry cases[] = {
      {{{5, -3}, {255, -256}}, {{5, -3}, {255, -256}}},
      {{{300, -10}, {10, 0}}, {{255, -10}, {55, 0}}},
      {{{300, 0}}, {{255, 0}, {45, 0}}},
      {{{-600, 700}, {1, 1}}, {{-256, 255}, {-256, 255}, {-87, 191}}},
  };
  for (const Carry& c : cases) {
    pc::FrameCounts counts(-256, 255);
    std::vector<std::pair<int, int>> packets;
    for (auto [dx, dy] : c.frames) {
      counts.add(dx, dy);
      packets.push_back(counts.take());
    }
    while (counts.carrying()) packets.push_back(counts.take());
    EXPECT_EQ(packets, c.packets) << c.frames.front().first;
  }
}

// Counts that no mouse makes (a recording may hold anything) add up without overflow, and no
// more than a second of full packets is carried.
TEST(FrameCounts, NoMoreThanASecondOfPacketsIsCarried) {
  constexpr int kMost = std::numeric_limits<int>::max();
  pc::FrameCounts counts(-256, 255);
  counts.add(kMost, -kMost);
  counts.add(kMost, -kMost);
  int packets = 0, x = 0, y = 0;
  for (; counts.carrying(); ++packets) {
    auto [dx, dy] = counts.take();
    x += dx;
    y += dy;
  }
  EXPECT_EQ(std::pair(x, y), std::pair(pc::kMostCarried, -pc::kMostCarried));
  EXPECT_EQ(packets, 201);
}

}  // namespace
