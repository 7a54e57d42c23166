#include "term/input_decoder.h"

#include <algorithm>

namespace term {

namespace {

constexpr size_t kNotLearnt = std::string_view::npos;
constexpr char kEsc = '\x1b';
// xterm's largest modifier parameter: 1 + Shift, Alt, Ctrl and Meta.
constexpr int kLargestModifiers = 16;

// The byte classes of a control sequence: parameters, intermediates, the final byte.
bool parameter_byte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool intermediate_byte(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool final_byte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

int add_digit(int value, char digit) {
  return std::min(value * 10 + (digit - '0'), InputDecoder::kLargestParameter);
}

TermKey ctrl(char32_t c) {
  return {Key::character, c, kCtrl};
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); Meta counts as Alt.
uint8_t modifiers(int param) {
  int bits = param > 1 ? param - 1 : 0;
  return uint8_t((bits & 7) | (bits & 8 ? kAlt : 0));
}

// A key given by its character code, as the "CSI u" and modifyOtherKeys reports give it.
TermKey coded_key(int code, uint8_t mods) {
  switch (code) {
    case 9:
      return {Key::tab, 0, mods};
    case 13:
      return {Key::enter, 0, mods};
    case 27:
      return {Key::escape, 0, mods};
    case 8:
    case 127:
      return {Key::backspace, 0, mods};
    default:
      break;
  }
  char32_t c = char32_t(code);
  if ((mods & kShift) && c >= 'a' && c <= 'z') c -= 0x20;
  return {Key::character, c, mods};
}

// The keys of "CSI n ~". Codes 25-34 are Shift+F3..F10 on the Linux console and in rxvt.
std::optional<TermKey> tilde_key(int code, uint8_t mods) {
  switch (code) {
    case 1:
    case 7:
      return TermKey{Key::home, 0, mods};
    case 2:
      return TermKey{Key::insert, 0, mods};
    case 3:
      return TermKey{Key::del, 0, mods};
    case 4:
    case 8:
      return TermKey{Key::end, 0, mods};
    case 5:
      return TermKey{Key::page_up, 0, mods};
    case 6:
      return TermKey{Key::page_down, 0, mods};
    default:
      break;
  }
  static constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  static constexpr int kShiftedCodes[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int n = 0; n < 12; ++n)
    if (kFunctionCodes[n] == code) return TermKey{function_key(n + 1), 0, mods};
  for (int n = 0; n < 8; ++n)
    if (kShiftedCodes[n] == code) return TermKey{function_key(n + 3), 0, uint8_t(mods | kShift)};
  return std::nullopt;
}

// The keys named by a final letter: the cursor keys, Home, End and F1-F4.
std::optional<Key> letter_key(char final) {
  switch (final) {
    case 'A':
      return Key::up;
    case 'B':
      return Key::down;
    case 'C':
      return Key::right;
    case 'D':
      return Key::left;
    case 'H':
      return Key::home;
    case 'F':
      return Key::end;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// The numeric parameters of a CSI sequence; a missing one is 0, sub-parameters are ignored.
// A minus sign makes one negative (xterm's pixel reports beside the text area).
std::vector<int> parameters(std::string_view text) {
  std::vector<int> out;
  size_t at = 0;
  for (;;) {
    size_t end = std::min(text.find(';', at), text.size());
    std::string_view field = text.substr(at, end - at);
    field = field.substr(0, field.find(':'));
    bool negative = field.starts_with('-');
    int value = 0;
    for (char c : field)
      if (c >= '0' && c <= '9') value = add_digit(value, c);
    out.push_back(negative ? -value : value);
    if (end == text.size()) return out;
    at = end + 1;
  }
}

void add_alt(std::vector<TermEvent>& events, std::vector<TermEvent>& out) {
  for (auto& e : events) {
    if (auto* key = std::get_if<TermKey>(&e)) key->mods |= kAlt;
    out.push_back(e);
  }
}

}  // namespace

void InputDecoder::learn(const std::string& bytes, const TermKey& key) {
  if (!bytes.empty()) learnt_[bytes] = key;
}

void InputDecoder::feed(std::string_view bytes, Micros now, std::vector<TermEvent>& out,
                        std::vector<Piece>* pieces) {
  pending_ += bytes;
  drain(false, out, pieces);
  if (!pending_.empty() || skip_ != Skip::none) pending_since_ = now;
}

Micros InputDecoder::deadline() const {
  return pending_.empty() && skip_ == Skip::none ? kForever : pending_since_ + kEscTimeout;
}

void InputDecoder::expire(Micros now, std::vector<TermEvent>& out, std::vector<Piece>* pieces) {
  if (now < deadline()) return;
  skip_ = Skip::none;  // a string never ended: what comes next is input again
  drain(true, out, pieces);
}

void InputDecoder::drain(bool last, std::vector<TermEvent>& out, std::vector<Piece>* pieces) {
  std::string_view rest = pending_;
  size_t at = 0;
  while (at < rest.size()) {
    if (skip_ != Skip::none) {
      at += skip(rest.substr(at));
      if (skip_ != Skip::none) break;  // all of it skipped, or a terminator cut in two
      continue;
    }
    size_t events = out.size();
    size_t used = decode(rest.substr(at), last, out);
    if (used == 0) break;
    if (pieces && !noise_) {
      pieces->push_back({std::string(rest.substr(at, used)), out.size() - events, reply_});
    }
    reply_ = noise_ = false;
    at += used;
  }
  pending_.erase(0, at);
}

size_t InputDecoder::skip(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (skip_ == Skip::control || skip_ == Skip::digits) {
      if (skip_ == Skip::digits ? c >= '0' && c <= '9' : parameter_byte(c) || intermediate_byte(c))
        continue;
      skip_ = Skip::none;
      return final_byte(c) ? i + 1 : i;
    }
    if (c == '\x07' || c == '\x18' || c == '\x1a') {  // BEL ends a string, CAN and SUB cancel it
      skip_ = Skip::none;
      return i + 1;
    }
    if (c == kEsc) {
      if (i + 1 == s.size()) return i;  // perhaps the first half of ST
      skip_ = Skip::none;
      return s[i + 1] == '\\' ? i + 2 : i;  // ST, or the start of something new
    }
  }
  return s.size();
}

size_t InputDecoder::overlong(std::string_view s, Skip rest) {
  skip_ = rest;
  return noise(s.size());
}

size_t InputDecoder::noise(size_t used) {
  noise_ = true;
  return used;
}

size_t InputDecoder::decode_learnt(std::string_view s, bool last, std::vector<TermEvent>& out) {
  const TermKey* best = nullptr;
  size_t best_size = 0;
  // Only the strings that start as `s` does can match it; they stand together, in order.
  for (auto it = learnt_.lower_bound(s.substr(0, 1)); it != learnt_.end() && it->first[0] == s[0];
       ++it) {
    const auto& [bytes, key] = *it;
    if (!last && bytes.size() > s.size() && std::string_view(bytes).starts_with(s)) return 0;
    if (bytes.size() > best_size && s.starts_with(bytes)) {
      best = &key;
      best_size = bytes.size();
    }
  }
  if (!best) return kNotLearnt;
  out.push_back(*best);
  return best_size;
}

size_t InputDecoder::decode(std::string_view s, bool last, std::vector<TermEvent>& out) {
  size_t learnt = decode_learnt(s, last, out);
  if (learnt != kNotLearnt) return learnt;
  if (s[0] != kEsc) return decode_char(s, last, out);
  if (s.size() == 1) {
    if (!last) return 0;
    out.push_back(TermKey{Key::escape});
    return 1;
  }
  if (s[1] == '[') return decode_csi(s, last, out);
  if (s[1] == 'O') return decode_ss3(s, last, out);
  if (s[1] == ']' || s[1] == 'P') {
    // An OSC or DCS string (a colour report, a terminal's name) starts with parameter
    // bytes; Alt+] and Alt+P are followed by nothing of the kind.
    if (s.size() == 2 && !last) return 0;
    if (s.size() > 2 && (parameter_byte(s[2]) || intermediate_byte(s[2]))) {
      skip_ = Skip::string;
      reply_ = true;
      return 2;
    }
  }
  std::vector<TermEvent> inner;
  if (s[1] == kEsc) {
    // Esc before a whole key sequence is Alt with that key; otherwise two Esc keys.
    if (s.size() == 2 && !last) return 0;
    if (s.size() > 2 && (s[2] == '[' || s[2] == 'O')) {
      size_t used =
          s[2] == '[' ? decode_csi(s.substr(1), last, inner) : decode_ss3(s.substr(1), last, inner);
      if (used == 0) return 0;
      add_alt(inner, out);
      return used + 1;
    }
    out.push_back(TermKey{Key::escape});
    return 1;
  }
  size_t used = decode_char(s.substr(1), last, inner);
  if (used == 0) return 0;
  add_alt(inner, out);
  return used + 1;
}

size_t InputDecoder::decode_char(std::string_view s, bool last, std::vector<TermEvent>& out) {
  auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x20 || c == 0x7F) {
    switch (c) {
      case 0:
        out.push_back(ctrl('@'));
        break;
      case 9:
        out.push_back(TermKey{Key::tab});
        break;
      case 13:
        out.push_back(TermKey{Key::enter});
        break;
      case 27:
        out.push_back(TermKey{Key::escape});
        break;
      case 0x1C:
        out.push_back(ctrl('\\'));
        break;
      case 0x1D:
        out.push_back(ctrl(']'));
        break;
      case 0x1E:
        out.push_back(ctrl('^'));
        break;
      case 0x1F:
        out.push_back(ctrl('_'));
        break;
      case 0x7F:
        out.push_back(TermKey{Key::backspace});
        break;
      default:  // Ctrl+A..Z, Ctrl+H and Ctrl+J among them
        out.push_back(ctrl(char32_t('a' + c - 1)));
        break;
    }
    return 1;
  }
  if (c < 0x80 || !utf8_) {
    out.push_back(TermKey{Key::character, c});
    return 1;
  }
  size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  if (length == 0) return 1;  // not a lead byte: dropped
  if (s.size() < length) return last ? 1 : 0;
  char32_t cp = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(s[k]);
    if ((next & 0xC0) != 0x80) return 1;
    cp = cp << 6 | (next & 0x3F);
  }
  out.push_back(TermKey{Key::character, cp});
  return length;
}

size_t InputDecoder::decode_ss3(std::string_view s, bool last, std::vector<TermEvent>& out) {
  if (s.size() == 2) {
    if (!last) return 0;
    out.push_back(TermKey{Key::character, 'O', kAlt});
    return 2;
  }
  size_t at = 2;
  int param = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') param = add_digit(param, s[at++]);
  if (at == s.size()) {
    if (s.size() > kLongestSequence) return overlong(s, Skip::digits);
    return last ? at : 0;
  }
  // Broken off: what follows starts afresh.
  if (!final_byte(s[at])) return at > kLongestSequence ? noise(at) : at;
  if (at + 1 > kLongestSequence) return noise(at + 1);
  if (param > kLargestModifiers) return at + 1;
  uint8_t mods = modifiers(param);
  if (s[at] == 'M') {
    out.push_back(TermKey{Key::enter, 0, mods});
  } else if (auto key = letter_key(s[at])) {
    out.push_back(TermKey{*key, 0, mods});
  }
  return at + 1;
}

size_t InputDecoder::decode_csi(std::string_view s, bool last, std::vector<TermEvent>& out) {
  if (s.size() == 2) {
    if (!last) return 0;
    out.push_back(TermKey{Key::character, '[', kAlt});
    return 2;
  }
  if (s[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A..E
    if (s.size() == 3) return last ? 3 : 0;
    if (s[3] >= 'A' && s[3] <= 'E') out.push_back(TermKey{function_key(s[3] - 'A' + 1)});
    return 4;
  }
  if (s[2] == 'M') {  // X10 mouse: button, column and row as bytes offset by 32
    if (s.size() < 6) return last ? s.size() : 0;
    auto byte = [&](size_t i) { return int(static_cast<unsigned char>(s[i])) - 32; };
    mouse(byte(4) - 1, byte(5) - 1, byte(3), false, false, out);
    return 6;
  }
  // Parameter and intermediate bytes run to the final byte, as a terminal's parser reads
  // them: a parameter after an intermediate spoils the sequence but does not end it.
  const bool sgr_mouse = s[2] == '<';
  size_t at = 2;
  while (at < s.size() && (parameter_byte(s[at]) || (sgr_mouse && s[at] == '-'))) ++at;
  size_t params_end = at;
  while (at < s.size() && (parameter_byte(s[at]) || intermediate_byte(s[at]))) ++at;
  if (at == s.size()) {
    if (s.size() > kLongestSequence) return overlong(s, Skip::control);
    return last ? s.size() : 0;
  }
  // Broken off: what follows starts afresh.
  if (!final_byte(s[at])) return at > kLongestSequence ? noise(at) : at;
  char final = s[at];
  size_t used = at + 1;
  if (used > kLongestSequence) return noise(used);
  std::string_view intermediates = s.substr(params_end, at - params_end);
  if (std::any_of(intermediates.begin(), intermediates.end(), parameter_byte)) return used;
  std::string_view text = s.substr(2, params_end - 2);
  char leader = !text.empty() && text[0] >= '<' ? text[0] : 0;
  if (leader) text.remove_prefix(1);
  std::vector<int> p = parameters(text);
  if (leader == '?' && intermediates == "$" && final == 'y') {  // a DEC private mode report
    if (p[0] == kPixelMouseMode) {
      pixel_mode_report_ = p.size() > 1 ? p[1] : 0;
      pixel_reports_ = pixel_mode_report_ == kModeSet || pixel_mode_report_ == kModeAlwaysSet;
    }
    reply_ = true;
    return used;
  }
  if (!intermediates.empty()) return used;  // nothing a key or a mouse sends
  if (leader == '<') {
    if ((final == 'M' || final == 'm') && p.size() >= 3)
      mouse(p[1] - 1, p[2] - 1, p[0], final == 'm', pixel_reports_, out);
    return used;
  }
  // Device attributes and other reports; F3 with modifiers is CSI 1 ; m R, any other row is a
  // cursor position report.
  if (leader || (final == 'R' && p[0] > 1)) {
    reply_ = true;
    return used;
  }
  if (p.size() > 1 && p[1] > kLargestModifiers) return used;
  uint8_t mods = modifiers(p.size() > 1 ? p[1] : 0);
  if (auto named = letter_key(final)) {
    out.push_back(TermKey{*named, 0, mods});
  } else if (final == 'Z') {
    out.push_back(TermKey{Key::tab, 0, uint8_t(mods | kShift)});
  } else if (final == 'u') {
    out.push_back(coded_key(p[0], mods));
  } else if (final == '~' && p[0] == 27 && p.size() >= 3) {  // xterm's modifyOtherKeys
    out.push_back(coded_key(p[2], mods));
  } else if (final == '~') {
    if (auto tilde = tilde_key(p[0], mods)) out.push_back(*tilde);
  }
  return used;
}

void InputDecoder::mouse(int x, int y, int code, bool release, bool pixels,
                         std::vector<TermEvent>& out) {
  constexpr int kWheel = 64, kExtra = 128, kMotion = 32;
  int8_t wheel = 0;
  // The wheel (64: up, 65: down) and the extra buttons (128) leave the buttons as they are.
  if ((code & (kWheel | kExtra)) == kWheel) {
    if (!release && (code & (kMotion | 2)) == 0) wheel = code & 1 ? 1 : -1;
  } else if ((code & (kWheel | kExtra)) == 0) {
    int base = code & 3;
    auto bit = uint8_t(base == 0 ? 1 : base == 1 ? 4 : base == 2 ? 2 : 0);
    if (release) {
      buttons_ = uint8_t(buttons_ & ~bit);
    } else if (base == 3) {
      buttons_ = 0;  // an X10 release, or motion with no button held
    } else {
      buttons_ = uint8_t(buttons_ | bit);
    }
  }
  // Shift 4, Meta 8 and Ctrl 16 are xterm's modifier bits again, two places up.
  const auto mods = uint8_t((code >> 2) & (kShift | kAlt | kCtrl));
  out.push_back(TermMouse{std::max(x, 0), std::max(y, 0), buttons_, pixels, wheel, mods});
}

}  // namespace term
