/*
 * Turns the figures into text; nothing here prints, so the caller picks the stream. summary()
 * joins its sections in a fixed order, and cpi_result() ends with hwdb_entry(), which gets the
 * mean of the tries and the rate from the median interval. Medians come doubled from
 * twice_median() and stay so in the comparisons, which keeps those in whole numbers; they are
 * halved for display.
 */
#include "mtest/report/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace mtest::report {

namespace {

// Formats twice, first to learn the length and then into a string of that size. The first pass
// uses up args, hence the copy. The extra byte is for the terminating NUL and is taken off again.
__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
  va_list args, again;
  va_start(args, pattern);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(size_t(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), pattern, again);
  va_end(again);
  text.pop_back();
  return text;
}

const char* us(const TextStyle& style) {
  return style.utf8 ? "µs" : "us";
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return format("%llu %s", static_cast<unsigned long long>(n), n == 1 ? one : many);
}

// Half microseconds, as a median of an even count may need.
std::string halves(Micros twice) {
  // A doubled median of 2001 reads "1000.5", one of 2000 reads "1000".
  return twice % 2 ? format("%lld.5", static_cast<long long>(twice / 2))
                   : format("%lld", static_cast<long long>(twice / 2));
}

std::string seconds(Micros t) {
  // Cut to milliseconds, not rounded: 12,345,678 µs read "12.345 s".
  return format("%lld.%03lld s", static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond / kMillisecond));
}

std::string millis(Micros t) {
  return format("%lld.%03lld ms", static_cast<long long>(t / kMillisecond),
                static_cast<long long>(t % kMillisecond));
}

std::string share(uint64_t part, uint64_t whole) {
  // Of nothing the share is 0.0, which avoids a division by 0.
  return format("%.1f %%", whole ? 100.0 * double(part) / double(whole) : 0.0);
}

// A line of the figures: a name in its column, then the value.
std::string figure(const char* name, const std::string& value) {
  return format("  %-19s %s\n", name, value.c_str());
}

std::string heading(const Analysis& a, const MouseIdentity& mouse) {
  std::string text = "mtest --report: ";
  text += mouse.name.empty() ? mouse.source : mouse.name + " (" + mouse.source + ")";
  text += "\n";
  // Without a first time there is no span, and 0 is shown.
  const Micros span = a.first_time() ? a.last_time() - *a.first_time() : 0;
  text += plural(a.frames(), "frame", "frames") + " over " + seconds(span) + "\n";
  return text;
}

std::string rate_section(const RateFigures& r, const TextStyle& style) {
  std::string text =
      "\nReport rate, while the mouse moved (a pause over 100 ms starts a new stretch)\n";
  const IntervalHistogram& h = r.intervals();
  text += figure("frames", std::to_string(r.frames()) + " in " +
                               plural(r.stretches(), "stretch", "stretches") + ", " +
                               plural(h.count(), "interval", "intervals"));
  // The median, the percentiles and the longest interval need at least one interval: at_rank()
  // would otherwise walk past its counters.
  if (h.count() == 0) return text + "  (no two frames of motion within 100 ms of each other)\n";
  const Micros m2 = h.twice_median();
  // Intervals over their own total time, so pauses between stretches do not lower the rate: 500
  // intervals that sum to 1,000,000 µs are 500.0 a second.
  text += figure("mean rate", format("%.1f reports a second",
                                     double(h.count()) * double(kSecond) / double(r.total_time())));
  text += figure("median interval",
                 halves(m2) + " " + us(style) +
                     (m2 ? format(" (%.1f a second)", 2.0 * double(kSecond) / double(m2)) : ""));
  text += figure("1st, 99th pct", format("%lld, %lld %s", static_cast<long long>(h.percentile(1)),
                                         static_cast<long long>(h.percentile(99)), us(style)));
  text += figure("jitter (std dev)", format("%.1f %s", r.deviation(), us(style)));
  // Off by more than a tenth: 20v < 9·2m or 20v > 11·2m.
  const uint64_t off = h.count_between(0, (9 * m2 + 19) / 20 - 1) +
                       h.count_between(11 * m2 / 20 + 1, IntervalHistogram::kLongest);
  text += figure("> 10 % off median",
                 share(off, h.count()) + " of the intervals (" + std::to_string(off) + ")");
  // A skipped report leaves a gap of about two intervals: 4v >= 3·2m.
  const uint64_t skipped = h.count_between((3 * m2 + 3) / 4, IntervalHistogram::kLongest);
  text += figure("skipped reports",
                 plural(skipped, "interval", "intervals") + " of 1.5 medians or more");
  text +=
      figure("longest interval", format("%lld %s", static_cast<long long>(h.longest()), us(style)));
  if (r.losses())
    text += figure("events lost", plural(r.losses(), "time", "times") +
                                      " the kernel lost events (the program read too late)");
  return text;
}

