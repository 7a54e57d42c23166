#pragma once
#include <deque>
#include <string>

#include "timing/micros.h"

namespace runtime {

// Keystrokes typed into the program one after another. After a lone Esc the next key waits a
// moment, as a hand would make it wait: typed at once, the two would read as Alt and the key.
class Typing {
 public:
  static constexpr timing::Micros kAfterEsc = 100 * timing::kMillisecond;

  void type(std::string key_bytes);
  // The bytes due by `now`, in order.
  std::string due(timing::Micros now);
  // When the next key is due; kForever when none waits.
  timing::Micros next() const;

 private:
  std::deque<std::string> keys_;
  timing::Micros not_before_ = 0;
};

}  // namespace runtime
