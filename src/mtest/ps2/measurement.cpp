/*
 * Measures how often the mouse reports and how fast it moves, and shows the figures in the lower
 * left of the screen. The report rate test runs passes timed by the clock alarm or by a fixed
 * number of events; a key ends the passes and Space ends the test. The tracking test reads the
 * motion counters in bursts and keeps the highest rate of each axis. All of them format into the
 * program's one text buffer, so a text is drawn before the next is made.
 */
#include "mtest/ps2/measurement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "mtest/ps2/screens.h"
#include "mtest/ps2/selection.h"

namespace mtest {

namespace {

constexpr int kValueCol = 12, kValueRow = 21;
// The widest rate the timed method can show ("4000.00"): cleared before each value, so that a
// shorter one leaves no digit of the one before.
constexpr int kValueWidth = 7;
constexpr int kSampleReads = 1200;
constexpr uint16_t kSpeedLimit = 30000;

uint8_t plain(const TestProgram& p) {
  return p.is_colour ? 0x1F : 0x07;
}

bool alarm_method(TestProgram& p) {
  uint8_t model = p.services.model_byte();
  return model >= 0xF8 && model <= 0xFC && p.services.dos_version_ok() == 1;
}

// Lets the user set the device's rate on the attribute screen's list, then gives the left
// part of the screen back.
void choose_rate_first(TestProgram& p) {
  uint8_t attribute = plain(p);
  for (int row = 0; row <= 17; ++row) blank(p, 0, row, 57, attribute);
  put_prompt(p, "LEFT Button or KEY to select.", attribute);
  status_report(p, attribute);
  p.screen.show_text_cursor();
  choose_report_rate(p, attribute, p.is_colour ? 0x4E : 0x07, true);
  status_report(p, attribute);
  p.screen.hide_text_cursor();
  p.screen.busy_delay(2);
  // Rows 0 to 17 come back from the 25-row save made in report_rate_test, which also removes the
  // list and the status panel.
  p.screen.restore_rect(0, 0, 57, 18, p.screen_save.data());
  p.reset_ranges();
}

void show_rate_texts(TestProgram& p) {
  uint8_t attribute = plain(p);
  p.screen.put_text(2, 20, "Reports in one second", 1, attribute);
  p.screen.put_text(6, 21, "are : ", 1, attribute);
  // The idle prompt below may be longer ("Press right button to reset range.").
  p.screen.put_text(1, 23, " ", 36, attribute);
  p.screen.put_text(2, 23, "Press SPACE bar to quit the test", 1, p.is_colour ? 0x14 : 0x07);
}

// Scales a burst's sum to one second: 1200 counts in 50 hundredths give 2400. A burst too short
// for the clock to see returns its sum unscaled, which avoids dividing by zero.
uint16_t per_second(uint16_t sum, int hundredths) {
  if (hundredths == 0) return sum;
  // Truncated as the PC's conversion does: the low 16 bits.
  return uint16_t(int64_t(sum / (hundredths / 100.0)));
}

}  // namespace

// One carry per field is enough, since two valid fields and a carry stay below twice the base.
// 23:59:59.99 plus 0:00:01.01 gives 00:00:01.00, with the day dropped.
void add_time(kit::DosTime& sum, const kit::DosTime& t) {
  int hundredths = sum.hundredths + t.hundredths, second = sum.second + t.second,
      minute = sum.minute + t.minute, hour = sum.hour + t.hour;
  if (hundredths >= 100) {
    hundredths -= 100;
    ++second;
  }
  if (second >= 60) {
    second -= 60;
    ++minute;
  }
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  }
  sum = {uint8_t(hour % 24), uint8_t(minute), uint8_t(second), uint8_t(hundredths)};
}

// Borrows from the next field up, so 59:59.50 to 00:00.25 gives 0.75. The span must be under an
// hour.
double elapsed_seconds(const kit::DosTime& start, const kit::DosTime& end) {
  int hundredths = end.hundredths - start.hundredths, second = end.second - start.second,
      minute = end.minute - start.minute;
  if (hundredths < 0) {
    hundredths += 100;
    --second;
  }
  if (second < 0) {
    second += 60;
    --minute;
  }
  if (minute < 0) minute += 60;
  return hundredths / 100.0 + second + 60.0 * minute;
}

void alarm_handler(TestProgram& p) {
  p.services.disable_interrupts();
  p.services.wait_flag = 0;
  p.services.enable_interrupts();
}

