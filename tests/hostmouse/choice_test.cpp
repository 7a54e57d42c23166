#include "hostmouse/choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

hostmouse::ChoiceResult read(const std::map<std::string, std::string>& env) {
  return hostmouse::choice_from_environment([&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(Choice, FromTheEnvironment) {
  using Source = hostmouse::Choice::Source;
  struct Case {
    const char* source;
    const char* grab;
    Source expected;
    bool grabbed;
  };
  const Case cases[] = {
      {nullptr, nullptr, Source::terminal, true},
      {"terminal", "0", Source::terminal, false},
      {"auto", "1", Source::automatic, true},
      {"/dev/input/by-id/usb-Mouse-event-mouse", "0", Source::path, false},
      {"moves.events", nullptr, Source::path, true},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env;
    if (c.source) env["NORVANE_HOST_MOUSE"] = c.source;
    if (c.grab) env["NORVANE_HOST_MOUSE_GRAB"] = c.grab;
    auto r = read(env);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.choice.source, c.expected) << (c.source ? c.source : "unset");
    EXPECT_EQ(r.choice.grab, c.grabbed);
    EXPECT_EQ(r.choice.path, c.expected == Source::path ? c.source : "");
  }
}

TEST(Choice, ABadGrabIsNamed) {
  auto r = read({{"NORVANE_HOST_MOUSE_GRAB", "yes"}});
  EXPECT_NE(r.error.find("NORVANE_HOST_MOUSE_GRAB"), std::string::npos) << r.error;
}

}  // namespace
