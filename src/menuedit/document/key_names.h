#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace document {

// A keystroke: 1..255 the character DOS returns, -s an extended key of scan code s.
using KeyCode = std::int16_t;

// The byte that marks Shift in a key name (an up arrow in code page 437).
inline constexpr char SHIFT_MARK = '\x18';

// The display name of a keystroke, or nothing when the editor does not accept it.
std::optional<std::string> key_name(KeyCode code);

}  // namespace document
