#pragma once
#include <string>
#include <vector>

#include "term/keys.h"
#include "term/screen_writer.h"

namespace term {

struct KeyString {
  std::string bytes;
  TermKey key;
};

// The key strings the terminal's description (terminfo) gives for the keys a PC has;
// nothing when the terminal has no description.
std::vector<KeyString> terminfo_keys(const char* term);

// Why a full screen cannot be drawn on the terminal `term` names (unset, unknown, or one
// whose description cannot place the cursor, as "dumb"); empty when it can.
std::string cursor_addressing_problem(const char* term);

// What the terminal `term` names can do that saves the screen writer bytes; nothing when it has
// no description.
ScreenCapabilities screen_capabilities(const char* term);

}  // namespace term
