#include "menuedit/document/key_names.h"

#include <array>

namespace document {
namespace {

// Entries 1..31 name the control characters, 32 the Ctrl+Backspace byte 127, and
// 33..150 the extended keys of scan codes 15..132; null entries are undefined keys.
constexpr std::array<const char*, 151> NAME_TABLE = {
    nullptr, "^A", "^B", "^C", "^D", "^E", "^F", "^G", "[BACK]", "[TAB]", "[LF]", "^K", "^L",
    "[CR]", "^N", "^O", "^P", "^Q", "^R", "^S", "^T", "^U", "^V", "^W", "^X", "^Y", "^Z", "[ESC]",
    "^\\", "^]", "^^", "^-", "[^BSP]",
    // scan codes 15..29
    "\030TAB", "~Q", "~W", "~E", "~R", "~T", "~Y", "~U", "~I", "~O", "~P", nullptr, nullptr,
    nullptr, nullptr,
    // 30..43
    "~A", "~S", "~D", "~F", "~G", "~H", "~J", "~K", "~L", nullptr, nullptr, nullptr, nullptr,
    nullptr,
    // 44..58
    "~Z", "~X", "~C", "~V", "~B", "~N", "~M", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
    // 59..70
    "[F1]", "[F2]", "[F3]", "[F4]", "[F5]", "[F6]", "[F7]", "[F8]", "[F9]", "[F10]", nullptr,
    nullptr,
    // 71..83
    "[HOME]", "[UP]", "[PGUP]", nullptr, "[LFT]", nullptr, "[RGT]", nullptr, "[END]", "[DN]",
    "[PGDN]", "[INS]", "[DEL]",
    // 84..93: Shift+F1..F10
    "\030F1", "\030F2", "\030F3", "\030F4", "\030F5", "\030F6", "\030F7", "\030F8", "\030F9",
    "\030F10",
    // 94..113
    "^F1", "^F2", "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F10", "~F1", "~F2", "~F3",
    "~F4", "~F5", "~F6", "~F7", "~F8", "~F9", "~F10",
    // 114..132
    "^PRTSC", "^LFT", "^RGT", "^END", "^PGDN", "^HOME", "~1", "~2", "~3", "~4", "~5", "~6", "~7",
    "~8", "~9", "~0", "~-", "~=", "^PGUP"};

const char* table_entry(KeyCode code) {
  if (code >= 1 && code <= 31) return NAME_TABLE[code];
  if (code == 127) return NAME_TABLE[32];
  if (code >= -132 && code <= -15) return NAME_TABLE[18 - code];
  return nullptr;
}

}  // namespace

std::optional<std::string> key_name(KeyCode code) {
  if (code >= 32 && code <= 126) return std::string(1, static_cast<char>(code));
  if (const char* name = table_entry(code)) return name;
  return std::nullopt;
}

}  // namespace document
