/*
 * Checks how a view one line shorter than the screen picks the edge row to leave out. follow()
 * looks at a frame and sets top() to 0 or 1; shown() then gives the frame as seen from there, and
 * row_at() turns a line of the view into a screen row. row_at() can also move the view, when both
 * edges hold text and the line is the first or last, so the order of calls matters.
 */
#include "pc/host/row_view.h"

#include <gtest/gtest.h>

#include <string>

namespace pc {
namespace {

constexpr uint8_t kLine = 0xC4, kCorner = 0xDA;  // ─ ┌
constexpr int kBottom = kRows - 1;

void write(Frame& f, int row, const std::string& text) {
  // Characters lie at the even offsets, two bytes a cell. Nothing stops at the row's end, so
  // longer text would run into the next row.
  for (size_t i = 0; i < text.size(); ++i) f.text[(row * kColumns + i) * 2] = uint8_t(text[i]);
}

// Text on every row but the edges; an edge is a box edge, or holds `top` / `bottom` text.
Frame screen(const std::string& top = "", const std::string& bottom = "") {
  Frame f;
  for (size_t i = 0; i < f.text.size(); i += 2) f.text[i] = ' ';
  for (int row = 0; row < kRows; ++row) write(f, row, "row " + std::to_string(row));
  // The edges are drawn over "row 0" and its like at the bottom, and the texts go over the edges
  // in turn.
  for (int row : {0, kBottom})
    write(f, row, std::string(1, char(kCorner)) + std::string(78, char(kLine)));
  if (!top.empty()) write(f, 0, top);
  if (!bottom.empty()) write(f, kBottom, bottom);
  return f;
}

TEST(RowView, LeavesOutTheBottomRowWhileBothEdgesAreBoxEdges) {
  RowView view;
  view.follow(screen());
  EXPECT_EQ(view.top(), 0);
  Frame shown = view.shown(screen());
  EXPECT_EQ(shown.char_at(0, 1), 'r');
  EXPECT_EQ(view.row_at(RowView::kLines - 1), kBottom - 1) << "no text to scroll to";
}

TEST(RowView, LeavesOutTheTopRowWhenOnlyTheBottomHoldsText) {
  RowView view;
  Frame f = screen("", "Status : hint");
  f.pointer = PointerOverlay{3, kBottom};
  view.follow(f);
  EXPECT_EQ(view.top(), 1);
  Frame shown = view.shown(f);
  EXPECT_EQ(shown.char_at(0, RowView::kLines - 1), 'S');
  EXPECT_EQ(shown.char_at(4, 0), '1');  // "row 1"
  ASSERT_TRUE(shown.pointer.has_value());
  // The pointer moves up with the rows, or it would lie one line below its place.
  EXPECT_EQ(shown.pointer->row, RowView::kLines - 1);
  EXPECT_EQ(view.row_at(0), 1) << "no text to scroll to";
}

TEST(RowView, ThePointerOnAnEdgeRowMakesItShownAndTheViewStaysWhileItCan) {
  RowView view;
  Frame f = screen();
  f.pointer = PointerOverlay{10, kBottom};
  view.follow(f);
  EXPECT_EQ(view.top(), 1);
  f.pointer->row = 12;
  view.follow(f);
  EXPECT_EQ(view.top(), 1) << "the top row still holds only box edges";
  f.pointer->row = 0;
  view.follow(f);
  EXPECT_EQ(view.top(), 0);
}

TEST(RowView, WhereBothEdgesHoldTextItFollowsThePointerThenTheCursor) {
  RowView view;
  Frame f = screen("title", "status");
  f.cursor = {0, kBottom, 6, 7, true};
  view.follow(f);
  EXPECT_EQ(view.top(), 1);
  f.pointer = PointerOverlay{0, 0};
  view.follow(f);
  EXPECT_EQ(view.top(), 0) << "the pointer wins over the cursor";
  // The cursor is on the bottom row, which is left out while top is 0.
  EXPECT_FALSE(view.shown(f).cursor.visible);
  f.pointer->row = 10;
  view.follow(f);
  EXPECT_EQ(view.top(), 1) << "the pointer off the edges: the cursor is followed";
  f.cursor.visible = false;
  view.follow(f);
  EXPECT_EQ(view.top(), 1) << "neither on an edge: the view stays";
}

TEST(RowView, WhereBothEdgesHoldTextTheMouseOnAnEdgeLineScrolls) {
  RowView view;
  view.follow(screen("title", "status"));
  ASSERT_EQ(view.top(), 0);
  EXPECT_EQ(view.row_at(10), 10);
  EXPECT_EQ(view.row_at(RowView::kLines - 1), kBottom);
  EXPECT_EQ(view.top(), 1);
  EXPECT_EQ(view.row_at(10), 11);
  EXPECT_EQ(view.row_at(0), 0);
  EXPECT_EQ(view.top(), 0);
}

}  // namespace
}  // namespace pc
