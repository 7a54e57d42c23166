/*
 * Turns holds of the left button into tries: a press zeroes the sums, later frames add their
 * counts, and the release divides the distance by the inches asked for.
 */
#include "mtest/report/cpi.h"

#include <cmath>

namespace mtest::report {

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr uint8_t kLeft = 1;
}  // namespace

std::optional<CpiMeasure::Try> CpiMeasure::add(const Frame& frame) {
  if (finished()) return std::nullopt;
  if (frame.pressed & kLeft) {
    // The counts of the press's own frame were made before it.
    holding_ = true;
    dx_ = dy_ = 0;
    return std::nullopt;
  }
  if (!holding_) return std::nullopt;
  dx_ += frame.dx;
  dy_ += frame.dy;
  // Looked at after the sums, so the releasing frame's own motion belongs to the try.
  if (!(frame.released & kLeft)) return std::nullopt;
  holding_ = false;
  if (dx_ == 0 && dy_ == 0) {
    still_ = true;
    return std::nullopt;
  }
  Try t{dx_, dy_, std::hypot(double(dx_), double(dy_)), 0};
  // Over 50.8 mm, which is 2 inches, 1600 counts give 800.
  t.cpi = t.counts / (millimetres_ / kMillimetresPerInch);
  done_.push_back(t);
  return t;
}

double CpiMeasure::mean() const {
  double sum = 0;
  for (const Try& t : done_) sum += t.cpi;
  return done_.empty() ? 0 : sum / double(done_.size());
}

double CpiMeasure::spread() const {
  if (done_.empty()) return 0;
  const double m = mean();
  double sum = 0;
  for (const Try& t : done_) sum += (t.cpi - m) * (t.cpi - m);
  return std::sqrt(sum / double(done_.size()));
}

}  // namespace mtest::report
