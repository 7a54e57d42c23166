/*
 * Counts an interval twice, by its own microsecond and by its block of 256, so that ranks and
 * ranges can step over whole blocks.
 */
#include "mtest/report/interval_histogram.h"

namespace mtest::report {

// 100,001 counters, for 0 to kLongest inclusive, and 391 blocks, the last one partly used.
IntervalHistogram::IntervalHistogram()
    : counts_(size_t(kLongest) + 1), blocks_((size_t(kLongest) + kBlock) / kBlock) {}

void IntervalHistogram::add(Micros interval) {
  ++counts_[size_t(interval)];
  ++blocks_[size_t(interval) / kBlock];
  ++count_;
}

// A rank below count_ is what ends both walks inside the vectors.
Micros IntervalHistogram::at_rank(uint64_t rank) const {
  size_t block = 0;
  while (rank >= blocks_[block]) rank -= blocks_[block++];
  size_t i = block * kBlock;
  while (rank >= counts_[i]) rank -= counts_[i++];
  return Micros(i);
}

Micros IntervalHistogram::twice_median() const {
  return count_ % 2 ? 2 * at_rank(count_ / 2) : at_rank(count_ / 2 - 1) + at_rank(count_ / 2);
}

Micros IntervalHistogram::percentile(int percent) const {
  // The 99th of 150 intervals: 14,949 / 100 gives 149, which is rank 148 from 0.
  const uint64_t rank = (uint64_t(percent) * count_ + 99) / 100;  // 1-based, rounded up
  return at_rank(rank == 0 ? 0 : rank - 1);
}

uint64_t IntervalHistogram::count_between(Micros from, Micros to) const {
  uint64_t n = 0;
  if (from < 0) from = 0;
  if (to > kLongest) to = kLongest;
  for (Micros i = from; i <= to;) {
    if (i % Micros(kBlock) == 0 && i + Micros(kBlock) - 1 <= to) {
      n += blocks_[size_t(i) / kBlock];
      i += Micros(kBlock);
    } else {
      n += counts_[size_t(i++)];
    }
  }
  return n;
}

}  // namespace mtest::report
