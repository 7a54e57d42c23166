#pragma once
#include <string>
#include <string_view>

#include "pctext/cp437.h"

namespace kit {

// Screen texts are written in the source as UTF-8 and kept as PC bytes (code page 437).
inline std::string cp437(std::string_view utf8) {
  return pctext::to_cp437(utf8);
}

}  // namespace kit
