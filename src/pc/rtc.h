#pragma once
#include <optional>

#include "pc/clock.h"

namespace pc {

// The real-time clock's alarm. The clock itself is the DOS clock (setting the DOS time sets
// the real-time clock too, as DOS 3.30 and later do on an AT), so the alarm is kept as a time
// of day and its machine deadline is worked out again whenever the clock is set.
class Rtc {
 public:
  static constexpr Micros kDay = 24 * 3600 * kSecond;

  // False when an alarm is already set.
  bool set_alarm(Micros alarm_time_of_day, Micros now, Micros time_of_day);
  void reset_alarm() { alarm_.reset(); }
  void clock_set(Micros now, Micros time_of_day);
  Micros next_deadline() const { return alarm_ ? deadline_ : kForever; }
  // True once when the alarm time has been reached; the alarm then rings again a day later.
  bool rings(Micros now);

 private:
  void arm(Micros now, Micros time_of_day);

  std::optional<Micros> alarm_;
  Micros deadline_ = kForever;
};

}  // namespace pc