int rate_by_alarm(TestProgram& p, uint8_t attribute) {
  kit::Services& s = p.services;
  // Made once and kept for later runs; the routine captures the program by reference, so the
  // program must outlive it.
  if (p.alarm_routine.null()) p.alarm_routine = s.routine_address([&p] { alarm_handler(p); });
  pc::FarPtr old_alarm_vector = s.get_vector(0x4A);
  s.set_vector(0x4A, p.alarm_routine);
  s.install_event_counter();
  kit::DosTime saved_time = s.get_time();
  while (!s.key_pressed()) {
    // Each pass starts the clock at midnight so that the alarm at 00:00:01 ends it after one
    // second. The true time is kept in saved_time, which grows by what the clock shows at the end
    // of the pass: 10:15:30.00 and 00:00:01.05 make 10:15:31.05.
    s.set_time({});
    s.reset_alarm();
    s.reset_event_count();
    s.set_alarm(0x00, 0x00, 0x01);
    s.wait_flag_clear();
    std::snprintf(p.text_buf, sizeof p.text_buf, "%3d", s.get_event_count());
    p.screen.put_text(kValueCol, kValueRow, p.text_buf, 1, attribute);
    add_time(saved_time, s.get_time());
  }
  int key = read_whole_key(p);
  s.set_time(saved_time);
  s.remove_event_handler();
  s.set_vector(0x4A, old_alarm_vector);
  return key;
}

int rate_by_timing(TestProgram& p, uint8_t attribute) {
  kit::Services& s = p.services;
  const uint8_t event_limit = p.driver_mode == 2 ? 40 : 24;
  while (!s.key_pressed()) {
    s.reset_event_count();
    kit::DosTime start_time = s.get_time();
    s.wait_event_count(event_limit);
    kit::DosTime pass_time = s.get_time();
    s.remove_event_handler();
    double e = elapsed_seconds(start_time, pass_time);
    // Cleared before the zero check, so a pass without a rate shows blank and not the last value.
    blank(p, kValueCol, kValueRow, kValueWidth, attribute);
    // All the events inside one tick of the clock: no rate to show for this pass.
    if (e == 0) continue;
    // 24 events in 0.55 seconds show 43.64.
    std::snprintf(p.text_buf, sizeof p.text_buf, "%.2f", 1.0 / e * double(event_limit));
    p.screen.put_text(kValueCol, kValueRow, p.text_buf, 1, attribute);
  }
  return read_whole_key(p);
}

void report_rate_test(TestProgram& p) {
  wait_left_release(p);
  const bool ps2 = p.driver_mode == 4;
  if (ps2) p.screen.save_rect(0, 0, 57, 25, p.screen_save.data());
  p.pointer_off();
  int key;
  do {
    if (ps2) choose_rate_first(p);
    show_rate_texts(p);
    // A key other than Space starts another round, in mode 4 with a new choice of rate.
    key = alarm_method(p) ? rate_by_alarm(p, plain(p)) : rate_by_timing(p, plain(p));
  } while (key != ' ');
  p.pointer_on();
  p.show_idle_prompt();
}

void tracking_speed_test(TestProgram& p) {
  wait_left_release(p);
  // Reads off the left presses counted so far, so that the click that opened the test doesn't end
  // it at the first check below.
  driver_call(p, 5, 0, p.m3, p.m4);
  uint8_t attribute = plain(p);
  p.screen.put_text(2, 20, "MAX Tracking Speed recorded", 1, attribute);
  p.screen.put_text(2, 22, "Press right button to reset", 1, p.is_colour ? 0x12 : 0x07);
  p.screen.put_text(2, 23, "Press left button to quit the test", 1, p.is_colour ? 0x14 : 0x07);
  uint16_t max_x = 0, max_y = 0;
  for (;;) {
    driver_call(p, 11, p.m2, p.m3, p.m4);  // empties the motion counters
    int h0 = p.services.get_time().hundredths;
    uint16_t sum_x = 0, sum_y = 0;
    for (int i = 0; i < kSampleReads; ++i) {
      driver_call(p, 11, p.m2, p.m3, p.m4);
      // The counters are signed, so 0xFFFB adds 5, as movement either way counts.
      sum_x = uint16_t(sum_x + std::abs(int16_t(p.m3)));
      sum_y = uint16_t(sum_y + std::abs(int16_t(p.m4)));
    }
    int d = p.services.get_time().hundredths - h0;
    // Only hundredths are compared, so a burst must take less than a second: .95 to .10 gives -85,
    // then 15.
    if (d < 0) d += 100;
    max_x = std::max(max_x, per_second(sum_x, d));
    max_y = std::max(max_y, per_second(sum_y, d));
    std::snprintf(p.text_buf, sizeof p.text_buf, "X = %5d  Y = %5d in dots/sec.", max_x, max_y);
    p.screen.put_text(2, 21, p.text_buf, 1, attribute);
    if (max_x >= kSpeedLimit || max_y >= kSpeedLimit) {
      blank(p, 2, 21, 33, attribute);
      max_x = max_y = 0;
    }
    // The driver's count of presses also catches a right click made and released during the burst.
    driver_call(p, 5, 1, p.m3, p.m4);
    if (p.m2 > 0) max_x = max_y = 0;
    p.poll_mouse();
    driver_call(p, 5, 0, p.m3, p.m4);
    if (p.m2 > 0) {
      wait_left_release(p);
      p.show_idle_prompt();
      return;
    }
    p.screen.busy_delay(2);
  }
}

}  // namespace mtest