std::string axis_line(const char* name, const AxisFigures& a) {
  // moved sums sizes, so 0 means no motion at all; a net of 0 may come from going there and back.
  if (a.moved == 0) return format("  %s  did not move\n", name);
  return format("  %s  moved %lld (net %+lld), largest in one frame %d (in %s)\n", name,
                static_cast<long long>(a.moved), static_cast<long long>(a.net), a.largest,
                plural(a.at_largest, "frame", "frames").c_str());
}

std::string counts_section(const Analysis& a) {
  std::string text = "\nCounts\n" + axis_line("X", a.x()) + axis_line("Y", a.y());
  const SpeedFigures& s = a.speed();
  // Both must be 0, since a hand that moves along one axis leaves the other at 0.
  if (s.fastest_x() == 0 && s.fastest_y() == 0)
    return text + "  fastest: no stretch of 100 ms or more\n";
  return text + format("  fastest stretch: X %.0f, Y %.0f counts a second (of 100 ms or more)\n",
                       s.fastest_x(), s.fastest_y());
}

std::string buttons_section(const Analysis& a) {
  const Micros limit = a.chatter_limit();
  std::string text =
      "\nButtons (chatter: a press less than " +
      (limit % kMillisecond ? millis(limit)
                            : format("%lld ms", static_cast<long long>(limit / kMillisecond))) +
      " after the button's last release)\n" +
      "           presses  shortest held  chatter       closest after a release\n";
  for (int i = 0; i < kButtonCount; ++i) {
    // The shift binds before the &, so this tests bit i. Bits follow the order of kButtons.
    if (!(a.buttons_known() >> i & 1)) continue;
    const ButtonFigures& b = a.button(i);
    std::string line =
        format("  %-8s %7llu", kButtons[i].name, static_cast<unsigned long long>(b.presses));
    if (b.shortest) line += format("  %13s", millis(*b.shortest).c_str());
    if (b.closest)
      line += format("  %-12s  %s",
                     format("%llu (%s)", static_cast<unsigned long long>(b.chatter),
                            share(b.chatter, b.presses).c_str())
                         .c_str(),
                     millis(*b.closest).c_str());
    text += line + "\n";
  }
  return text;
}

std::string wheel_line(const char* name, const WheelFigures& w, const char* up, const char* down) {
  std::string line = format("  %-11s", name);
  // A wheel that sent only high-resolution units is used too, and then shows 0 detents.
  if (!w.used()) return line + "not used\n";
  line += format("%lld %s, %lld %s, %s", static_cast<long long>(w.up()), up,
                 static_cast<long long>(w.down()), down,
                 plural(w.reversals(), "reversal", "reversals").c_str());
  if (w.has_hi_res())
    line += format("; high resolution %lld %s, %lld %s", static_cast<long long>(w.hi_res_up()), up,
                   static_cast<long long>(w.hi_res_down()), down);
  return line + "\n";
}

std::string wheel_section(const Analysis& a) {
  return "\nWheel in detents (a reversal: a step against both neighbours within 50 ms)\n" +
         wheel_line("vertical", a.wheel(), "up", "down") +
         wheel_line("horizontal", a.hwheel(), "right", "left");
}

// A bar of `eighths` eighths of a cell.
std::string bar(int eighths, const TextStyle& style) {
  // Whole cells, rounded, and at least one so that a small count stays visible: 3 eighths give
  // "#", 12 give "##".
  if (!style.utf8) return std::string(size_t(std::max(1, (eighths + 4) / 8)), '#');
  static const char* const kPart[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
  std::string text;
  // 20 eighths are two full cells and then kPart[4], the half cell.
  for (int i = 0; i < eighths / 8; ++i) text += "█";
  return text + kPart[eighths % 8];
}

}  // namespace

