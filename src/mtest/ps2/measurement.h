#pragma once
#include "kit/services.h"
#include "mtest/shell.h"

namespace mtest {

// The Report Rate cell: movement reports per second, by the clock alarm where the machine has
// one and a new enough DOS, else by timing a fixed number of reports.
void report_rate_test(TestProgram& p);
// One-second passes timed by the real-time clock's alarm until a key; the key.
int rate_by_alarm(TestProgram& p, uint8_t attribute);
// Passes of a fixed number of reports timed by the DOS clock until a key; the key.
int rate_by_timing(TestProgram& p, uint8_t attribute);
// INT 4Ah: the alarm has rung.
void alarm_handler(TestProgram& p);
// The Tracking Speed cell: the highest counts per second seen, X and Y.
void tracking_speed_test(TestProgram& p);

// `sum` + `t`, each field carried into the next; the hour wraps at 24, since DOS refuses 24.
void add_time(kit::DosTime& sum, const kit::DosTime& t);
// Seconds from `start` to `end` within the hour (the hours are not read).
double elapsed_seconds(const kit::DosTime& start, const kit::DosTime& end);

}  // namespace mtest
