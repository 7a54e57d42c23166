#pragma once
#include <optional>

#include "pc/host.h"
#include "term/keys.h"

namespace pc {

// The (character, scan code) pair a PC keyboard gives for the terminal's key, or nothing when
// the PC has no such key. Alt wins over Ctrl, and Ctrl over Shift, as in the BIOS.
std::optional<KeyEvent> pc_key(const term::TermKey& key);

}  // namespace pc
