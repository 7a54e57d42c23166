#include "tools/run/screen_rows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace runtime {

using term::Cell;

ScreenRows::ScreenRows(int cols, int rows, size_t history_limit)
    : cols_(cols),
      rows_(rows),
      ring_(size_t(rows), Row{std::vector<Cell>(size_t(cols)), 0}),
      history_limit_(history_limit) {}

void ScreenRows::keep(Row&& row) {
  if (history_limit_ == 0) return;
  if (history_.size() == history_limit_) history_.pop_front();
  history_.push_back(std::move(row));
}

void ScreenRows::fill(Row& row, int left, int right, const Cell& blank) const {
  if (blank == Cell{}) {
    // Beyond `used` the cells are blank already.
    std::fill(row.cells.begin() + left,
              row.cells.begin() + std::max(left, std::min(right, row.used)), blank);
    if (right >= row.used) row.used = std::min(row.used, left);
    return;
  }
  std::fill(row.cells.begin() + left, row.cells.begin() + right, blank);
  row.used = std::max(row.used, right);
}

void ScreenRows::clear(Row& row, const Cell& blank) const {
  if (int(row.cells.size()) != cols_) {
    row.cells.assign(size_t(cols_), blank);
    row.used = blank == Cell{} ? 0 : cols_;
    return;
  }
  fill(row, 0, cols_, blank);
}

void ScreenRows::scroll(int top, int bottom, int left, int right, int count, const Cell& blank) {
  const int height = bottom - top;
  const int n = std::min(std::abs(count), height);
  if (n == 0) return;
  if (left != 0 || right != cols_) {
    // A part of each row: cell by cell, as a terminal with side margins moves it.
    for (int i = 0; i + n < height; ++i) {
      const int to = count > 0 ? top + i : bottom - 1 - i;
      const int from = count > 0 ? to + n : to - n;
      std::copy(row(from) + left, row(from) + right, row(to) + left);
      wrote(to, right);
    }
    fill(count > 0 ? bottom - n : top, count > 0 ? bottom : top + n, left, right, blank);
    return;
  }
  if (count > 0 && top == 0 && bottom == rows()) {
    // The whole screen up: the ring turns, the rows that leave go to the history and come back
    // as the new rows at the foot.
    for (int i = 0; i < n; ++i) {
      Row& leaving = ring_[top_];
      if (history_limit_ > 0) {
        Row reused;
        if (history_.size() == history_limit_) {
          reused = std::move(history_.front());
          history_.pop_front();
        }
        history_.push_back(std::move(leaving));
        leaving = std::move(reused);
      }
      clear(leaving, blank);
      top_ = slot(1);
    }
    return;
  }
  if (count > 0 && top == 0) {
    for (int i = 0; i < n; ++i) keep(Row(ring_[slot(i)]));
  }
  // Rows swapped along the region: what ends where the new rows come is made blank.
  if (count > 0) {
    for (int r = top; r + n < bottom; ++r) std::swap(ring_[slot(r)], ring_[slot(r + n)]);
  } else {
    for (int r = bottom - 1; r - n >= top; --r) std::swap(ring_[slot(r)], ring_[slot(r - n)]);
  }
  fill(count > 0 ? bottom - n : top, count > 0 ? bottom : top + n, 0, cols_, blank);
}

void ScreenRows::shift(int top, int bottom, int left, int right, int count, const Cell& blank) {
  const int n = std::min(std::abs(count), right - left);
  for (int r = top; r < bottom; ++r) {
    Cell* cells = row(r);
    if (count > 0) {
      std::copy(cells + left + n, cells + right, cells + left);
      std::fill(cells + right - n, cells + right, blank);
    } else {
      std::copy_backward(cells + left, cells + right - n, cells + right);
      std::fill(cells + left, cells + left + n, blank);
    }
    wrote(r, right);
  }
}

void ScreenRows::fill(int top, int bottom, int left, int right, const Cell& blank) {
  for (int r = top; r < bottom; ++r) fill(ring_[slot(r)], left, right, blank);
}

void ScreenRows::resize(int cols, int rows, int dropped, const Cell& blank) {
  std::vector<Row> rows_now;
  for (int r = 0; r < rows_; ++r) {
    Row& row_now = ring_[slot(r)];
    if (r < dropped) {
      keep(std::move(row_now));
      continue;
    }
    if (int(rows_now.size()) == rows) break;
    row_now.cells.resize(size_t(cols), blank);
    row_now.used = blank == Cell{} ? std::min(row_now.used, cols) : cols;
    if (cols > 0 && row_now.cells.back().width == 2) row_now.cells.back() = blank;  // cut in half
    rows_now.push_back(std::move(row_now));
  }
  while (int(rows_now.size()) < rows)
    rows_now.push_back(Row{std::vector<Cell>(size_t(cols), blank), blank == Cell{} ? 0 : cols});
  ring_ = std::move(rows_now);
  top_ = 0;
  cols_ = cols;
  rows_ = rows;
}

}  // namespace runtime
