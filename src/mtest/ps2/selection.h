#pragma once
#include <array>
#include <cstdint>

#include "mtest/shell.h"
#include "mtest/tests/tests.h"

namespace mtest {

// The numbered item texts of the PS/2 screens' lists; a list names its first entry and length.
extern const std::array<const char*, 27> kChoiceTexts;

// A list of the choice table: its first entry, how many, the column width, items per row.
struct ChoiceList {
  int first, count, width, per_row;
};
inline constexpr ChoiceList kReportRateList{0, 7, 14, 3};
inline constexpr ChoiceList kResolutionList{7, 4, 17, 3};
inline constexpr ChoiceList kPackageSizeList{11, 8, 13, 3};
inline constexpr ChoiceList kCommandList{19, 8, 23, 2};

// The nine-item menu of the PS/2 attribute screen; the item chosen, 1-9.
int attribute_menu(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed);
// A list drawn from row 8; the item chosen, 1 to the list's count.
int choice_list(TestProgram& p, uint8_t attribute, uint8_t highlight, bool mouse_allowed,
                const ChoiceList& list);
// Confines the mouse to the text cells given.
void mouse_window(TestProgram& p, int top, int bottom, int left, int right);
// |a - (a / b) * b|, the division truncating toward zero.
int abs_remainder(int a, int b);

// `count` blanks from (col, row).
void blank(TestProgram& p, int col, int row, int count, uint8_t attribute);

// The prompt line at (1, 23), blanked to the width of the longest prompt so that a shorter
// one leaves nothing of the one before.
void put_prompt(TestProgram& p, const char* text, uint8_t attribute);

// A key read with echo; an extended key is taken whole and gives 0.
int read_key_echoed(TestProgram& p);

}  // namespace mtest
