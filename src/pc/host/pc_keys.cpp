#include "pc/host/pc_keys.h"

#include <algorithm>
#include <string_view>

#include "pctext/cp437.h"

namespace pc {

namespace {

using pctext::kCp437;
using term::kAlt;
using term::kCtrl;
using term::Key;
using term::kShift;
using term::TermKey;

// The US keyboard: each row's keys unshifted and shifted, with the scan code of its first key.
struct KeyRow {
  std::string_view plain, shifted;
  uint8_t first_scan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};
constexpr uint8_t kSpaceScan = 57;

// The scan code of the key that types `c`, 0 when no key does.
uint8_t scan_of(char32_t c) {
  if (c == ' ') return kSpaceScan;
  for (const auto& row : kRows) {
    for (auto text : {row.plain, row.shifted}) {
      size_t at = c < 0x80 ? text.find(char(c)) : std::string_view::npos;
      if (at != std::string_view::npos) return uint8_t(row.first_scan + at);
    }
  }
  return 0;
}

bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<KeyEvent> extended(uint8_t scan) {
  return KeyEvent{0, scan};
}

std::optional<KeyEvent> character(const TermKey& k) {
  char32_t c = k.ch;
  if (k.mods & kAlt) {
    if (is_letter(c)) return extended(scan_of(c));
    if (c >= '1' && c <= '9') return extended(uint8_t(120 + (c - '1')));
    if (c == '0') return extended(129);
    if (c == '-') return extended(130);
    if (c == '=') return extended(131);
    return std::nullopt;
  }
  if (k.mods & kCtrl) {
    if (is_letter(c)) {
      char32_t lower = c | 0x20;
      return KeyEvent{uint8_t(lower - 'a' + 1), scan_of(lower)};
    }
    switch (c) {
      case '@':
      case '2':
        return extended(3);
      case '[':
        return KeyEvent{27, 26};
      case '\\':
        return KeyEvent{28, 43};
      case ']':
        return KeyEvent{29, 27};
      case '^':
      case '6':
        return KeyEvent{30, 7};
      case '_':
      case '-':
        return KeyEvent{31, 12};
      default:
        return std::nullopt;
    }
  }
  if (c >= 0x20 && c < 0x7F) return KeyEvent{uint8_t(c), scan_of(c)};
  // A character of another keyboard: the PC gives those with scan code 0.
  auto it = std::find(kCp437.begin() + 0x80, kCp437.end(), c);
  if (c < 0x80 || it == kCp437.end()) return std::nullopt;
  return KeyEvent{uint8_t(it - kCp437.begin()), 0};
}

struct NavCodes {
  Key key;
  uint8_t plain, ctrl;
};
constexpr NavCodes kNav[] = {
    {Key::up, 72, 141},      {Key::down, 80, 145},      {Key::left, 75, 115},
    {Key::right, 77, 116},   {Key::home, 71, 119},      {Key::end, 79, 117},
    {Key::page_up, 73, 132}, {Key::page_down, 81, 118}, {Key::insert, 82, 146},
    {Key::del, 83, 147},
};

std::optional<KeyEvent> function(const TermKey& k) {
  int n = int(k.key) - int(Key::f1);  // 0 for F1
  if (n >= 10) {                      // F11 and F12 of the enhanced keyboard
    uint8_t base = k.mods & kAlt ? 139 : k.mods & kCtrl ? 137 : k.mods & kShift ? 135 : 133;
    return extended(uint8_t(base + n - 10));
  }
  uint8_t base = k.mods & kAlt ? 104 : k.mods & kCtrl ? 94 : k.mods & kShift ? 84 : 59;
  return extended(uint8_t(base + n));
}

}  // namespace

std::optional<KeyEvent> pc_key(const term::TermKey& k) {
  bool alt = k.mods & kAlt, ctrl = k.mods & kCtrl;
  switch (k.key) {
    case Key::character:
      return character(k);
    case Key::enter:
      if (alt) return std::nullopt;
      return ctrl ? KeyEvent{10, 28} : KeyEvent{13, 28};
    case Key::tab:
      if (alt || ctrl) return std::nullopt;
      return k.mods & kShift ? extended(15) : KeyEvent{9, 15};
    case Key::backspace:
      if (alt) return std::nullopt;
      return ctrl ? KeyEvent{127, 14} : KeyEvent{8, 14};
    case Key::escape:
      if (alt || ctrl) return std::nullopt;
      return KeyEvent{27, 1};
    default:
      break;
  }
  if (k.key >= Key::f1) return function(k);
  for (const auto& nav : kNav) {
    if (nav.key != k.key) continue;
    if (alt) return std::nullopt;
    return extended(ctrl ? nav.ctrl : nav.plain);
  }
  return std::nullopt;
}

}  // namespace pc
