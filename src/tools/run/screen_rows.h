#pragma once
#include <cstddef>
#include <deque>
#include <vector>

#include "term/screen_writer.h"

namespace runtime {

// The cells of one screen as a ring of rows, so that scrolling the whole screen turns the ring
// and copies no cells, as a program that prints line after line scrolls it for every line.
// With a history, the rows that scroll off its top are kept there, up to a limit, the oldest
// first to go.
class ScreenRows {
 public:
  // A row's cells; beyond `used` they are blanks in the terminal's own colours, so that a row
  // made blank again (for every line a program prints) is cleared only as far as it was used.
  struct Row {
    std::vector<term::Cell> cells;
    int used = 0;
  };

  ScreenRows(int cols, int rows, size_t history_limit);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  term::Cell* row(int r) { return ring_[slot(r)].cells.data(); }
  const term::Cell* row(int r) const { return ring_[slot(r)].cells.data(); }
  // Cells up to `end` of row `r` were written.
  void wrote(int r, int end) {
    int& used = ring_[slot(r)].used;
    if (end > used) used = end;
  }

  // Rows [top, bottom) move up by `count` (down when negative) between columns [left, right);
  // what they uncover is `blank`. Whole rows that leave the top of the screen go to the history.
  void scroll(int top, int bottom, int left, int right, int count, const term::Cell& blank);
  // Cells [left, right) of rows [top, bottom) moved `count` columns left (right when negative).
  void shift(int top, int bottom, int left, int right, int count, const term::Cell& blank);
  void fill(int top, int bottom, int left, int right, const term::Cell& blank);
  // A new size, the cells kept at the top left; `dropped` rows first leave the top.
  void resize(int cols, int rows, int dropped, const term::Cell& blank);

  const std::deque<Row>& history() const { return history_; }

 private:
  // Found for every character the program writes: no division.
  size_t slot(int r) const {
    size_t s = top_ + size_t(r);
    return s >= size_t(rows_) ? s - size_t(rows_) : s;
  }
  void keep(Row&& row);
  void clear(Row& row, const term::Cell& blank) const;
  void fill(Row& row, int left, int right, const term::Cell& blank) const;

  int cols_, rows_;
  std::vector<Row> ring_;
  size_t top_ = 0;  // the slot of the screen's first row
  std::deque<Row> history_;
  size_t history_limit_;
};

}  // namespace runtime
