#pragma once
#include <cstdint>
#include <limits>

namespace pc {

// Machine time in microseconds: real time under a terminal, virtual time under tests.
using Micros = int64_t;
inline constexpr Micros kForever = std::numeric_limits<Micros>::max();
inline constexpr Micros kMillisecond = 1000;
inline constexpr Micros kSecond = 1000 * kMillisecond;

}  // namespace pc
