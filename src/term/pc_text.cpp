/*
 * Maps PC character codes and attribute bytes to what a terminal can show. Pens are worked out
 * once for all 256 attributes, in a colour and a monochrome table, so making a cell takes only two
 * lookups. Characters go out as UTF-8 through the code page table, or as one ASCII character each;
 * a Unicode character is first turned back into its code to find that likeness.
 */
#include "term/pc_text.h"

#include <string_view>
#include <unordered_map>

#include "pctext/cp437.h"

namespace term {

namespace {

using pctext::kCp437;

constexpr uint8_t kVga[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// Likenesses for a terminal without Unicode: the control pictures, then codes 80h-FFh.
constexpr std::string_view kAsciiLow = " OOvo+^*o0oMFdd*><|!PS_|^v><L-^v";
// One character for each code from 80h, sixteen to a row, so the index is the code less 80h.
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8pen"
    "=+><||/=o..vn2# ";

std::string ascii(int code) {
  if (code < 0x20) return std::string(1, kAsciiLow[size_t(code)]);
  if (code == 0x7F) return "^";
  if (code < 0x80) return std::string(1, char(code));
  return std::string(1, kAsciiHigh[size_t(code - 0x80)]);
}

Colour vga(int colour) {
  auto c = vga_colour(colour);
  return Colour::rgb(c[0], c[1], c[2]);
}

// The PC numbers colours blue 1, green 2, red 4; ANSI numbers them red 1, green 2, blue 4.
int ansi(int colour) {
  return (colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2;
}

Pen colour_pen(int attr, bool truecolor) {
  // Attribute 9Eh gives foreground 14, background 1 and blink; without truecolor these become
  // indexed 8 + ansi(6) = 11 and ansi(1) = 4.
  int fg = attr & 15, bg = attr >> 4 & 7;
  Pen pen;
  if (truecolor) {
    pen.fg = vga(fg);
    pen.bg = vga(bg);
  } else {
    pen.fg = Colour::indexed(uint8_t(fg < 8 ? ansi(fg) : 8 + ansi(fg & 7)));
    pen.bg = Colour::indexed(uint8_t(ansi(bg)));
  }
  if (attr & 0x80) pen.style |= Pen::blink;
  return pen;
}

// The monochrome adapter knows normal, bright, underlined, reverse and nothing shown.
Pen mono_pen(int attr, bool truecolor) {
  // Only 0, 7 and 15 are passed here, which are the same in PC and ANSI order, so ansi() is not
  // needed.
  auto colour = [&](int pc) { return truecolor ? vga(pc) : Colour::indexed(uint8_t(pc)); };
  Pen pen;
  pen.bg = colour(0);
  // Bright and blink are masked out, so 08h shows nothing, as 00h does, and 78h is reverse like
  // 70h.
  int colours = attr & 0x77;
  if (colours == 0) {
    pen.fg = colour(0);
  } else if (colours == 0x70) {
    pen.fg = colour(7);
    pen.style |= Pen::reverse;
  } else {
    pen.fg = colour(attr & 8 ? 15 : 7);
    if ((attr & 7) == 1) pen.style |= Pen::underline;
  }
  if (attr & 0x80) pen.style |= Pen::blink;
  return pen;
}

// The code page 437 code of a character, for the ASCII likenesses; -1 when it has none.
int cp437_code(char32_t ch) {
  static const auto codes = [] {
    std::unordered_map<char32_t, uint8_t> map;
    // Counting down lets the lowest code win where a character has several.
    for (int code = 255; code >= 0; --code) map[kCp437[size_t(code)]] = uint8_t(code);
    return map;
  }();
  auto it = codes.find(ch);
  return it == codes.end() ? -1 : it->second;
}

}  // namespace

std::array<uint8_t, 3> vga_colour(int colour) {
  // The mask keeps any number inside the table: 17 reads entry 1.
  const uint8_t* c = kVga[colour & 15];
  return {c[0], c[1], c[2]};
}

std::string glyph(uint8_t code, bool unicode) {
  if (!unicode) return ascii(code);
  std::string text;
  pctext::append_utf8(text, kCp437[code]);
  return text;
}

std::string ascii_likeness(char32_t ch) {
  // Below 80h the character is its own code, so a control character gets its picture's likeness
  // and 0 gives a space.
  const int code = ch < 0x80 ? int(ch) : cp437_code(ch);
  return code < 0 ? "?" : ascii(code);
}

PcPens::PcPens(bool truecolor) {
  for (int i = 0; i < 256; ++i) {
    colour_[size_t(i)] = colour_pen(i, truecolor);
    mono_[size_t(i)] = mono_pen(i, truecolor);
  }
}

Cell PcPens::cell(uint8_t code, uint8_t attr, bool mono) const {
  Cell cell;
  cell.text[0] = kCp437[code];
  // An 8-bit attribute cannot run past the 256 pens.
  cell.pen = (mono ? mono_ : colour_)[attr];
  return cell;
}

}  // namespace term
