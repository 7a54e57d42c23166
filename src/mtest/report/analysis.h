#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "mtest/report/frames.h"
#include "mtest/report/interval_histogram.h"

namespace mtest::report {

// For n Σx² - (Σx)², which outgrows 64 bits long before the sums do.
__extension__ using Int128 = __int128;

// How steady the reports come while the mouse moves. A stretch is a run of frames that move
// it, each within kPause of the last; a longer pause, or events the kernel lost, starts the
// next. Only the intervals inside stretches count.
class RateFigures {
 public:
  static constexpr Micros kPause = IntervalHistogram::kLongest;

  // Takes a frame that moved the mouse; true when it starts a stretch.
  bool add(const Frame& frame);

  uint64_t frames() const { return frames_; }  // that moved the mouse
  uint64_t stretches() const { return stretches_; }
  const IntervalHistogram& intervals() const { return histogram_; }
  Micros total_time() const { return sum_; }  // of the intervals
  // The population standard deviation of the intervals, in microseconds.
  double deviation() const;
  uint64_t losses() const { return losses_; }  // frames after events the kernel lost

 private:
  IntervalHistogram histogram_;
  uint64_t frames_ = 0, stretches_ = 0, losses_ = 0;
  std::optional<Micros> last_;
  Micros sum_ = 0;
  Int128 sum_of_squares_ = 0;
};

// The frames of the last second, in slots of 10 ms, for the running status.
class RecentFrames {
 public:
  void add(Micros time);
  uint64_t in_second_before(Micros now) const;

 private:
  static constexpr Micros kSlot = 10 * kMillisecond;
  struct Slot {
    Micros index = -1;
    uint64_t count = 0;
  };
  std::array<Slot, kSecond / kSlot> slots_{};
};

// One axis's counts.
struct AxisFigures {
  int64_t moved = 0;        // the sum of the counts' sizes: the way travelled along the axis
  int64_t net = 0;          // with their signs
  int largest = 0;          // the largest count in one frame, as a size
  uint64_t at_largest = 0;  // frames that carried it: many at one value is a cap
  void add(int count);
};

// The fastest motion: counts a second along each axis over a stretch of kShortest or longer
// (shorter ones say more about when the reports fell than how fast the hand went).
class SpeedFigures {
 public:
  static constexpr Micros kShortest = 100 * kMillisecond;
  void add(const Frame& frame, bool starts_stretch);
  // The best stretch's counts a second, the one under way included; 0 when none was long
  // enough.
  double fastest_x() const;
  double fastest_y() const;

 private:
  struct Stretch {
    Micros start = 0, last = 0;
    int64_t x = 0, y = 0;  // moved after its first frame, whose counts came from before it
    double speed(int64_t counts) const;
  };
  Stretch current_;
  double best_x_ = 0, best_y_ = 0;
};

struct ButtonFigures {
  uint64_t presses = 0;
  uint64_t chatter = 0;            // presses too soon after the last release
  std::optional<Micros> shortest;  // press to release
  std::optional<Micros> closest;   // release to the next press
  std::optional<Micros> down_since, up_since;
};

// A wheel: detents each way, high-resolution units (120 a detent) each way, and reversals:
// a step against the direction of both its neighbours, each within kReversalWindow of it.
class WheelFigures {
 public:
  static constexpr Micros kReversalWindow = 50 * kMillisecond;
  void add(Micros time, int detents, int hi_res);

  int64_t up() const { return up_; }  // or right, for a horizontal wheel
  int64_t down() const { return down_; }
  int64_t hi_res_up() const { return hi_up_; }
  int64_t hi_res_down() const { return hi_down_; }
  bool has_hi_res() const { return hi_res_seen_; }
  uint64_t reversals() const { return reversals_; }
  bool used() const { return up_ || down_ || hi_up_ || hi_down_; }

 private:
  struct Step {
    Micros time;
    bool up;
  };
  std::optional<Step> before_, last_;
  int64_t up_ = 0, down_ = 0, hi_up_ = 0, hi_down_ = 0;
  uint64_t reversals_ = 0;
  bool hi_res_seen_ = false;
};

// Everything measured of a mouse, from its raw events, in memory that does not grow.
class Analysis {
 public:
  explicit Analysis(Micros chatter = 30 * kMillisecond) : chatter_(chatter) {}

  // Takes one event; returns the frame that it ends, if it ends one.
  std::optional<Frame> add(const InputEvent& event);
  // The buttons the device says it has (bits as Frame::buttons), beside those it used.
  void declare_buttons(uint8_t buttons) { declared_ |= buttons; }

  uint64_t frames() const { return frames_; }  // all of them, motion or not
  std::optional<Micros> first_time() const { return first_; }
  Micros last_time() const { return last_; }
  Micros chatter_limit() const { return chatter_; }
  const RateFigures& rate() const { return rate_; }
  const RecentFrames& recent() const { return recent_; }
  const AxisFigures& x() const { return x_; }
  const AxisFigures& y() const { return y_; }
  const SpeedFigures& speed() const { return speed_; }
  const ButtonFigures& button(int index) const { return buttons_[size_t(index)]; }
  uint64_t presses() const;
  // The buttons to list: those the device has or used, and always the first three.
  uint8_t buttons_known() const { return uint8_t(declared_ | used_ | 7); }
  const WheelFigures& wheel() const { return wheel_; }
  const WheelFigures& hwheel() const { return hwheel_; }

 private:
  void add_frame(const Frame& frame);
  void add_buttons(const Frame& frame);

  Micros chatter_;
  FrameAssembler assembler_;
  uint64_t frames_ = 0;
  std::optional<Micros> first_;
  Micros last_ = 0;
  RateFigures rate_;
  RecentFrames recent_;
  AxisFigures x_, y_;
  SpeedFigures speed_;
  std::array<ButtonFigures, kButtonCount> buttons_{};
  uint8_t declared_ = 0, used_ = 0;
  WheelFigures wheel_, hwheel_;
};

}  // namespace mtest::report
