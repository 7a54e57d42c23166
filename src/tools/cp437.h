#pragma once

#include <string>
#include <string_view>

namespace menutool {

// The text of the PC's screen (code page 437) as UTF-8, for a terminal.
std::string cp437_to_utf8(std::string_view text);

}  // namespace menutool
