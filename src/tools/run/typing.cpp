#include "tools/run/typing.h"

namespace runtime {

void Typing::type(std::string key_bytes) {
  keys_.push_back(std::move(key_bytes));
}

std::string Typing::due(timing::Micros now) {
  std::string out;
  while (!keys_.empty() && now >= not_before_) {
    out += keys_.front();
    if (keys_.front() == "\x1b") not_before_ = now + kAfterEsc;
    keys_.pop_front();
  }
  return out;
}

timing::Micros Typing::next() const {
  return keys_.empty() ? timing::kForever : not_before_;
}

}  // namespace runtime
