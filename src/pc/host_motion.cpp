#include "pc/host_motion.h"

#include <algorithm>
#include <cstdint>

namespace pc {

void HostMotion::moved(int dx, int dy, Micros now) {
  if (dx == 0 && dy == 0) return;
  Micros length = std::clamp(now - last_, kShortestMove, kLongestMove);
  last_ = now;
  moves_.push_back({now, length, dx, dy});
}

std::pair<int, int> HostMotion::take(Micros until) {
  int x = 0, y = 0;
  for (Move& m : moves_) {
    Micros done = std::clamp(until - m.start, Micros(0), m.length);
    int gx = int(int64_t(m.dx) * done / m.length);
    int gy = int(int64_t(m.dy) * done / m.length);
    x += gx - m.given_x;
    y += gy - m.given_y;
    m.given_x = gx;
    m.given_y = gy;
  }
  std::erase_if(moves_, [&](const Move& m) { return until - m.start >= m.length; });
  return {x, y};
}

int CountScale::counts(int pixels, int resolution) {
  carry_ += pixels * (1 << resolution);
  int whole = carry_ / 4;
  carry_ -= whole * 4;
  return whole;
}

int carried(int carry, int64_t more) {
  return int(std::clamp<int64_t>(carry + more, -kMostCarried, kMostCarried));
}

std::pair<int, int> FrameCounts::take() {
  int x = std::clamp(x_, least_, most_), y = std::clamp(y_, least_, most_);
  x_ -= x;
  y_ -= y;
  return {x, y};
}

}  // namespace pc
