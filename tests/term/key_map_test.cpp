/*
 * Checks how a terminal key becomes the pair of character and scan code that a PC program reads
 * from its keyboard. Each row of the tables holds a key and the pair expected, or nothing where
 * the PC has no such key; the one parameterised test calls pc_key() and compares. The helpers
 * chr(), key() and none() build the rows, and key_name() makes each row's test name from the key
 * alone, so a key may stand only once in a table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "pc/host/pc_keys.h"

namespace pc {
namespace {

using term::kAlt;
using term::kCtrl;
using term::Key;
using term::kShift;
using term::TermKey;

struct Case {
  TermKey key;
  std::optional<KeyEvent> pc;
};

// The casts make the fields print as numbers; a uint8_t would come out as a raw character.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "key " << int(c.key.key) << " ch " << uint32_t(c.key.ch) << " mods " << int(c.key.mods);
}

// The key as its legend says it: Ctrl_Shift_C, Alt_F10, PageUp, U00E9 (a character by its
// code point when it is not a letter or digit).
std::string key_name(const testing::TestParamInfo<Case>& info) {
  // Indexed by the value of Key, so the order has to be that of the enum. The empty first name is
  // for Key::character, which is handled apart.
  static constexpr const char* kNames[] = {"",    "Enter",  "Tab",      "Backspace", "Esc",
                                           "Up",  "Down",   "Left",     "Right",     "Home",
                                           "End", "PageUp", "PageDown", "Insert",    "Delete"};
  // Catches a key added before F1 without a name here; it checks the length, not the order.
  static_assert(std::size(kNames) == size_t(Key::f1));
  const TermKey& key = info.param.key;
  std::string name;
  if (key.mods & kCtrl) name += "Ctrl_";
  if (key.mods & kAlt) name += "Alt_";
  if (key.mods & kShift) name += "Shift_";
  // Function keys follow each other in the enum, so F10 is f1 + 9 and needs no name in the table.
  if (key.key >= Key::f1) return name + "F" + std::to_string(int(key.key) - int(Key::f1) + 1);
  if (key.key != Key::character) return name + kNames[int(key.key)];
  // The bound comes first, because isalnum is undefined for values that don't fit an unsigned
  // char.
  if (key.ch < 128 && std::isalnum(int(key.ch))) return name + char(key.ch);
  // Room for U, the six hex digits of the largest code point, 10FFFF, and the ending NUL.
  char code[8];
  std::snprintf(code, sizeof code, "U%04X", unsigned(key.ch));
  return name + code;
}

class KeyMap : public testing::TestWithParam<Case> {};

TEST_P(KeyMap, GivesThePcPair) {
  auto pc = pc_key(GetParam().key);
  // ASSERT ends the test on a mismatch, so below a pair on one side means a pair on both and
  // neither optional is read empty.
  ASSERT_EQ(pc.has_value(), GetParam().pc.has_value());
  if (pc) {
    EXPECT_EQ(int(pc->ch), int(GetParam().pc->ch));
    EXPECT_EQ(int(pc->scan), int(GetParam().pc->scan));
  }
}

Case chr(char32_t c, uint8_t mods, uint8_t ch, uint8_t scan) {
  return {{Key::character, c, mods}, KeyEvent{ch, scan}};
}
Case key(Key k, uint8_t mods, uint8_t ch, uint8_t scan) {
  return {{k, 0, mods}, KeyEvent{ch, scan}};
}
Case none(Key k, char32_t c, uint8_t mods) {
  return {{k, c, mods}, std::nullopt};
}

// The scan code is that of the physical key, so '1' and '!' both give 2. A letter from another
// keyboard has its code page 437 byte and scan 0, as é gives 0x82; the euro sign isn't in that
// page, so it gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Printable, KeyMap,
    testing::Values(chr('a', 0, 'a', 30), chr('A', kShift, 'A', 30), chr('1', 0, '1', 2),
                    chr('!', 0, '!', 2), chr(' ', 0, ' ', 57), chr('/', 0, '/', 53),
                    chr('\\', 0, '\\', 43), chr('~', 0, '~', 41), chr('=', 0, '=', 13),
                    chr('m', 0, 'm', 50), chr('p', 0, 'p', 25),
                    // Other keyboards' letters, as the PC types them with Alt and the keypad
                    chr(U'\u00e9', 0, 0x82, 0), chr(U'\u00f1', 0, 0xA4, 0),
                    none(Key::character, U'\u20ac', 0)),
    key_name);

// The character is the low five bits of the key's code: 'c' is 0x63 and gives 3, with or without
// Shift. The scan code stays that of the key on a US keyboard, so '^' has the 6 key's 7 and '@'
// the 2 key's 3. Ctrl+@ is a pair with character 0, which is not the same as no key: Ctrl+1 gives
// none.
INSTANTIATE_TEST_SUITE_P(Control, KeyMap,
                         testing::Values(chr('a', kCtrl, 1, 30), chr('c', kCtrl, 3, 46),
                                         chr('z', kCtrl, 26, 44), chr('s', kCtrl, 19, 31),
                                         chr('q', kCtrl, 17, 16), chr('h', kCtrl, 8, 35),
                                         chr('j', kCtrl, 10, 36), chr('C', kCtrl | kShift, 3, 46),
                                         chr('\\', kCtrl, 28, 43), chr('[', kCtrl, 27, 26),
                                         chr(']', kCtrl, 29, 27), chr('^', kCtrl, 30, 7),
                                         chr('_', kCtrl, 31, 12), chr('@', kCtrl, 0, 3),
                                         none(Key::character, '1', kCtrl)),
                         key_name);

// With Alt the character is 0 and the scan code alone tells the key. Letters keep theirs, but the
// top row moves to a range of its own, from 120 for '1' to 131 for '='.
INSTANTIATE_TEST_SUITE_P(Alt, KeyMap,
                         testing::Values(chr('q', kAlt, 0, 16), chr('Q', kAlt | kShift, 0, 16),
                                         chr('m', kAlt, 0, 50), chr('1', kAlt, 0, 120),
                                         chr('9', kAlt, 0, 128), chr('0', kAlt, 0, 129),
                                         chr('-', kAlt, 0, 130), chr('=', kAlt, 0, 131),
                                         chr('x', kAlt | kCtrl, 0, 45),  // Alt wins, as in the BIOS
                                         none(Key::character, '[', kAlt), none(Key::up, 0, kAlt),
                                         none(Key::enter, 0, kAlt), none(Key::tab, 0, kAlt)),
                         key_name);

// Shift changes nothing on a cursor key, but Shift+Tab loses its character and keeps scan 15. Ctrl
// gives the cursor keys other scan codes, in no regular step from the plain ones, so each is
// listed.
INSTANTIATE_TEST_SUITE_P(
    Editing, KeyMap,
    testing::Values(key(Key::enter, 0, 13, 28), key(Key::enter, kCtrl, 10, 28),
                    key(Key::tab, 0, 9, 15), key(Key::tab, kShift, 0, 15),
                    key(Key::backspace, 0, 8, 14), key(Key::backspace, kCtrl, 127, 14),
                    key(Key::escape, 0, 27, 1), key(Key::up, 0, 0, 72), key(Key::down, 0, 0, 80),
                    key(Key::left, 0, 0, 75), key(Key::right, 0, 0, 77), key(Key::home, 0, 0, 71),
                    key(Key::end, 0, 0, 79), key(Key::page_up, 0, 0, 73),
                    key(Key::page_down, 0, 0, 81), key(Key::insert, 0, 0, 82),
                    key(Key::del, 0, 0, 83), key(Key::up, kShift, 0, 72),
                    key(Key::left, kCtrl, 0, 115), key(Key::right, kCtrl, 0, 116),
                    key(Key::end, kCtrl, 0, 117), key(Key::page_down, kCtrl, 0, 118),
                    key(Key::home, kCtrl, 0, 119), key(Key::page_up, kCtrl, 0, 132),
                    key(Key::up, kCtrl, 0, 141), key(Key::down, kCtrl, 0, 145)),
    key_name);

// F1 to F10 run in tens from 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt, so Ctrl+F10
// is 94 + 9 = 103. F11 and F12 are in pairs from 133 in the same order, which makes Shift+F12 136.
INSTANTIATE_TEST_SUITE_P(Function, KeyMap,
                         testing::Values(key(Key::f1, 0, 0, 59), key(Key::f10, 0, 0, 68),
                                         key(Key::f1, kShift, 0, 84), key(Key::f10, kShift, 0, 93),
                                         key(Key::f1, kCtrl, 0, 94), key(Key::f10, kCtrl, 0, 103),
                                         key(Key::f1, kAlt, 0, 104), key(Key::f10, kAlt, 0, 113),
                                         key(Key::f11, 0, 0, 133), key(Key::f12, kShift, 0, 136),
                                         key(Key::f12, kCtrl, 0, 138), key(Key::f11, kAlt, 0, 139)),
                         key_name);

}  // namespace
}  // namespace pc
