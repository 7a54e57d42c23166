#pragma once
#include <cstdint>

namespace kit {

// The few points where the two programs' copies of the kit differ.
struct Variant {
  // What `init_screen` returns for a monochrome adapter (a colour one gives the other value).
  int mono_result;
  // The shape `hide_text_cursor` sets; bit 5 of its high byte switches the cursor off.
  uint16_t hidden_cursor_shape;

  static constexpr Variant tester() { return {0, 0x6F00}; }
  static constexpr Variant editor() { return {1, 0x2000}; }
};

}  // namespace kit
