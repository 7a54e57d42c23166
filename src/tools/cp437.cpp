/*
 * Turns code page 437 text into UTF-8 one byte at a time, with a table for each end of the range;
 * 0x20 to 0x7E are the same in ASCII and pass unchanged.
 */
#include "tools/cp437.h"

#include <array>

namespace menutool {
namespace {

// What the PC draws for the bytes below 0x20 and from 0x7F up.
constexpr std::array<const char*, 32> LOW = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                             "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                             "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

// Starts at 0x7F, so byte 0x80 is entry 1, "Ç", and 0xFF is entry 128, the last.
constexpr std::array<const char*, 129> HIGH = {
    "⌂", "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê",     "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö",     "Ü", "¢", "£", "¥", "₧", "ƒ", "á",
    "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬",     "½", "¼", "¡", "«", "»", "░", "▒",
    "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗",     "╝", "╜", "╛", "┐", "└", "┴", "┬",
    "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",     "═", "╬", "╧", "╨", "╤", "╥", "╙",
    "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌",     "▐", "▀", "α", "ß", "Γ", "π", "Σ",
    "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε",     "∩", "≡", "±", "≥", "≤", "⌠", "⌡",
    "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0"};

}  // namespace

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  for (char byte : text) {
    // Where char is signed, 0x80 would be negative and take the first branch below with a bad
    // index.
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20) {
      // Control codes become glyphs as well: a newline (0x0A) comes out as "◙" and breaks no line.
      out += LOW[code];
    } else if (code >= 0x7F) {
      out += HIGH[code - 0x7F];
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace menutool
