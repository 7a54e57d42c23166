#pragma once
#include <string>
#include <vector>

#include "pc/frame.h"
#include "pctext/cp437.h"

namespace testing_support {

inline std::string utf8(const std::u32string& text) {
  return pctext::utf8_from_utf32(text);
}
inline std::u32string utf32(const std::string& text) {
  return pctext::utf32_from_utf8(text);
}

// A row of the screen as UTF-8 text, for comparing with a picture written in the test.
inline std::string row_text(const pc::Frame& f, int row, int col = 0, int width = pc::kColumns) {
  std::u32string wide;
  for (int c = col; c < col + width; ++c) wide += pctext::kCp437[f.char_at(c, row)];
  return utf8(wide);
}

}  // namespace testing_support
