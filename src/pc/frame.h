#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace pc {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kTextBytes = kColumns * kRows * 2;

// The text cursor as the video adapter shows it. Scan lines `start`..`end` of the cell.
struct TextCursor {
  int col = 0, row = 0;
  uint8_t start = 6, end = 7;
  bool visible = false;
  bool operator==(const TextCursor&) const = default;
};

// The mouse driver's software text pointer: drawn over the cell, never into text memory.
struct PointerOverlay {
  int col = 0, row = 0;
  uint16_t screen_mask = 0x77FF, cursor_mask = 0x7700;
  bool operator==(const PointerOverlay&) const = default;
};

// One picture of the machine's screen, what a host shows.
struct Frame {
  std::array<uint8_t, kTextBytes> text{};  // character, attribute per cell
  bool mono = false;
  TextCursor cursor;
  std::optional<PointerOverlay> pointer;
  bool operator==(const Frame&) const = default;

  uint8_t char_at(int col, int row) const { return text[size_t(row * kColumns + col) * 2]; }
  uint8_t attr_at(int col, int row) const { return text[size_t(row * kColumns + col) * 2 + 1]; }
  // The cell word as shown, with the pointer applied: (word AND screen) XOR cursor.
  uint16_t shown_at(int col, int row) const {
    uint16_t word = uint16_t(char_at(col, row) | attr_at(col, row) << 8);
    if (pointer && pointer->col == col && pointer->row == row)
      word = uint16_t((word & pointer->screen_mask) ^ pointer->cursor_mask);
    return word;
  }
};

}  // namespace pc
