#pragma once
#include <gtest/gtest.h>

#include <string>

// The terminals the programs refuse, for they cannot place the cursor there: the test's name,
// TERM (nullptr: not set) and what the refusal says.
struct UnfitTerminal {
  const char* name;
  const char* term;
  const char* says;
};

inline const UnfitTerminal kUnfitTerminals[] = {
    {"Dumb", "dumb", "TERM=dumb cannot place its cursor"},
    {"Unknown", "no-such-terminal", "TERM=no-such-terminal is not known"},
    {"NotSet", nullptr, "TERM is not set"},
};

inline std::string unfit_terminal_name(const testing::TestParamInfo<UnfitTerminal>& info) {
  return info.param.name;
}