// Rows are numbered from the median's, which is 0, with negative ones below it. Those too far out
// are folded into the first and last rows, so the rows together hold every interval.
std::string histogram(const IntervalHistogram& h, const TextStyle& style) {
  if (h.count() == 0) return "";
  // The median rounded to a whole microsecond and a tenth of it as the width, at least 1 so that
  // the divisions below hold. A median of 1000 gives rows of 100, and base 950 puts 950 - 1049 in
  // row 0.
  const Micros m = (h.twice_median() + 1) / 2, width = std::max<Micros>(1, (m + 5) / 10);
  const Micros base = m - width / 2;  // the median's row starts here
  auto row_of = [&](Micros v) {
    // Division cuts toward 0, which would put values just under base into row 0; hence the second
    // form. With base 950 and width 100, 949 and 850 fall in row -1 and 849 in row -2.
    return v >= base ? (v - base) / width : -1 - (base - v - 1) / width;
  };
  const Micros lowest = row_of(h.shortest()), highest = row_of(h.longest());
  // At most eight rows below the median's; the limit on the number of rows then bounds the upper
  // end.
  const Micros first = std::max<Micros>(lowest, -8);
  const Micros last = std::min<Micros>(highest, first + kHistogramRows - 1);
  struct Row {
    std::string label;
    uint64_t count;
  };
  std::vector<Row> rows;
  for (Micros k = first; k <= last; ++k) {
    Micros from = base + k * width, to = from + width - 1;
    std::string label =
        format("%lld - %lld", static_cast<long long>(from), static_cast<long long>(to));
    // Shorter intervals exist than this row reaches, so it takes them all, from 0, and its label
    // says so.
    if (k == first && lowest < first) {
      from = 0;
      label = format("< %lld", static_cast<long long>(to + 1));
    }
    // The same at the upper end: the last row reaches to the longest interval the histogram can
    // hold.
    if (k == last && highest > last) {
      to = IntervalHistogram::kLongest;
      label = format("%s %lld", style.utf8 ? "≥" : ">=", static_cast<long long>(from));
    }
    rows.push_back({label + " " + us(style), h.count_between(from, to)});
  }
  size_t label_width = 0;
  // At least 1 after the loop, since there are intervals and the rows cover them; the bars divide
  // by it.
  uint64_t most = 0;
  for (const Row& r : rows) {
    label_width = std::max(label_width, r.label.size());
    most = std::max(most, r.count);
  }
  constexpr int kBarCells = 40;
  std::string text = "\nIntervals, in rows of a tenth of the median\n";
  for (const Row& r : rows) {
    // Rows of sizes that differ in bytes (µs, ≥) line up by their characters.
    int pad = int(label_width - r.label.size());
    // "≥" is one character in three bytes, so size() makes the label two too long. The "µ" needs
    // no such care, as it is in every label.
    if (style.utf8 && r.label.find("≥") != std::string::npos) pad += 2;
    // The fullest row gets 320 eighths, the others their rounded share: half as many intervals
    // give 160, or 20 cells. Any count but 0 gets at least one eighth.
    const int eighths = r.count ? std::max(1, int((r.count * kBarCells * 8 + most / 2) / most)) : 0;
    text +=
        format("  %*s%s %9llu", pad, "", r.label.c_str(), static_cast<unsigned long long>(r.count));
    text += (eighths ? "  " + bar(eighths, style) : "") + "\n";
  }
  return text;
}

// With no intervals histogram() is empty, and its heading goes with it.
std::string summary(const Analysis& a, const MouseIdentity& mouse, const TextStyle& style) {
  return heading(a, mouse) + rate_section(a.rate(), style) +
         histogram(a.rate().intervals(), style) + counts_section(a) + buttons_section(a) +
         wheel_section(a);
}

