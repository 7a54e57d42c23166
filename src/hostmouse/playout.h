#pragma once
#include <optional>

#include "hostmouse/event_source.h"

namespace hostmouse {

// Where a stretch of a mouse's frames ends: at a frame stamped before the one before it, or
// more than kLongestGap after it. A recording's stamps may jump anywhere (one far in the future
// between two ordinary frames); such a jump is no wait, the frames after it play on.
class Stretches {
 public:
  static constexpr Micros kLongestGap = 5 * kSecond;
  // The stamped time since the frame before, when `stamp` goes on the same stretch; nothing
  // when it begins one.
  std::optional<Micros> follow(Micros stamp);

 private:
  std::optional<Micros> last_;
};

// When each of a mouse's frames is played, in host time (CLOCK_MONOTONIC): in the order and at
// the spacing of their stamps, and never before what may have been played already, however
// late or bunched they come. A device's stamps are host time already; a recording's time zero
// is the moment its first frame is read.
//
// A frame that comes after its time (a FIFO's writer was late, or writes in bursts) sets a
// playout delay that follows the lateness actually seen: it and the frames after it keep their
// spacing behind it. Once the last second or two have seen less lateness the delay shrinks
// back, by an eighth of each stamped gap at most (so the frames play a little faster than
// stamped meanwhile), and by all of a pause beyond 100 ms. Nothing is added for frames that
// come in time, and a frame that comes late because this program ran late (stopped, starved)
// is no later than what has been played: it keeps its time, and the machine catches up.
class Playout {
 public:
  explicit Playout(bool stamped_on_host_clock) : host_clock_(stamped_on_host_clock) {}
  // The time to play a frame stamped `stamp`, read at `now`, when frames may have been played
  // up to `played` already (played <= now).
  Micros place(Micros stamp, Micros now, Micros played);
  Micros delay() const { return delay_; }

 private:
  // The most a frame came late in the current second and the one before, in frames' time.
  class RecentPeak {
   public:
    void seen(Micros lateness, Micros at);
    Micros peak(Micros at);

   private:
    void roll(Micros at);
    Micros second_ = 0, current_ = 0, previous_ = 0;
  };

  const bool host_clock_;
  Stretches stretches_;
  Micros natural_ = 0;          // the last frame's time without the delay
  std::optional<Micros> last_;  // when the last frame plays
  Micros delay_ = 0;
  RecentPeak lateness_;
};

}  // namespace hostmouse
