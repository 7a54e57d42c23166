#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pctext {

// The glyphs of the PC's character set (code page 437) as Unicode code points. Code 0 is
// shown as a blank; the control codes are the ROM's pictures (smiley, note, arrows ...).
extern const std::array<char32_t, 256> kCp437;

// UTF-8 text whose characters all have a code page 437 glyph, as PC bytes. A character
// without one becomes '?'.
std::string to_cp437(std::string_view utf8);

// PC bytes as UTF-8 text, each byte its glyph.
std::string cp437_to_utf8(std::string_view pc_text);

std::u32string utf32_from_utf8(std::string_view utf8);
std::string utf8_from_utf32(std::u32string_view text);
// Appends one character's UTF-8 bytes.
void append_utf8(std::string& out, char32_t cp);

}  // namespace pctext
