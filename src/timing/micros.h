#pragma once
#include <chrono>
#include <cstdint>
#include <limits>

// Time in microseconds, as the emulated PC, the terminal layer and the host mice count it.
namespace timing {

using Micros = int64_t;
inline constexpr Micros kForever = std::numeric_limits<Micros>::max();
inline constexpr Micros kMillisecond = 1000;
inline constexpr Micros kSecond = 1000 * kMillisecond;

// CLOCK_MONOTONIC, which the kernel stamps input events with (std::chrono::steady_clock).
inline Micros monotonic_now() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace timing
