#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/clock.h"

namespace pc {

// Turns the host pointer's jumps into the steady motion of a hand on a mouse. A terminal
// reports a move only when the pointer has crossed a cell, after the fact; the move is played
// out over the time the previous report took (at least kShortestMove, at most kLongestMove),
// so that a mouse sampling faster than the terminal reports still sees motion at every
// sample, also when the reports come unevenly, as they do on a busy machine.
class HostMotion {
 public:
  void moved(int dx, int dy, Micros now);
  // The pixels played out since the last call, up to `until`.
  std::pair<int, int> take(Micros until);
  bool still() const { return moves_.empty(); }

 private:
  static constexpr Micros kShortestMove = 20 * kMillisecond;
  static constexpr Micros kLongestMove = 100 * kMillisecond;
  struct Move {
    Micros start, length;
    int dx, dy;
    int given_x = 0, given_y = 0;
  };
  std::vector<Move> moves_;
  Micros last_ = -kLongestMove;
};

// Pixels to device counts at 2^resolution / 4 counts a pixel, the remainder carried, so that
// the default resolution (2) gives one count a pixel.
class CountScale {
 public:
  int counts(int pixels, int resolution);

 private:
  int carry_ = 0;  // in quarter counts
};

// What a mouse keeps of a host mouse's counts that it has not sent yet: no more than a second
// of full PS/2 packets at the fastest rate (a recording may hold any counts at all; beyond this
// is motion no hand makes, and it is let go rather than sent for hours).
inline constexpr int kMostCarried = 256 * 200;
int carried(int carry, int64_t more);

// A host mouse's frames as the packets of a device carry them: one packet a frame with the
// frame's counts, each within the packet's range; what does not fit is carried into the next
// packet (up to kMostCarried), and what is still carried when the frames stop goes out in
// packets of its own, so no motion is lost and a frame is never split over two packets.
class FrameCounts {
 public:
  FrameCounts(int least, int most) : least_(least), most_(most) {}
  void add(int dx, int dy) {
    x_ = carried(x_, dx);
    y_ = carried(y_, dy);
  }
  // The counts of the next packet.
  std::pair<int, int> take();
  bool carrying() const { return x_ != 0 || y_ != 0; }
  void clear() { x_ = y_ = 0; }

 private:
  int least_, most_;
  int x_ = 0, y_ = 0;
};

}  // namespace pc
