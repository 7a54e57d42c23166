#include "hostmouse/playout.h"

#include <algorithm>

namespace hostmouse {

namespace {
constexpr Micros kPause = 100 * kMillisecond;

// How much the delay may shrink over a stamped gap.
Micros shrinkable(Micros gap) {
  return gap <= kPause ? gap / 8 : gap - kPause + kPause / 8;
}
}  // namespace

std::optional<Micros> Stretches::follow(Micros stamp) {
  std::optional<Micros> gap;
  // Both stamps lie in 0..kForever: their difference fits.
  if (last_ && stamp >= *last_ && stamp - *last_ <= kLongestGap) gap = stamp - *last_;
  last_ = stamp;
  return gap;
}

void Playout::RecentPeak::roll(Micros at) {
  Micros second = at / kSecond;
  if (second == second_) return;
  previous_ = second == second_ + 1 ? current_ : 0;
  current_ = 0;
  second_ = second;
}

void Playout::RecentPeak::seen(Micros lateness, Micros at) {
  roll(at);
  current_ = std::max(current_, lateness);
}

Micros Playout::RecentPeak::peak(Micros at) {
  roll(at);
  return std::max(current_, previous_);
}

Micros Playout::place(Micros stamp, Micros now, Micros played) {
  const std::optional<Micros> gap = stretches_.follow(stamp);
  if (gap) {
    natural_ += *gap;
  } else {
    // A stretch begins where it is read: a device's frame at its stamp (never ahead of now), a
    // recording's when it is read; after what plays already.
    natural_ = host_clock_ ? std::min(stamp, now) : now;
    if (last_) natural_ = std::max(natural_, *last_ + 1);
    delay_ = 0;
  }
  const Micros late = played - natural_;
  lateness_.seen(std::max<Micros>(late, 0), natural_);
  const Micros peak = lateness_.peak(natural_);
  if (delay_ > peak) delay_ = std::max(peak, delay_ - (gap ? shrinkable(*gap) : 0));
  delay_ = std::max(delay_, late);
  Micros at = natural_ + delay_;
  // Two frames never play at the same time: each change of the buttons is seen.
  if (last_ && at <= *last_) {
    at = *last_ + 1;
    delay_ = at - natural_;
  }
  last_ = at;
  return at;
}

}  // namespace hostmouse
