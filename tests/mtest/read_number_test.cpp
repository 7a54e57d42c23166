#include <gtest/gtest.h>

#include "harness.h"
#include "support/screen_text.h"

namespace {

using testing_support::row_text;

struct NumberCase {
  const char* typed;
  const char* shown;  // what stays on the screen
  int16_t value;
  int bells;
};

TEST(ReadNumber, TypesEditsAndConverts) {
  const NumberCase cases[] = {
      {"123\r", "123", 123, 0},
      {"  -45\r", "  -45", -45, 0},
      {"+7\r", "+7", 7, 0},
      {"12ab\r", "12ab", 12, 0},
      {"abc\r", "abc", 0, 0},
      {"\r", "", 0, 0},
      {"40000\r", "40000", 7232, 0},
      {"99999\r", "99999", 1695, 0},
      {"-9999\r", "-9999", -9999, 0},
      {"12\b3\r", "13", 13, 0},
      {"1234567\r", "12345", 12345, 2},
      {"\t5\r", "5", 5, 0},
  };
  for (const auto& c : cases) {
    MtestRun run;
    run.host.wait_ms(10).type(c.typed);
    int16_t value = 0;
    run.run([&](mtest::TestProgram& p) { value = p.read_number(10, 22, 6); });
    EXPECT_FALSE(run.script_ended) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(run.host.bells(), c.bells) << c.typed;
    const pc::Frame& f = run.final_frame;
    std::string shown = c.shown;
    EXPECT_EQ(row_text(f, 22, 10, int(shown.size()) + 1), shown + " ") << c.typed;
    if (!shown.empty()) {
      EXPECT_EQ(f.attr_at(10, 22), 0x1F) << "written again in the box colours";
    }
    EXPECT_FALSE(f.cursor.visible);
  }
}

TEST(ReadNumber, ShowsTheCursorWhileTyping) {
  MtestRun run;
  run.host.wait_ms(10).type("4").checkpoint("typing").type("\r");
  run.run([&](mtest::TestProgram& p) { p.read_number(10, 22, 6); });
  const pc::Frame& f = run.host.at("typing").frame;
  EXPECT_TRUE(f.cursor.visible);
  EXPECT_EQ(f.cursor.col, 11);
  EXPECT_EQ(f.cursor.row, 22);
  EXPECT_EQ(f.char_at(10, 22), '4');
}

TEST(ReadNumber, KeysTypedBeforeAreFlushed) {
  MtestRun run;
  run.host.type("99").wait_ms(500).type("5\r");
  int16_t value = 0;
  run.run([&](mtest::TestProgram& p) {
    p.screen.busy_delay(1);
    value = p.read_number(10, 22, 6);
  });
  EXPECT_EQ(value, 5);
}

}  // namespace
