#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "term/screen_writer.h"

// The PC's text on a terminal: its code page 437 glyphs (or ASCII likenesses where the
// terminal has no Unicode) and its attributes as pens, as the colour or the monochrome adapter
// shows them.
namespace term {

// The red, green and blue of a colour of the VGA text palette.
std::array<uint8_t, 3> vga_colour(int colour);

// The glyph of a code page 437 code as the terminal writes it.
std::string glyph(uint8_t code, bool utf8);

// An ASCII likeness of a character that has a code page 437 glyph; '?' for one that has none.
std::string ascii_likeness(char32_t ch);

// The pens of the 256 PC attributes.
class PcPens {
 public:
  explicit PcPens(bool truecolor);
  // A PC character in a PC attribute.
  Cell cell(uint8_t code, uint8_t attr, bool mono) const;

 private:
  std::array<Pen, 256> colour_, mono_;
};

}  // namespace term
