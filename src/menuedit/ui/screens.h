#pragma once
#include <array>
#include <string>
#include <vector>

namespace menuedit {

// The fixed texts of the main screen, in code page 437.
struct MainScreenTexts {
  std::array<std::string, 3> title_box;  // rows 0-2; row 1 is formatted at start-up
  std::string list_top;                  // row 4 of the menu list, row 14 of the macro list
  std::string list_side;
  std::string list_bottom;
  std::string action_top;  // row 4 from column 49
  std::string action_side;
  std::string action_bottom;
  std::string status;  // row 24
};

const MainScreenTexts& main_screen_texts();

// The labels of the action panel, at column 52 of rows 6, 8 ... 20.
extern const std::array<const char*, 8> kActionLabels;

}  // namespace menuedit
