// When a host mouse's frames play: at their stamps' spacing however they come, never before
// what has been played, never two at once.
#include "hostmouse/playout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using hostmouse::kMillisecond;
using hostmouse::kSecond;
using hostmouse::Micros;
using hostmouse::Playout;

constexpr Micros ms(double n) {
  return Micros(n * kMillisecond);
}

// A frame stamped `stamp` read at `read`, when frames may have been played up to `played`.
struct Arrival {
  Micros stamp, read, played;
};

std::vector<Micros> place(Playout& p, const std::vector<Arrival>& arrivals) {
  std::vector<Micros> at;
  for (const Arrival& a : arrivals) at.push_back(p.place(a.stamp, a.read, a.played));
  return at;
}

// A 125 Hz mouse from `from`: `count` frames 8 ms apart, each read `late` after its stamp by
// a machine that has played up to the read.
std::vector<Arrival> steady(Micros from, int count, Micros late = 0) {
  std::vector<Arrival> a;
  for (int i = 0; i < count; ++i) a.push_back({from + i * ms(8), from + i * ms(8) + late, 0});
  for (Arrival& x : a) x.played = x.read;
  return a;
}

TEST(Playout, ADeviceReadInTimeKeepsItsStamps) {
  Playout p(true);
  // Read a moment after they were made, by a machine that had run up to the read before.
  EXPECT_EQ(
      place(p, {{ms(1), ms(1.3), ms(0.5)}, {ms(9), ms(9.2), ms(1.3)}, {ms(17), ms(18), ms(9.2)}}),
      (std::vector<Micros>{ms(1), ms(9), ms(17)}));
  EXPECT_EQ(p.delay(), 0);
}

TEST(Playout, ARecordingStartsWhenItsFirstFrameIsRead) {
  Playout p(false);
  // Recorded at 12.5 s of another machine's clock, the writer started 3 s into this program.
  EXPECT_EQ(place(p, {{ms(12500), ms(3000), ms(3000)}, {ms(12508), ms(3008), ms(3008)}}),
            (std::vector<Micros>{ms(3000), ms(3008)}));
}

// A writer that flushes every 64 ms: the first burst sets time zero, and every frame after
// plays 8 ms after the one before.
TEST(Playout, BurstsPlayAtTheStampedSpacing) {
  Playout p(false);
  std::vector<Arrival> a;
  for (int i = 0; i < 64; ++i) {
    Micros burst_end = (i / 8) * ms(64) + ms(56);
    a.push_back({i * ms(8), burst_end, burst_end});
  }
  std::vector<Micros> at = place(p, a);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], ms(56) + Micros(i) * ms(8)) << i;
  EXPECT_EQ(p.delay(), 0);
}

// The first line came at once, the rest in bursts: the delay takes up a burst's length once,
// and the frames keep their spacing after it.
TEST(Playout, ALateBurstSetsADelayThatTheBurstsAfterItKeep) {
  Playout p(false);
  std::vector<Arrival> a{{0, 0, 0}};
  for (int i = 1; i < 65; ++i) {
    Micros burst_end = ((i - 1) / 8 + 1) * ms(64);
    a.push_back({i * ms(8), burst_end, burst_end});
  }
  std::vector<Micros> at = place(p, a);
  EXPECT_EQ(at[1], ms(64)) << "the first of a late burst plays when it is read";
  for (size_t i = 2; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], ms(8)) << i;
  EXPECT_EQ(p.delay(), ms(56));
}

// Stopped while the mouse clicked: what it reads late it has not played yet, so it plays at
// the stamps, a press 30 ms before its release.
TEST(Playout, FramesReadLateByAStoppedProgramKeepTheirStamps) {
  Playout p(true);
  place(p, {{ms(90), ms(90), ms(90)}});
  EXPECT_EQ(place(p, {{ms(200), ms(400), ms(90)}, {ms(230), ms(400), ms(90)}}),
            (std::vector<Micros>{ms(200), ms(230)}));
}

// The writer stalled for 300 ms: its frames play spaced as stamped from when they come, and
// the delay shrinks back, the frames playing a little faster than stamped meanwhile.
TEST(Playout, AfterAWriterStallsTheDelayShrinksBack) {
  Playout p(false);
  std::vector<Arrival> a = steady(0, 100);
  for (int i = 0; i < 38; ++i) a.push_back({ms(800) + i * ms(8), ms(1100), ms(1100)});
  std::vector<Arrival> after = steady(ms(1104), 1500);
  a.insert(a.end(), after.begin(), after.end());
  std::vector<Micros> at = place(p, a);
  EXPECT_EQ(at[100], ms(1100));
  for (size_t i = 101; i < 138; ++i) EXPECT_EQ(at[i] - at[i - 1], ms(8)) << i;
  for (size_t i = 138; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], ms(7)) << i;
    EXPECT_LE(at[i] - at[i - 1], ms(8)) << i;
    EXPECT_GE(at[i], a[i].played);
  }
  EXPECT_EQ(p.delay(), 0) << "12 s later";
  EXPECT_EQ(at.back(), a.back().stamp);
}

TEST(Playout, AJumpOrAStepBackBeginsANewStretchAtOnce) {
  Playout p(false);
  // Read ahead from a file: the frame after the jump plays right after the one before it.
  constexpr Micros kFar = 9000000000000 * kSecond;
  EXPECT_EQ(place(p, {{ms(1000), 0, 0},
                      {ms(1008), 0, 0},
                      {kFar, 0, 0},
                      {kFar + ms(8), 0, 0},
                      {ms(5), 0, 0},
                      {ms(13), 0, 0}}),
            (std::vector<Micros>{0, ms(8), ms(8) + 1, ms(16) + 1, ms(16) + 2, ms(24) + 2}));
}

TEST(Playout, FramesStampedAlikeStillPlayApart) {
  Playout p(false);
  EXPECT_EQ(place(p, {{ms(5), ms(1), ms(1)}, {ms(5), ms(1), ms(1)}, {ms(5), ms(2), ms(2)}}),
            (std::vector<Micros>{ms(1), ms(1) + 1, ms(2)}));
}

}  // namespace
