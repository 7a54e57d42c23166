#include "tools/run/mickeys.h"

#include <algorithm>

namespace runtime {
namespace {

// The most a mouse reports in one report (a 16-bit count): what a hostile recording gives beyond
// it would only overflow the sums and fire slots without end.
constexpr int kMostInOneReport = 32767;

int one_report(int count) {
  return std::clamp(count, -kMostInOneReport, kMostInOneReport);
}

// Takes whole sensitivities out of `count`, firing `less` or `more` for each.
void fire(int& count, int sensitivity, document::Slot less, document::Slot more,
          std::vector<document::Slot>& fired) {
  if (sensitivity < 1) return;
  for (; count <= -sensitivity; count += sensitivity) fired.push_back(less);
  for (; count >= sensitivity; count -= sensitivity) fired.push_back(more);
}

}  // namespace

std::vector<document::Slot> MickeyCounter::move(int dx, int dy, int x_sen, int y_sen) {
  x_ += one_report(dx);
  y_ += one_report(dy);
  std::vector<document::Slot> fired;
  fire(x_, x_sen, document::Lt_Active, document::Rt_Active, fired);
  fire(y_, y_sen, document::Up_Active, document::Dn_Active, fired);
  return fired;
}

std::pair<int, int> TerminalMotion::moved_to(const term::TermMouse& at) {
  std::pair<int, int> mickeys{0, 0};
  if (last_ && last_->pixels == at.pixels) {
    const int across = at.pixels ? kMickeysPerPixelAcross : kMickeysPerColumn;
    const int down = at.pixels ? kMickeysPerPixelDown : kMickeysPerRow;
    mickeys = {(at.x - last_->x) * across, (at.y - last_->y) * down};
  }
  last_ = at;
  return mickeys;
}

void CountedPointer::place(int col, int row) {
  x_ = col * TerminalMotion::kMickeysPerColumn;
  y_ = row * TerminalMotion::kMickeysPerRow;
}

void CountedPointer::move(int dx, int dy, int cols, int rows) {
  x_ = std::clamp(x_ + one_report(dx), 0, cols * TerminalMotion::kMickeysPerColumn - 1);
  y_ = std::clamp(y_ + one_report(dy), 0, rows * TerminalMotion::kMickeysPerRow - 1);
}

}  // namespace runtime