// Has no line end: the caller either rewrites it in place or adds one. The median reads "-" until
// there is an interval.
std::string status_line(const Analysis& a, Micros now, const TextStyle& style) {
  const IntervalHistogram& h = a.rate().intervals();
  const char* dot = style.utf8 ? " · " : ", ";
  std::string line = plural(a.frames(), "frame", "frames") + dot +
                     format("%llu a second now",
                            static_cast<unsigned long long>(a.recent().in_second_before(now))) +
                     dot + "median " +
                     (h.count() ? halves(h.twice_median()) + " " + us(style) : "-") + dot +
                     plural(a.presses(), "press", "presses");
  return line;
}

// Fields in the order of the header: time, dx, dy, wheel, buttons. The buttons are the bits held
// at the frame's end, so left and right together read 3.
std::string csv_line(const Frame& f, Micros first) {
  return format("%lld,%d,%d,%d,%u\n", static_cast<long long>(f.time - first), f.dx, f.dy, f.wheel,
                unsigned(f.buttons));
}

// Names the try about to be made, one past those done, so it is meant for a measure that is not
// finished.
std::string cpi_prompt(const CpiMeasure& cpi) {
  return format(
      "Try %d of %d: hold the left button, move the mouse %g mm along a ruler, and "
      "release it.\n",
      int(cpi.done().size()) + 1, cpi.tries(), cpi.millimetres());
}

// index counts from 0 and must be below the number of tries done; the text counts from 1.
std::string cpi_try_line(const CpiMeasure& cpi, size_t index) {
  const CpiMeasure::Try& t = cpi.done()[index];
  return format("  try %zu  %.0f counts (x %+lld, y %+lld): %.0f counts per inch\n", index + 1,
                t.counts, static_cast<long long>(t.dx), static_cast<long long>(t.dy), t.cpi);
}

std::string cpi_result(const CpiMeasure& cpi, const Analysis& a, const MouseIdentity& mouse,
                       const TextStyle& style) {
  std::string text = format("Counts per inch, over %g mm\n", cpi.millimetres());
  for (size_t i = 0; i < cpi.done().size(); ++i) text += cpi_try_line(cpi, i);
  text += format("  mean %.0f counts per inch, spread %.1f (%.1f %%) over %s\n", cpi.mean(),
                 cpi.spread(), cpi.mean() ? 100 * cpi.spread() / cpi.mean() : 0.0,
                 plural(cpi.done().size(), "try", "tries").c_str());
  const IntervalHistogram& h = a.rate().intervals();
  long rate = 0;
  // A median of 0 would divide by 0. The rate then stays 0, which hwdb_entry() takes as not known.
  if (h.count() && h.twice_median()) {
    rate = std::lround(2.0 * double(kSecond) / double(h.twice_median()));
    text += format("  report rate %ld a second (median interval %s %s)\n", rate,
                   halves(h.twice_median()).c_str(), us(style));
  }
  return text + "\nFor the hwdb (a file in /etc/udev/hwdb.d/, then systemd-hwdb update):\n" +
         hwdb_entry(mouse, std::lround(cpi.mean()), rate);
}

// Builds a match line and, under it, the property, whose leading space is what marks it as a
// property in the hwdb format.
std::string hwdb_entry(const MouseIdentity& mouse, long cpi, long rate) {
  constexpr uint16_t kBusUsb = 0x03, kBusBluetooth = 0x05;
  std::string match;
  const char* bus = mouse.bus == kBusUsb         ? "usb"
                    : mouse.bus == kBusBluetooth ? "bluetooth"
                                                 : nullptr;
  // Needs a known bus and at least one id that is not 0; otherwise the name alone has to match.
  // Ids are padded to four hex digits, so 0x1a reads 001a.
  if (bus && (mouse.vendor || mouse.product))
    match = format("mouse:%s:v%04xp%04x:name:%s:\n", bus, unsigned(mouse.vendor),
                   unsigned(mouse.product), mouse.name.empty() ? "*" : mouse.name.c_str());
  else if (!mouse.name.empty())
    match = "mouse:*:name:" + mouse.name + ":\n";
  // 800 counts at 1000 reports a second give MOUSE_DPI=800@1000; without a rate the part from the
  // @ on is left out.
  return match + format(" MOUSE_DPI=%ld", cpi) + (rate ? format("@%ld", rate) : "") + "\n";
}

}  // namespace mtest::report
