// The figures of mtest --report from synthetic event streams, where every one is known exactly.
#include "mtest/report/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "events.h"
#include "mtest/report/cpi.h"

namespace {

using mtest::report::Analysis;
using mtest::report::IntervalHistogram;
using report_test::analysed;
using report_test::kMillisecond;
using report_test::kSecond;
using report_test::Micros;
using report_test::Stream;

// A stream of motion with the intervals given, over and over, from 0.
Stream cycle(std::vector<Micros> intervals, int count) {
  Stream s;
  Micros t = 0;
  s.move(0, 1, 0);
  for (int i = 0; i < count; ++i) s.move(t += intervals[size_t(i) % intervals.size()], 1, 0);
  return s;
}

struct RateCase {
  const char* name;
  Stream stream;
  uint64_t frames, stretches, intervals;
  Micros twice_median, p1, p99, longest;
  double deviation;
  uint64_t skipped;  // intervals of 1.5 medians or more
};

void PrintTo(const RateCase& c, std::ostream* out) {
  *out << c.name;
}

class Rate : public testing::TestWithParam<RateCase> {};

TEST_P(Rate, EveryFigureIsExact) {
  const RateCase& c = GetParam();
  Analysis a = analysed(c.stream);
  const auto& r = a.rate();
  const IntervalHistogram& h = r.intervals();
  EXPECT_EQ(r.frames(), c.frames);
  EXPECT_EQ(r.stretches(), c.stretches);
  ASSERT_EQ(h.count(), c.intervals);
  EXPECT_EQ(h.twice_median(), c.twice_median);
  EXPECT_EQ(h.percentile(1), c.p1);
  EXPECT_EQ(h.percentile(99), c.p99);
  EXPECT_EQ(h.longest(), c.longest);
  EXPECT_NEAR(r.deviation(), c.deviation, 1e-9);
  EXPECT_EQ(h.count_between((3 * c.twice_median + 3) / 4, IntervalHistogram::kLongest), c.skipped);
}

Stream skipping() {  // 1000 a second, the reports at 100 ms and at 200 and 201 ms missing
  Stream s;
  for (int i = 0; i <= 1000; ++i)
    if (i != 100 && i != 200 && i != 201) s.move(i * kMillisecond, 1, 0);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Rate,
    testing::Values(
        RateCase{"Steady125", Stream().steady(0, 8000, 250), 250, 1, 249, 16000, 8000, 8000, 8000,
                 0.0, 0},
        RateCase{"Steady500", Stream().steady(5, 2000, 1000), 1000, 1, 999, 4000, 2000, 2000, 2000,
                 0.0, 0},
        RateCase{"Steady1000", Stream().steady(0, 1000, 3000, 0, -1), 3000, 1, 2999, 2000, 1000,
                 1000, 1000, 0.0, 0},
        // An even count: the median is the mean of the two middle intervals.
        RateCase{"JitteredEvenly", cycle({7900, 8100}, 200), 201, 1, 200, 16000, 7900, 8100, 8100,
                 100.0, 0},
        // Three in four at 1 ms, one at 1.2 ms: the variance is (300·50² + 100·150²) / 400.
        RateCase{"JitteredLate", cycle({1000, 1000, 1000, 1200}, 400), 401, 1, 400, 2000, 1000,
                 1200, 1200, 86.602540378443862, 0},
        RateCase{"SkippedReports", skipping(), 998, 1, 997, 2000, 1000, 1000, 3000,
                 70.75302743650309, 2},
        // 100 ms is still the stretch, a microsecond more is the next.
        RateCase{"PausesSplitStretches",
                 Stream().move(0, 1, 0).move(100000, 1, 0).move(200001, 0, 1), 3, 2, 1, 200000,
                 100000, 100000, 100000, 0.0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Rate, LostEventsStartAStretchAndFramesWithoutMotionAreNoReports) {
  Stream s;
  s.move(0, 1, 0).move(1000, 1, 0).button(1500, BTN_LEFT, true).wheel(1700, 1);
  s.event(2000, EV_REL, REL_X, 5).event(2000, EV_SYN, SYN_DROPPED, 0).event(2000, EV_REL, REL_X, 9);
  s.syn(2000).move(3000, 1, 0).move(4000, 2, 0);
  Analysis a = analysed(s);
  EXPECT_EQ(a.frames(), 6u) << "the frame the kernel lost is none";
  EXPECT_EQ(a.rate().frames(), 4u);
  EXPECT_EQ(a.rate().stretches(), 2u);
  EXPECT_EQ(a.rate().losses(), 1u);
  EXPECT_EQ(a.rate().intervals().count(), 2u) << "1000 to 0 and 4000 to 3000 only";
  EXPECT_EQ(a.x().moved, 5) << "the lost counts are not counted";
}

TEST(IntervalHistogram, RanksAndPercentilesAreThoseOfTheSortedIntervals) {
  std::mt19937 random(23);
  std::uniform_int_distribution<Micros> any(0, IntervalHistogram::kLongest);
  std::vector<Micros> all;
  IntervalHistogram h;
  for (int i = 0; i < 20001; ++i) {
    Micros v = i % 3 ? any(random) : 7000 + i % 11;  // a peak, as a mouse's rate makes
    all.push_back(v);
    h.add(v);
  }
  std::sort(all.begin(), all.end());
  for (size_t rank :
       {size_t(0), size_t(1), size_t(255), size_t(256), size_t(10000), all.size() - 1})
    EXPECT_EQ(h.at_rank(rank), all[rank]) << rank;
  EXPECT_EQ(h.twice_median(), 2 * all[10000]);
  for (int p : {1, 50, 99, 100})
    EXPECT_EQ(h.percentile(p), all[(size_t(p) * all.size() + 99) / 100 - 1]) << p;
  auto between = [&](Micros from, Micros to) {
    return uint64_t(
        std::count_if(all.begin(), all.end(), [&](Micros v) { return v >= from && v <= to; }));
  };
  for (auto [from, to] :
       {std::pair<Micros, Micros>{0, 100000}, {7000, 7010}, {255, 257}, {256, 511}, {1, 99999}})
    EXPECT_EQ(h.count_between(from, to), between(from, to)) << from << "-" << to;
}

TEST(RecentFrames, CountsTheSecondBeforeNow) {
  Analysis a = analysed(Stream().steady(0, 8000, 500));  // 0 to 3.992 s
  EXPECT_EQ(a.recent().in_second_before(3992000), 125u);
  EXPECT_EQ(a.recent().in_second_before(4500000), 61u) << "3.512 s to 3.992 s";
  EXPECT_EQ(a.recent().in_second_before(6000000), 0u) << "the mouse has stopped";
}

TEST(Counts, TotalsLargestAndTheFastestStretch) {
  Stream s;
  s.move(0, 127, -3).move(8000, 127, 2).move(16000, -127, 0).move(24000, 5, 0);  // 24 ms: too short
  s.steady(1 * kSecond, 10000, 21, 3, -1);  // 200 ms: 60 and 20 counts after its first frame
  Analysis a = analysed(s);
  EXPECT_EQ(a.x().moved, 127 * 3 + 5 + 63);
  EXPECT_EQ(a.x().net, 127 + 5 + 63);
  EXPECT_EQ(a.x().largest, 127);
  EXPECT_EQ(a.x().at_largest, 3u) << "a cap shows as many frames at it";
  EXPECT_EQ(a.y().largest, 3);
  EXPECT_EQ(a.y().net, -3 + 2 - 21);
  EXPECT_DOUBLE_EQ(a.speed().fastest_x(), 300.0);
  EXPECT_DOUBLE_EQ(a.speed().fastest_y(), 100.0);
}

// A recording's counts can be anything 32 bits hold: a frame's sum stops at what an int holds,
// the same either way, and a size is taken of every one.
TEST(Counts, HugeValuesStopAtTheLimitInsteadOfTurningRound) {
  constexpr int kMost = std::numeric_limits<int>::max();
  Stream s;
  s.event(0, EV_REL, REL_X, kMost).event(0, EV_REL, REL_X, kMost).syn(0);
  s.event(8000, EV_REL, REL_X, std::numeric_limits<int>::min()).syn(8000);
  s.event(16000, EV_REL, REL_WHEEL, kMost).event(16000, EV_REL, REL_WHEEL, 1).syn(16000);
  Analysis a = analysed(s);
  EXPECT_EQ(a.x().net, 0);
  EXPECT_EQ(a.x().moved, 2 * int64_t(kMost));
  EXPECT_EQ(a.x().largest, kMost);
  EXPECT_EQ(a.wheel().up(), kMost);
}

TEST(Buttons, PressesShortestHoldAndChatter) {
  Stream s;
  s.click(0, 50000).click(60000, 5000);  // 10 ms after the release: chatter
  s.click(95000, 80000);                 // 30 ms after: not
  s.click(204999, 1000);                 // 29.999 ms after: chatter
  s.event(300000, EV_KEY, BTN_LEFT, 1)
      .event(300000, EV_KEY, BTN_LEFT, 2)
      .syn(300000);  // autorepeat
  s.button(400000, BTN_LEFT, false).click(500000, 20000, BTN_SIDE);
  Analysis a = analysed(s);
  const auto& left = a.button(0);
  EXPECT_EQ(left.presses, 5u);
  EXPECT_EQ(left.chatter, 2u);
  EXPECT_EQ(left.shortest, 1000);
  EXPECT_EQ(left.closest, 10000);
  EXPECT_EQ(a.button(3).presses, 1u);
  EXPECT_EQ(a.button(3).shortest, 20000);
  EXPECT_EQ(a.presses(), 6u);
  EXPECT_EQ(a.buttons_known(), 0b1111) << "left, right and middle always, side as it was used";
  EXPECT_EQ(analysed(s, 10 * kMillisecond).button(0).chatter, 0u)
      << "--chatter 10: a gap of 10 is not less";
}

TEST(Wheel, DetentsHighResolutionAndReversals) {
  Stream s;
  s.wheel(0, 1, 120).wheel(20000, 1, 120).wheel(40000, -1, -120).wheel(60000, 1, 120);  // reversal
  s.wheel(80000, 2, 240);
  s.wheel(200000, 1, 120).wheel(260000, -1, -120).wheel(280000, 1, 120);  // 60 ms before it: none
  s.wheel(400000, 0, 60).wheel(410000, 0, -30);
  Analysis a = analysed(s);
  EXPECT_EQ(a.wheel().up(), 7);
  EXPECT_EQ(a.wheel().down(), 2);
  EXPECT_EQ(a.wheel().hi_res_up(), 7 * 120 + 60);
  EXPECT_EQ(a.wheel().hi_res_down(), 2 * 120 + 30);
  EXPECT_TRUE(a.wheel().has_hi_res());
  EXPECT_EQ(a.wheel().reversals(), 1u);
  EXPECT_FALSE(a.hwheel().used());
}

TEST(Cpi, EachTryTheMeanAndTheSpread) {
  // 127 mm is 5 inches: the counts are five times the counts per inch.
  Stream s;
  s.event(0, EV_KEY, BTN_LEFT, 1).event(0, EV_REL, REL_X, 9).syn(0);  // made before the press
  s.move(8000, 2000, 0)
      .move(16000, 1990, 0)
      .event(24000, EV_REL, REL_X, 10)
      .event(24000, EV_KEY, BTN_LEFT, 0)
      .syn(24000);
  s.click(1 * kSecond, 50000);  // a hold without motion is no try
  s.button(2 * kSecond, BTN_LEFT, true)
      .move(2 * kSecond + 8000, 4050, 0)
      .button(2 * kSecond + 16000, BTN_LEFT, false);
  s.button(3 * kSecond, BTN_LEFT, true)
      .move(3 * kSecond + 8000, 2400, -3200)
      .button(3 * kSecond + 16000, BTN_LEFT, false);
  s.click(4 * kSecond, 8000).move(4 * kSecond + 4000, 1, 0);  // after the three tries
  mtest::report::CpiMeasure cpi(127, 3);
  mtest::report::FrameAssembler frames;
  std::vector<double> tries;
  bool told_still = false;
  for (const auto& e : s.events)
    if (auto f = frames.add(e)) {
      if (auto t = cpi.add(*f)) tries.push_back(t->cpi);
      told_still = told_still || cpi.nothing_moved();
    }
  EXPECT_TRUE(told_still);
  ASSERT_EQ(tries, (std::vector<double>{800, 810, 800}));
  EXPECT_TRUE(cpi.finished());
  EXPECT_DOUBLE_EQ(cpi.mean(), 2410.0 / 3);
  EXPECT_NEAR(cpi.spread(), std::sqrt(200.0 / 9), 1e-9);
}

}  // namespace
