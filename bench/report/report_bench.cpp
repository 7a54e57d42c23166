// mtest --report's analysis at speed: frames a second from a large recording of a mouse at
// 1000 reports a second (motion, clicks, the wheel), and the memory it holds, which must not
// grow with the recording.
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>
#include <malloc.h>

#include <vector>

#include "mtest/report/analysis.h"
#include "mtest/report/summary.h"

namespace {

// The bytes in use on the heap.
int64_t heap_bytes() {
  return int64_t(mallinfo2().uordblks);
}

using hostmouse::InputEvent;
using timing::Micros;

// A second of a hand on a 1000 Hz mouse: jittered reports of X and Y, a click, wheel steps.
std::vector<InputEvent> one_second() {
  std::vector<InputEvent> events;
  for (Micros i = 0; i < 1000; ++i) {
    const Micros t = i * 1000 + (i * 7919 % 13) * 10;  // 0-120 µs late
    events.push_back({t, EV_REL, REL_X, int(i % 9) - 4});
    events.push_back({t, EV_REL, REL_Y, int(i % 5) - 2});
    if (i == 100 || i == 180) events.push_back({t, EV_KEY, BTN_LEFT, i == 100});
    if (i % 250 == 0) {
      events.push_back({t, EV_REL, REL_WHEEL, 1});
      events.push_back({t, EV_REL, REL_WHEEL_HI_RES, 120});
    }
    events.push_back({t, EV_SYN, SYN_REPORT, 0});
  }
  return events;
}

// The recording's length in seconds is the argument: 1000 frames each.
void AnalyseRecording(benchmark::State& state) {
  const std::vector<InputEvent> second = one_second();
  const int64_t seconds = state.range(0);
  int64_t held = 0;
  for (auto _ : state) {
    const int64_t before = heap_bytes();
    mtest::report::Analysis analysis;
    const int64_t built = heap_bytes();
    for (int64_t s = 0; s < seconds; ++s) {
      for (InputEvent e : second) {
        e.time += s * timing::kSecond;
        benchmark::DoNotOptimize(analysis.add(e));
      }
      if (heap_bytes() != built) state.SkipWithError("the analysis grew while it ran");
    }
    held = built - before;
    benchmark::DoNotOptimize(analysis.rate().deviation());
  }
  state.SetItemsProcessed(state.iterations() * seconds * 1000);
  state.counters["frames"] = double(seconds * 1000);
  state.counters["held_bytes"] = double(held);
}
BENCHMARK(AnalyseRecording)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The text at the end and the status line, from a full histogram.
void Summary(benchmark::State& state) {
  mtest::report::Analysis analysis;
  for (InputEvent e : one_second()) analysis.add(e);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mtest::report::summary(analysis, {"mouse", "bench"}, {}));
    benchmark::DoNotOptimize(mtest::report::status_line(analysis, timing::kSecond, {}));
  }
}
BENCHMARK(Summary)->Unit(benchmark::kMicrosecond);

}  // namespace
