#pragma once
#include <string>
#include <vector>

namespace mtest {

// The fixed texts of the main screen, in code page 437, one string per screen row.
struct MainScreenTexts {
  std::vector<std::string> grid;                // rows 0-17 at column 0
  std::vector<std::string> boxes;               // rows 18-24 at column 0
  std::vector<std::string> title_box;           // rows 0-24 at column 57
  std::vector<std::string> two_button_mouse;    // rows 11-23 at column 59
  std::vector<std::string> three_button_mouse;  // rows 11-23 at column 59
};

const MainScreenTexts& main_screen_texts();

// The 18 cell labels, cell 0 first.
extern const char* const kCellLabels[18];

}  // namespace mtest
