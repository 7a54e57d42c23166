#pragma once
#include "pc/frame.h"

namespace pc {

// Which 24 of the PC's 25 rows a terminal of 24 lines shows. It leaves out the top or the
// bottom row while that row holds only box edges and blanks (and neither the pointer nor
// the text cursor); where both hold text it follows the pointer and the text cursor, and a
// mouse on the first or last line scrolls it to the row beyond.
class RowView {
 public:
  static constexpr int kLines = kRows - 1;

  // The PC row on the terminal's first line: 0 (row 24 left out) or 1 (row 0 left out).
  int top() const { return top_; }
  // Chooses the rows to show `frame` with.
  void follow(const Frame& frame);
  // `frame` as the terminal shows it: its rows from `top`, with the pointer and the cursor;
  // either is left out while on the row left out.
  Frame shown(const Frame& frame) const;
  // The PC row under terminal line `line` (0 to 23); on an edge line it first scrolls the
  // view when the row beyond holds text.
  int row_at(int line);

 private:
  int top_ = 0;
  bool both_hold_text_ = false;
};

}  // namespace pc
