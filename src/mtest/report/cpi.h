#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "mtest/report/frames.h"

namespace mtest::report {

// Counts per inch, as a user measures them: the left button held while the mouse moves a
// known distance along a ruler, then released; a few times, for the spread.
class CpiMeasure {
 public:
  struct Try {
    int64_t dx = 0, dy = 0;
    double counts = 0;  // the length of the move, sqrt(dx² + dy²)
    double cpi = 0;
  };
  CpiMeasure(double millimetres, int tries) : millimetres_(millimetres), tries_(tries) {}

  // Takes a frame; returns the try it ends, if it ends one. A hold that did not move the mouse
  // is no try (nothing_moved() says so once).
  std::optional<Try> add(const Frame& frame);
  bool nothing_moved() { return std::exchange(still_, false); }

  const std::vector<Try>& done() const { return done_; }
  bool finished() const { return int(done_.size()) >= tries_; }
  int tries() const { return tries_; }
  double millimetres() const { return millimetres_; }
  double mean() const;
  // The population standard deviation of the tries' counts per inch.
  double spread() const;

 private:
  double millimetres_;
  int tries_;
  bool holding_ = false, still_ = false;
  int64_t dx_ = 0, dy_ = 0;
  std::vector<Try> done_;  // as many as asked for: a handful
};

}  // namespace mtest::report
