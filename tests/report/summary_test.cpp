// The report's text: the whole summary of a known stream, the histogram's rows, the status
// line, the CSV lines and the hwdb entry.
#include "mtest/report/summary.h"

#include <gtest/gtest.h>

#include "events.h"

namespace {

using mtest::report::Analysis;
using mtest::report::MouseIdentity;
using report_test::analysed;
using report_test::kMillisecond;
using report_test::kSecond;
using report_test::Micros;
using report_test::Stream;

// 1.2 s at 125 a second with the report at 600 ms skipped, then two clicks of the left button
// 10 ms apart, one of the right, and the wheel up, down and up again.
Stream skipped_and_chattering() {
  Stream s;
  // Leaving out i = 75 makes 150 frames with 149 intervals, one of them 16000 µs. The 76 even
  // steps move 5 and the 74 odd ones left move 4, so X is 380 + 296 = 676.
  for (int i = 0; i <= 150; ++i)
    if (i != 75) s.move(i * 8000, i % 2 ? 4 : 5, -1);
  // The first click ends at 1390000, so the press at 1400000 comes 10 ms after a release of the
  // same button, under the 30 ms of chatter. The right button has no earlier release to measure
  // from.
  s.click(1300000, 90000).click(1400000, 60000).click(1500000, 40000, BTN_RIGHT);
  // The steps are 10 ms apart, so the middle one goes against both neighbours within 50 ms: one
  // reversal.
  return s.wheel(1600000, 1).wheel(1610000, -1).wheel(1620000, 1);
}

// The text is compared whole, so spacing counts as well as figures. The 159 frames are 150 moves,
// 6 of the clicks and 3 of the wheel; the mean rate is 149 intervals in 1.2 s.
TEST(Summary, AllItsFigures) {
  // 148 intervals of 8000 µs and one of 16000: the deviation is 653.18 µs.
  EXPECT_EQ(mtest::report::summary(analysed(skipped_and_chattering()),
                                   {"Norvane test mouse", "tests/steady.events"}, {}),
            R"(mtest --report: Norvane test mouse (tests/steady.events)
159 frames over 1.620 s

Report rate, while the mouse moved (a pause over 100 ms starts a new stretch)
  frames              150 in 1 stretch, 149 intervals
  mean rate           124.2 reports a second
  median interval     8000 µs (125.0 a second)
  1st, 99th pct       8000, 8000 µs
  jitter (std dev)    653.2 µs
  > 10 % off median   0.7 % of the intervals (1)
  skipped reports     1 interval of 1.5 medians or more
  longest interval    16000 µs

Intervals, in rows of a tenth of the median
    7600 - 8399 µs       148  ████████████████████████████████████████
    8400 - 9199 µs         0
    9200 - 9999 µs         0
  10000 - 10799 µs         0
  10800 - 11599 µs         0
  11600 - 12399 µs         0
  12400 - 13199 µs         0
  13200 - 13999 µs         0
  14000 - 14799 µs         0
  14800 - 15599 µs         0
  15600 - 16399 µs         1  ▎

Counts
  X  moved 676 (net +676), largest in one frame 5 (in 76 frames)
  Y  moved 150 (net -150), largest in one frame 1 (in 150 frames)
  fastest stretch: X 559, Y 124 counts a second (of 100 ms or more)

Buttons (chatter: a press less than 30 ms after the button's last release)
           presses  shortest held  chatter       closest after a release
  left           2      60.000 ms  1 (50.0 %)    10.000 ms
  right          1      40.000 ms
  middle         0

Wheel in detents (a reversal: a step against both neighbours within 50 ms)
  vertical   2 up, 1 down, 1 reversal
  horizontal not used
)");
}

TEST(Summary, WithoutAUtf8LocaleItIsAscii) {
  std::string text =
      mtest::report::summary(analysed(skipped_and_chattering()), {"", "m.events"}, {false});
  // With no name the source stands alone, without parentheses; 0 means that the text begins with
  // it.
  EXPECT_EQ(text.rfind("mtest --report: m.events\n", 0), 0u);
  EXPECT_NE(text.find("  median interval     8000 us (125.0 a second)\n"), std::string::npos);
  EXPECT_NE(text.find("    7600 - 8399 us       148  " + std::string(40, '#') + "\n"),
            std::string::npos);
  // 1 of 148 at 40 columns is about a quarter of a column, which ASCII can't draw, so the row gets
  // a whole #.
  EXPECT_NE(text.find("  15600 - 16399 us         1  #\n"), std::string::npos)
      << "a row's one interval still shows";
  // Read as unsigned, since a byte over 127 in a signed char is negative and would pass.
  for (unsigned char c : text) ASSERT_LT(c, 128) << text;
}

TEST(Histogram, AtMostTwentyRowsTheOutermostTakingWhatLiesBeyond) {
  // 1000 a second, with bunched reports (100 µs) and a long gap (50 ms).
  Stream s;
  Micros t = 0;
  s.move(0, 1, 0);
  // The step is added to t before the frame is made. Ten steps are 100 µs (i = 1, 101 and so on to
  // 901), one is 50000 and the other 989 are 990, 1000 or 1010, so the median is 1000 and a row is
  // 100 µs wide.
  for (int i = 0; i < 1000; ++i)
    s.move(t += i % 100 == 1 ? 100 : i == 500 ? 50000 : 1000 + (i % 3 - 1) * 10, 1, 0);
  std::string text = mtest::report::histogram(analysed(s).rate().intervals(), {false});
  EXPECT_EQ(text, R"(
Intervals, in rows of a tenth of the median
        < 250 us        10  #
    250 - 349 us         0
    350 - 449 us         0
    450 - 549 us         0
    550 - 649 us         0
    650 - 749 us         0
    750 - 849 us         0
    850 - 949 us         0
   950 - 1049 us       989  ########################################
  1050 - 1149 us         0
  1150 - 1249 us         0
  1250 - 1349 us         0
  1350 - 1449 us         0
  1450 - 1549 us         0
  1550 - 1649 us         0
  1650 - 1749 us         0
  1750 - 1849 us         0
  1850 - 1949 us         0
  1950 - 2049 us         0
      >= 2050 us         1  #
)");
}

TEST(StatusLine, FramesRateMedianPresses) {
  // The chain returns a reference to the temporary Stream, so s has to be a copy. The click begins
  // 102 ms after the last move, at 1998000, and adds two frames to the 1000.
  Stream s = Stream().steady(0, 2000, 1000).click(2100000, 50000);
  Analysis a = analysed(s);
  EXPECT_EQ(mtest::report::status_line(a, 2150000, {}),
            "1002 frames · 420 a second now · median 2000 µs · 1 press");
  EXPECT_EQ(mtest::report::status_line(Analysis(), 0, {false}),
            "0 frames, 0 a second now, median -, 0 presses");
}

TEST(Csv, AFrameALineFromTheFirstFramesStamp) {
  Stream s;
  // The side button has no SYN_REPORT of its own, so it shares the frame that the last move
  // closes: 8 events make 3 frames.
  s.move(5000000, 3, -2).wheel(5008000, -1).event(5016000, EV_KEY, BTN_SIDE, 1).move(5016000, 0, 1);
  std::string csv = mtest::report::kCsvHeader;
  mtest::report::FrameAssembler frames;
  for (const auto& e : s.events)
    if (auto f = frames.add(e)) csv += mtest::report::csv_line(*f, 5000000);
  EXPECT_EQ(csv, "time_us,dx,dy,wheel,buttons\n0,3,-2,0,0\n8000,0,0,-1,0\n16000,0,1,0,8\n");
}

TEST(Hwdb, TheMatchLineIsWhatIsKnownOfTheMouse) {
  using mtest::report::hwdb_entry;
  EXPECT_EQ(hwdb_entry({"Logitech USB Optical Mouse", "", 0x03, 0x046d, 0xc077}, 800, 125),
            "mouse:usb:v046dpc077:name:Logitech USB Optical Mouse:\n MOUSE_DPI=800@125\n");
  EXPECT_EQ(hwdb_entry({"MX Master", "", 0x05, 0x046d, 0xb019}, 1000, 0),
            "mouse:bluetooth:v046dpb019:name:MX Master:\n MOUSE_DPI=1000\n");
  // For bus 0x11 the match is by name alone, with * for the bus and no vendor or product.
  EXPECT_EQ(hwdb_entry({"ImPS/2 Generic Wheel Mouse", "", 0x11, 0x0002, 0x0003}, 400, 100),
            "mouse:*:name:ImPS/2 Generic Wheel Mouse:\n MOUSE_DPI=400@100\n");
  // With no name and ids of 0 there is no match line, only the property.
  EXPECT_EQ(hwdb_entry({"", "m.events", 0, 0, 0}, 400, 100), " MOUSE_DPI=400@100\n");
}

}  // namespace
