#include "tools/run/key_bytes.h"

#include <array>
#include <string_view>

#include "pctext/cp437.h"

namespace runtime {
namespace {

constexpr char kEsc = '\x1b';

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
enum Modifier : int { plain = 1, shift = 2, alt = 3, ctrl = 5 };

// How xterm sends a key: CSI (or SS3) and a final letter, or CSI, a number and '~'.
struct Form {
  char final = 0;            // 'A'.., or '~'
  int number = 0;            // before '~'
  bool cursor_mode = false;  // unmodified, SS3 in application cursor mode
  bool ss3 = false;          // unmodified, always SS3 (F1-F4)
};

constexpr Form letter(char final, bool cursor_mode = true) {
  return {final, 0, cursor_mode, false};
}
constexpr Form tilde(int number) {
  return {'~', number, false, false};
}
constexpr Form function(int n) {  // F1..F12
  constexpr int kTildeNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  return n <= 4 ? Form{char('P' + n - 1), 0, false, true} : tilde(kTildeNumbers[n - 1]);
}

std::string send(const Form& form, int modifier, bool application_cursor) {
  std::string s(1, kEsc);
  if (modifier == plain) {
    bool ss3 = form.ss3 || (form.cursor_mode && application_cursor);
    s += ss3 ? 'O' : '[';
    if (form.final == '~') s += std::to_string(form.number);
    return s + form.final;
  }
  s += '[' + std::to_string(form.final == '~' ? form.number : 1) + ';' + std::to_string(modifier);
  return s + form.final;
}

struct Extended {
  int scan;
  Form form;
  int modifier;
};

// The extended keys a terminal has, by the PC's scan code.
constexpr auto kExtended = [] {
  std::array<Extended, 68> keys{};  // F1-F10 and F11-F12 four ways, ten keys two ways
  size_t n = 0;
  for (int f = 1; f <= 10; ++f) {
    keys[n++] = {58 + f, function(f), plain};
    keys[n++] = {83 + f, function(f), shift};
    keys[n++] = {93 + f, function(f), ctrl};
    keys[n++] = {103 + f, function(f), alt};
  }
  for (int f = 11; f <= 12; ++f) {
    keys[n++] = {122 + f, function(f), plain};
    keys[n++] = {124 + f, function(f), shift};
    keys[n++] = {126 + f, function(f), ctrl};
    keys[n++] = {128 + f, function(f), alt};
  }
  struct Nav {
    Form form;
    int plain_scan, ctrl_scan;
  };
  constexpr Nav kNav[] = {
      {letter('A'), 72, 141}, {letter('B'), 80, 145}, {letter('D'), 75, 115},
      {letter('C'), 77, 116}, {letter('H'), 71, 119}, {letter('F'), 79, 117},
      {tilde(5), 73, 132},    {tilde(6), 81, 118},    {tilde(2), 82, 146},
      {tilde(3), 83, 147},
  };
  for (const Nav& nav : kNav) {
    keys[n++] = {nav.plain_scan, nav.form, plain};
    keys[n++] = {nav.ctrl_scan, nav.form, ctrl};
  }
  return keys;
}();

// The scan codes of Alt with a letter, by keyboard row.
struct AltRow {
  std::string_view letters;
  int first_scan;
};
constexpr AltRow kAltRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
constexpr std::string_view kAltDigits = "1234567890-=";  // scan codes 120..131

std::optional<std::string> alt_key(int scan) {
  for (const AltRow& row : kAltRows) {
    int at = scan - row.first_scan;
    if (at >= 0 && at < int(row.letters.size())) return std::string{kEsc, row.letters[at]};
  }
  int digit = scan - 120;
  if (digit >= 0 && digit < int(kAltDigits.size())) return std::string{kEsc, kAltDigits[digit]};
  return std::nullopt;
}

std::optional<std::string> extended_key(int scan, const KeyModes& modes) {
  if (scan == 3) return std::string(1, '\0');  // Ctrl+@, Ctrl+2: the PC's NUL key
  if (scan == 15) return "\x1b[Z";             // Shift+Tab
  for (const Extended& key : kExtended) {
    if (key.scan == scan) return send(key.form, key.modifier, modes.application_cursor);
  }
  return alt_key(scan);
}

std::optional<std::string> character(int code, const KeyModes& modes) {
  // Backspace sends DEL, and Ctrl+Backspace (the PC's 127) the byte of Ctrl+H.
  if (code == 8) return "\x7f";
  if (code == 127) return "\x08";
  if (code < 0x80) return std::string(1, char(code));
  char32_t glyph = pctext::kCp437[size_t(code)];
  if (modes.utf8) return pctext::utf8_from_utf32(std::u32string_view(&glyph, 1));
  if (glyph <= 0xFF) return std::string(1, char(glyph));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> key_bytes(document::KeyCode code, KeyModes modes) {
  if (code > 0 && code <= 255) return character(code, modes);
  if (code < 0 && code >= -255) return extended_key(-code, modes);
  return std::nullopt;
}

}  // namespace runtime
