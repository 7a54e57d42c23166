/*
 * Builds the picture of the main screen from UTF-8 drawings and turns each row into code page 437,
 * where a box character takes one byte and so one screen column. The grid of cells is composed
 * from the label table, while the boxes and both mouse pictures are written out as drawings. All
 * of it is assembled once, on the first request, and handed out by const reference from then on.
 * The widths fit together: three cells of 19 columns fill columns 0 to 56, and the title box
 * starts at column 57.
 */
#include "mtest/screens.h"

#include <cstdio>

#include "kit/text.h"

namespace mtest {

// The position in this table is the cell number: cell n stands in column n % 3 of group n / 3. A
// label may have at most 16 characters; a longer one pushes its cell's right border out of line.
const char* const kCellLabels[18] = {"Reset",
                                     "Enable Cursor",
                                     "Disable Cursor",
                                     "Read Btn. & Pos.",
                                     "Set Cursor Pos.",
                                     "Get Btn. Press",
                                     "Get Btn. Release",
                                     "Set X Range",
                                     "Set Y Range",
                                     "Text Cursor",
                                     "Motion Number",
                                     "Movement/Pixel",
                                     "Conditional OFF",
                                     "PS/2 Mouse Attr.",
                                     "Resolution",
                                     "Report Rate",
                                     "Tracking Speed",
                                     "EXIT"};

namespace {

std::vector<std::string> cp437_rows(std::initializer_list<const char*> rows) {
  std::vector<std::string> out;
  for (const char* row : rows) out.push_back(kit::cp437(row));
  return out;
}

// Six groups of three cells give 18 rows of 57 columns, each group adding a top, a label and a
// bottom row. The hit test divides by the same 19 columns and 3 rows, so a change of cell size
// here must be made there too.
std::vector<std::string> grid_rows() {
  std::vector<std::string> rows;
  for (int group = 0; group < 6; ++group) {
    std::string top, label, bottom;
    for (int c = 0; c < 3; ++c) {
      char text[40];
      // The padding counts bytes, which equals columns because the labels are plain ASCII. Two
      // borders of three bytes, a space and 16 characters make 23 bytes, well inside the buffer.
      std::snprintf(text, sizeof text, "│ %-16s│", kCellLabels[group * 3 + c]);
      top += "┌─────────────────┐";
      label += text;
      bottom += "└─────────────────┘";
    }
    for (const auto& row : {top, label, bottom}) rows.push_back(kit::cp437(row));
  }
  return rows;
}

MainScreenTexts make_texts() {
  MainScreenTexts t;
  t.grid = grid_rows();
  t.boxes = cp437_rows({
      "┌─────────>>>  Message  <<<──────────┐┌─>> POSITION  <<─┐",
      "├────────────────────────────────────┤│ X       Y       │",
      "│                                    │└─────────────────┘",
      "│                                    │┌──>>> RANGE <<<──┐",
      "│                                    ││                 │",
      "│                                    ││                 │",
      "└────────────────────────────────────┘└─────────────────┘",
  });
  // Rows 1 and 5 carry the brand name; the program formats them at start-up.
  t.title_box = cp437_rows({
      "┌─────────────────────┐", "│                     │", "│ Test Program V3.40  │",
      "│                     │", "│ Copyright (c) 2026  │", "│                     │",
      "│ The Norvane authors │", "│  Free to use, copy  │", "│     and change.     │",
      "│                     │", "│          ║          │", "│                     │",
      "│                     │", "│                     │", "│                     │",
      "│                     │", "│                     │", "│                     │",
      "│                     │", "│                     │", "│                     │",
      "│                     │", "│                     │", "│                     │",
      "└─────────────────────┘",
  });
  // The two drawings differ only in their button rows; the body is the same.
  const auto body = cp437_rows({
      "║                 ║",
      "║                 ║",
      "║                 ║",
      "║                 ║",
      "║                 ║",
      "║                 ║",
      "╚═════════════════╝",
  });
  t.two_button_mouse = cp437_rows({
      "╔════════╬════════╗",
      "║        ║        ║",
      "║        ║        ║",
      "║        ║        ║",
      "║        ║        ║",
      "╠════════╩════════╣",
  });
  t.three_button_mouse = cp437_rows({
      "╔═════╦══╩══╦═════╗",
      "║     ║     ║     ║",
      "║     ║     ║     ║",
      "║     ║     ║     ║",
      "║     ║     ║     ║",
      "╠═════╩═════╩═════╣",
  });
  // Six button rows and seven body rows make the 13 rows that fill screen rows 11 to 23.
  for (auto* mouse : {&t.two_button_mouse, &t.three_button_mouse})
    mouse->insert(mouse->end(), body.begin(), body.end());
  return t;
}

}  // namespace

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference. Whoever needs different text must change a copy.
const MainScreenTexts& main_screen_texts() {
  static const MainScreenTexts texts = make_texts();
  return texts;
}

}  // namespace mtest
