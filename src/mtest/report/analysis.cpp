/*
 * Builds a mouse report's running figures from input events. Events are assembled into frames, and
 * each finished frame updates the figures at once. A frame that moved goes to the rate figures
 * first, because they decide whether it opens a new stretch, which the speed figures need to know.
 * Axes, wheels and buttons take every frame, moved or not.
 */
#include "mtest/report/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mtest::report {

bool RateFigures::add(const Frame& frame) {
  ++frames_;
  if (frame.after_loss) ++losses_;
  // The frame that opens a stretch adds no interval, so idle pauses and losses don't count as slow
  // reports.
  const bool starts = !last_ || frame.after_loss || frame.time - *last_ > kPause;
  if (starts) {
    ++stretches_;
  } else {
    const Micros interval = frame.time - *last_;
    histogram_.add(interval);
    sum_ += interval;
    sum_of_squares_ += Int128(interval) * interval;
  }
  last_ = frame.time;
  return starts;
}

double RateFigures::deviation() const {
  const uint64_t n = histogram_.count();
  if (n == 0) return 0;
  // n² times the variance, exactly: n Σx² - (Σx)².
  const Int128 scaled = Int128(n) * sum_of_squares_ - Int128(sum_) * sum_;
  // Intervals of 1000 and 3000 give 2 * 10000000 - 4000 * 4000 = 4000000, whose root 2000 over 2
  // is 1000.
  return std::sqrt(double(scaled)) / double(n);
}

void RecentFrames::add(Micros time) {
  const Micros index = time / kSlot;
  Slot& slot = slots_[size_t(index % Micros(slots_.size()))];
  // The slots form a ring over time; a different index means the count is from an earlier turn and
  // must start again.
  if (slot.index != index) slot = {index, 0};
  ++slot.count;
}

uint64_t RecentFrames::in_second_before(Micros now) const {
  // Slots not reused since an earlier turn fall below the oldest index and are left out.
  const Micros newest = now / kSlot, oldest = newest - Micros(slots_.size()) + 1;
  uint64_t n = 0;
  for (const Slot& slot : slots_)
    if (slot.index >= oldest && slot.index <= newest) n += slot.count;
  return n;
}

void AxisFigures::add(int count) {
  const int size = std::abs(count);
  moved += size;
  net += count;
  if (size > largest) {
    largest = size;
    at_largest = 0;
  }
  // Counts of 3, -5 and 5 leave largest at 5 and at_largest at 2; zero is never counted.
  if (size == largest && size != 0) ++at_largest;
}

double SpeedFigures::Stretch::speed(int64_t counts) const {
  const Micros length = last - start;
  return length >= kShortest ? double(counts) * double(kSecond) / double(length) : 0;
}

// The opening frame's counts are left out, since that movement came before the stretch's start.
// The stretch just ended goes into the best figures before current_ is overwritten.
void SpeedFigures::add(const Frame& frame, bool starts_stretch) {
  if (starts_stretch) {
    best_x_ = fastest_x();
    best_y_ = fastest_y();
    current_ = {frame.time, frame.time, 0, 0};
    return;
  }
  current_.last = frame.time;
  current_.x += std::abs(frame.dx);
  current_.y += std::abs(frame.dy);
}

// Takes in the stretch still open, so the figure is current without closing it.
double SpeedFigures::fastest_x() const {
  return std::max(best_x_, current_.speed(current_.x));
}

double SpeedFigures::fastest_y() const {
  return std::max(best_y_, current_.speed(current_.y));
}

void WheelFigures::add(Micros time, int detents, int hi_res) {
  if (hi_res) hi_res_seen_ = true;
  (hi_res > 0 ? hi_up_ : hi_down_) += std::abs(hi_res);
  if (detents == 0) return;
  (detents > 0 ? up_ : down_) += std::abs(detents);
  const Step step{time, detents > 0};
  // The last step is a reversal when it went against both its neighbours, close on each side.
  if (before_ && last_ && last_->up != before_->up && last_->up != step.up &&
      last_->time - before_->time <= kReversalWindow && step.time - last_->time <= kReversalWindow)
    ++reversals_;
  before_ = last_;
  last_ = step;
}

std::optional<Frame> Analysis::add(const InputEvent& event) {
  std::optional<Frame> frame = assembler_.add(event);
  if (frame) add_frame(*frame);
  return frame;
}

void Analysis::add_frame(const Frame& frame) {
  ++frames_;
  if (!first_) first_ = frame.time;
  last_ = frame.time;
  if (frame.moved()) {
    const bool starts = rate_.add(frame);
    recent_.add(frame.time);
    speed_.add(frame, starts);
  }
  x_.add(frame.dx);
  y_.add(frame.dy);
  wheel_.add(frame.time, frame.wheel, frame.wheel_hi_res);
  hwheel_.add(frame.time, frame.hwheel, frame.hwheel_hi_res);
  add_buttons(frame);
}

void Analysis::add_buttons(const Frame& frame) {
  used_ |= frame.pressed | frame.released;
  for (int i = 0; i < kButtonCount; ++i) {
    const uint8_t bit = uint8_t(1u << i);
    ButtonFigures& b = buttons_[size_t(i)];
    // Releases come before presses, so for a button that was down, a frame with both ends the old
    // press and then counts a gap of 0. A release whose press was never seen is ignored.
    if (frame.released & bit && b.down_since) {
      const Micros held = frame.time - *b.down_since;
      b.shortest = std::min(b.shortest.value_or(held), held);
      b.down_since.reset();
      b.up_since = frame.time;
    }
    if (frame.pressed & bit) {
      ++b.presses;
      // The first press has no earlier release to measure from, so it can't count as chatter.
      if (b.up_since) {
        const Micros gap = frame.time - *b.up_since;
        b.closest = std::min(b.closest.value_or(gap), gap);
        if (gap < chatter_) ++b.chatter;
      }
      b.down_since = frame.time;
    }
  }
}

uint64_t Analysis::presses() const {
  uint64_t n = 0;
  for (const ButtonFigures& b : buttons_) n += b.presses;
  return n;
}

}  // namespace mtest::report
