#include "pc/keyboard.h"

namespace pc {

bool Keyboard::push(KeyEvent key) {
  size_t next = (tail_ + 1) % kSlots;
  if (next == head_) return false;
  slots_[tail_] = key;
  tail_ = next;
  return true;
}

std::optional<KeyEvent> Keyboard::peek() const {
  if (empty()) return std::nullopt;
  return slots_[head_];
}

std::optional<KeyEvent> Keyboard::pop() {
  auto key = peek();
  if (key) head_ = (head_ + 1) % kSlots;
  return key;
}

}  // namespace pc
