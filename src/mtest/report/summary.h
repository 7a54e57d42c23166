#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "mtest/report/analysis.h"
#include "mtest/report/cpi.h"

namespace mtest::report {

// How the text may be drawn: block characters and µs in a UTF-8 locale, ASCII elsewhere.
struct TextStyle {
  bool utf8 = true;
};

// The mouse measured, as its device or recording describes it.
struct MouseIdentity {
  std::string name;                           // empty when not known
  std::string source;                         // the device's or the recording's path
  uint16_t bus = 0, vendor = 0, product = 0;  // 0 when not known
};

// The report printed at the end.
std::string summary(const Analysis& analysis, const MouseIdentity& mouse, const TextStyle& style);
// The intervals in text bars, at most kHistogramRows rows of a tenth of the median each.
inline constexpr int kHistogramRows = 20;
std::string histogram(const IntervalHistogram& intervals, const TextStyle& style);

// The running status: frames, the rate over the second before `now`, the median interval and
// the presses so far. One line without its end.
std::string status_line(const Analysis& analysis, Micros now, const TextStyle& style);

// --csv: a header and a line a frame, its stamp in microseconds from the first frame's.
inline constexpr char kCsvHeader[] = "time_us,dx,dy,wheel,buttons\n";
std::string csv_line(const Frame& frame, Micros first);

// The counts per inch: what to do for a try, a try done, and the result with its hwdb entry.
std::string cpi_prompt(const CpiMeasure& cpi);
std::string cpi_try_line(const CpiMeasure& cpi, size_t index);
std::string cpi_result(const CpiMeasure& cpi, const Analysis& analysis, const MouseIdentity& mouse,
                       const TextStyle& style);
// The 70-mouse-dpi hwdb entry for the mouse: its match line (from what is known of it) and
// MOUSE_DPI=CPI@RATE, the rate left out when none was measured.
std::string hwdb_entry(const MouseIdentity& mouse, long cpi, long rate);

}  // namespace mtest::report
