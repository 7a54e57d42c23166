#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "menuedit/document/model.h"
#include "term/keys.h"

namespace runtime {

// Mouse motion counted as the PC driver counts it, in mickeys (+x right, +y down): every
// X_SEN mickeys left or right fire Lt_Active or Rt_Active once, every Y_SEN up or down
// Up_Active or Dn_Active; what is left over counts towards the next.
class MickeyCounter {
 public:
  // The motion slots that the move fires, in order.
  std::vector<document::Slot> move(int dx, int dy, int x_sen, int y_sen);
  // Starts afresh, with nothing left over.
  void clear() { x_ = y_ = 0; }

 private:
  int x_ = 0, y_ = 0;
};

// The terminal's pointer as motion, counted as the driver counts it: a cell is 8 mickeys across
// and 16 down (its default ratio over a text cell of 8 x 8 pixels), a pixel of a pixel report
// 1 and 2.
class TerminalMotion {
 public:
  static constexpr int kMickeysPerColumn = 8, kMickeysPerRow = 16;
  static constexpr int kMickeysPerPixelAcross = 1, kMickeysPerPixelDown = 2;

  // The mickeys from the pointer's last report to this one; none for the first, nor when the
  // reports change from cells to pixels.
  std::pair<int, int> moved_to(const term::TermMouse& at);

 private:
  std::optional<term::TermMouse> last_;
};

// The runtime's own pointer for a mouse that counts (a host mouse), moved by its mickeys as
// the driver moves its pointer at its default ratio: a cell for 8 across and 16 down, what is
// left over kept; it stays on the screen.
class CountedPointer {
 public:
  void place(int col, int row);
  void move(int dx, int dy, int cols, int rows);
  int col() const { return x_ / TerminalMotion::kMickeysPerColumn; }
  int row() const { return y_ / TerminalMotion::kMickeysPerRow; }

 private:
  int x_ = 0, y_ = 0;  // in mickeys from the top left
};

}  // namespace runtime
