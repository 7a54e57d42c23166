// The whole chain under a scripted host: host pointer -> mouse -> (8042, IRQ12, BIOS) -> driver
// -> the user event routine, counted per second as mtest's report-rate test counts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rig.h"

namespace ps2_test {
namespace {

using pc::kMillisecond;
using pc::kSecond;

struct Counter {
  explicit Counter(pc::Machine& m) : machine(m) {
    pc::FarPtr routine = m.register_routine([this](pc::Regs&) { ++events; });
    pc::Regs r;
    r.ax = 12;
    r.cx = 0x15;  // moved, left released, right released
    r.es = routine.seg;
    r.dx = routine.off;
    m.interrupt(0x33, r);
  }
  // Events in `length` of machine time, after a short start for the motion to become steady.
  double per_second(pc::Micros length) {
    machine.cpu_loops(500 * kMillisecond);
    events = 0;
    machine.cpu_loops(uint64_t(length));
    return events * double(kSecond) / double(length);
  }
  pc::Machine& machine;
  int events = 0;
};

class Ps2Rate : public ::testing::TestWithParam<std::pair<uint8_t, double>> {};

TEST_P(Ps2Rate, EventsComeAtTheSampleRate) {
  auto [index, rate] = GetParam();
  Rig rig;
  ASSERT_EQ(rig.pointing(2, index), 0);
  rig.sweep(4 * kSecond);
  Counter counter(rig.machine);
  EXPECT_NEAR(counter.per_second(2 * kSecond), rate, rate * 0.05);
}

INSTANTIATE_TEST_SUITE_P(Rates, Ps2Rate,
                         ::testing::Values(std::pair<uint8_t, double>{0, 10},
                                           std::pair<uint8_t, double>{2, 40},
                                           std::pair<uint8_t, double>{5, 100},
                                           std::pair<uint8_t, double>{6, 200}),
                         [](const auto& p) { return std::to_string(int(p.param.second)); });

TEST(Ps2Chain, DisabledDeviceStopsEventsAndPointer) {
  Rig rig;
  rig.sweep(5 * kSecond);
  Counter counter(rig.machine);
  EXPECT_GT(counter.per_second(kSecond), 90);
  ASSERT_EQ(rig.pointing(0, 0), 0);
  int x = rig.machine.mouse_driver()->x();
  EXPECT_EQ(counter.per_second(kSecond), 0);
  EXPECT_EQ(rig.machine.mouse_driver()->x(), x);
  ASSERT_EQ(rig.pointing(0, 1), 0);
  EXPECT_GT(counter.per_second(500 * kMillisecond), 90);
}

TEST(Ps2Chain, PointerFollowsAtOnceAndTheReportBringsTheMotion) {
  Rig rig;
  rig.sweep(200 * kMillisecond);
  rig.host.move_to_pixel(400, 120).wait_ms(300);
  rig.machine.cpu_loops(500 * kMillisecond);  // the sweep and the move are played out
  pc::Regs r;
  r.ax = 11;
  rig.machine.interrupt(0x33, r);  // motion counters emptied
  rig.host.wait_ms(1).move_to_pixel(480, 120);
  rig.machine.cpu_loops(1500);  // the move has arrived, the mouse's next sample has not
  EXPECT_EQ(rig.machine.mouse_driver()->x(), 480) << "the pointer is there at once";
  r.ax = 11;
  rig.machine.interrupt(0x33, r);
  EXPECT_EQ(r.cx, 0) << "the motion waits for the mouse's report";
  rig.machine.cpu_loops(200 * kMillisecond);
  r.ax = 11;
  rig.machine.interrupt(0x33, r);
  EXPECT_EQ(int16_t(r.cx), 80);
}

// mtest's way: set the DOS clock to midnight, the alarm one second on, count until INT 4Ah.
TEST(Ps2Chain, OneAlarmSecondHoldsSampleRateEvents) {
  Rig rig;
  ASSERT_EQ(rig.pointing(2, 4), 0);  // 80 a second
  rig.sweep(3 * kSecond);
  Counter counter(rig.machine);
  rig.machine.cpu_loops(500 * kMillisecond);

  bool rang = false;
  pc::FarPtr alarm = rig.machine.register_routine([&](pc::Regs&) { rang = true; });
  pc::Regs r;
  r.ax = 0x254A;
  r.ds = alarm.seg;
  r.dx = alarm.off;
  rig.machine.interrupt(0x21, r);
  r = {};
  r.ax = 0x2D00;  // 00:00:00.00
  rig.machine.interrupt(0x21, r);
  r = {};
  r.ax = 0x0600;
  r.dx = 0x0100;  // 00:00:01
  rig.machine.interrupt(0x1A, r);
  ASSERT_FALSE(r.carry);
  counter.events = 0;
  pc::Micros start = rig.machine.now();
  while (!rang) rig.machine.idle();
  EXPECT_EQ(rig.machine.now() - start, kSecond);
  EXPECT_NEAR(counter.events, 80, 4);
}

// A program polling the driver until the script is used up still gets the last release: the
// mouse's packet for it is due after the host's last step.
TEST(Ps2Chain, LastStepOfAScriptReachesTheDriver) {
  Rig rig;
  rig.host.move_to_cell(20, 10).wait_ms(30).press(1).wait_ms(60).release(1);
  uint16_t buttons = 0xFF;
  try {
    for (;;) {
      pc::Regs r;
      r.ax = 3;
      rig.machine.interrupt(0x33, r);
      buttons = r.bx;
    }
  } catch (const pc::ScriptEnded&) {
  }
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(rig.machine.mouse_driver()->x(), 160);
  EXPECT_EQ(rig.machine.mouse_driver()->y(), 80);
  pc::Regs r;
  r.ax = 6;  // left releases
  rig.machine.interrupt(0x33, r);
  EXPECT_EQ(r.bx, 1);
}

// Each driver call takes machine time, so that a run of motion-counter reads spans time the
// clock can measure and its counts per second are those of the movement. Reading the counters
// is sampling, not waiting: a still mouse does not make each read sleep.
TEST(Ps2Chain, MotionCounterReadsTakeTimeAndCollectTheMovement) {
  Rig rig;
  rig.sweep(3 * kSecond);  // 8 pixels each 20 ms: 400 counts a second
  rig.machine.cpu_loops(1000 * kMillisecond);
  auto read_counters = [&] {
    pc::Regs r;
    r.ax = 11;
    rig.machine.interrupt(0x33, r);
    return std::abs(int16_t(r.cx));
  };
  auto sample = [&] {
    read_counters();  // what came before the sample
    pc::Micros start = rig.machine.now();
    int sum = 0;
    for (int i = 0; i < 1200; ++i) sum += read_counters();
    return std::pair{rig.machine.now() - start, sum};
  };
  auto [moving_time, counts] = sample();
  EXPECT_EQ(moving_time, 60 * kMillisecond);
  EXPECT_NEAR(counts * double(kSecond) / double(moving_time), 400, 40);
  rig.machine.cpu_loops(3 * kSecond);  // the sweep is over
  auto [still_time, none] = sample();
  EXPECT_EQ(still_time, 60 * kMillisecond);
  EXPECT_EQ(none, 0);
}

class SerialRate : public ::testing::TestWithParam<std::pair<pc::MouseKind, double>> {};

TEST_P(SerialRate, EventsComeAtTheLineSpeed) {
  auto [kind, rate] = GetParam();
  Rig rig(kind);
  rig.sweep(4 * kSecond);
  Counter counter(rig.machine);
  EXPECT_NEAR(counter.per_second(2 * kSecond), rate, rate * 0.05);
}

INSTANTIATE_TEST_SUITE_P(Mice, SerialRate,
                         ::testing::Values(std::pair{pc::MouseKind::microsoft, 1200.0 / 27},
                                           std::pair{pc::MouseKind::pcmouse, 1200.0 / 50}),
                         [](const auto& p) {
                           return p.param.first == pc::MouseKind::microsoft ? "Microsoft"
                                                                            : "PcMouse";
                         });

TEST(SerialChain, PointerFollowsAndButtonsArrive) {
  for (auto kind : {pc::MouseKind::microsoft, pc::MouseKind::pcmouse}) {
    Rig rig(kind);
    rig.host.move_to_cell(10, 5).wait_ms(100).move_to_cell(30, 7).wait_ms(300);
    rig.host.press(1).wait_ms(100).release(1).wait_ms(100);
    rig.machine.cpu_loops(350 * kMillisecond);
    pc::MouseDriver& d = *rig.machine.mouse_driver();
    EXPECT_EQ(d.x(), 240);
    EXPECT_EQ(d.y(), 56);
    pc::Regs r;
    r.ax = 11;  // motion since the first position: 20 cells across, 2 down
    rig.machine.interrupt(0x33, r);
    EXPECT_EQ(int16_t(r.cx), 160);
    EXPECT_EQ(int16_t(r.dx), 32);
    rig.machine.cpu_loops(300 * kMillisecond);
    r = {};
    r.ax = 5;  // left presses
    rig.machine.interrupt(0x33, r);
    EXPECT_EQ(r.bx, 1);
  }
}

}  // namespace
}  // namespace ps2_test
