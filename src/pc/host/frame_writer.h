#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/frame.h"
#include "term/pc_text.h"
#include "term/screen_writer.h"

namespace pc {

// The PC's screen in a terminal: a frame as the terminal's cells, through the screen writer.
// Only the cells whose word changed are made again, and rows that did not change are passed
// over whole, as this runs for every report of the mouse.
class FrameWriter {
 public:
  explicit FrameWriter(term::ScreenOptions options) : writer_(options), pens_(options.truecolor) {}

  // Appends to `out` what the terminal needs to show the first `rows` rows of `frame`, the
  // PC's screen at its top left.
  void render(const Frame& frame, std::string& out, int rows = kRows);
  // The terminal shows something unknown (after a resize or a return to the screen).
  void invalidate();

 private:
  bool row_unchanged(const Frame& frame, int row) const;

  term::ScreenWriter writer_;
  term::PcPens pens_;
  term::Grid grid_;
  bool valid_ = false;  // `grid_` and the words are what the terminal shows
  bool mono_ = false;
  std::array<uint16_t, kColumns * kRows> words_{};
  std::array<uint8_t, kTextBytes> last_text_{};
  std::optional<PointerOverlay> last_pointer_;
};

}  // namespace pc
