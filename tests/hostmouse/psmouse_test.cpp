// psmouse's resolutions in dots an inch and a PS/2 mouse's resolution codes.
#include "hostmouse/psmouse.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Psmouse, ResolutionsAreTheCodesPsmouseSends) {
  const std::pair<int, int> cases[] = {{25, 0},  {49, 0},  {50, 1},  {99, 1}, {100, 2},
                                       {199, 2}, {200, 3}, {400, 3}, {0, 3}};
  for (auto [dpi, code] : cases) EXPECT_EQ(hostmouse::resolution_code(dpi), code) << dpi;
  for (int code = 0; code < 4; ++code)
    EXPECT_EQ(hostmouse::resolution_code(hostmouse::dots_per_inch(code)), code);
  EXPECT_EQ(hostmouse::dots_per_inch(3), 200) << "8 counts a millimetre";
}

}  // namespace
