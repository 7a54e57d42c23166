#pragma once
#include <cstdint>
#include <vector>

#include "mtest/report/frames.h"

namespace mtest::report {

// The intervals between a mouse's reports, counted at their full resolution: stamps are whole
// microseconds and an interval longer than kLongest ends a stretch of motion, so one counter
// a microsecond up to it holds every interval as it was, in fixed memory (800 KB however long
// the run), and the median and percentiles read from it are exact.
class IntervalHistogram {
 public:
  static constexpr Micros kLongest = 100 * kMillisecond;

  IntervalHistogram();
  // `interval` in 0..kLongest.
  void add(Micros interval);

  uint64_t count() const { return count_; }
  // The interval of the given rank (0 the shortest) among those counted; rank < count().
  Micros at_rank(uint64_t rank) const;
  // Twice the median, so that the mean of the two middle intervals stays whole.
  Micros twice_median() const;
  // The nearest-rank percentile: the shortest interval that at least `percent` % of them do
  // not exceed.
  Micros percentile(int percent) const;
  // How many intervals lie in [from, to].
  uint64_t count_between(Micros from, Micros to) const;
  Micros shortest() const { return at_rank(0); }
  Micros longest() const { return at_rank(count_ - 1); }

 private:
  static constexpr size_t kBlock = 256;  // a second level of sums keeps a look-up short
  std::vector<uint64_t> counts_, blocks_;
  uint64_t count_ = 0;
};

}  // namespace mtest::report
