#pragma once
#include <cstdint>
#include <variant>

namespace term {

// A key as a terminal reports it.
enum class Key : uint8_t {
  character,  // `ch` holds the Unicode character (a letter for Ctrl+letter)
  enter,
  tab,
  backspace,
  escape,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
};

// Modifier bits as xterm numbers them (its parameter is 1 + these).
inline constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;

struct TermKey {
  Key key = Key::character;
  char32_t ch = 0;
  uint8_t mods = 0;
  bool operator==(const TermKey&) const = default;
};

// The pointer at cell (x, y), 0-based, or at pixel (x, y) of the text area when `pixels`;
// the buttons held after the report, PC bits: 0 left, 1 right, 2 middle; a step of the
// wheel, -1 up (away from the user) and +1 down; the modifier keys held (kShift, kAlt, kCtrl).
struct TermMouse {
  int x = 0, y = 0;
  uint8_t buttons = 0;
  bool pixels = false;
  int8_t wheel = 0;
  uint8_t mods = 0;
  bool operator==(const TermMouse&) const = default;
};

using TermEvent = std::variant<TermKey, TermMouse>;

constexpr Key function_key(int n) {
  return Key(int(Key::f1) + n - 1);
}

}  // namespace term
