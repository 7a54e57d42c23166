#include "tools/run/stream_reader.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace runtime {

namespace {

constexpr unsigned char kEsc = 0x1b, kCan = 0x18, kSub = 0x1a, kBel = 0x07;
constexpr unsigned char kShiftOut = 0x0e, kShiftIn = 0x0f;
// C1 controls in one byte, outside UTF-8.
constexpr unsigned char kCsi = 0x9b, kSt = 0x9c, kDcs = 0x90, kOsc = 0x9d;
constexpr size_t kLongestParameters = 256;
// libvterm 0.1.4 keeps 16 parameters of a CSI and writes past them when there are more.
constexpr int kMostSeparators = 15;
// Shorter runs go through libvterm: the motion that follows one costs about as much.
constexpr size_t kShortestRun = 4;

bool printable(unsigned char c) {
  return c >= 0x20 && c < 0x7f;
}

// After ESC: the bytes that begin a CSI or a string (OSC, DCS), also after intermediates.
// libvterm reads no other strings: SOS, PM and APC are escapes of their own, their text text.
bool opens_sequence(unsigned char c) {
  return c == '[' || c == ']' || c == 'P';
}

// The parameters of a CSI: each one's first number (sub-parameters after ':' go with it), and
// whether it had sub-parameters.
struct Parameter {
  int value;
  bool subs;
};
std::vector<Parameter> parameters_of(std::string_view text) {
  std::vector<Parameter> out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view p = text.substr(at, end - at);
    int v = 0;
    std::from_chars(p.data(), p.data() + p.size(), v);
    out.push_back({v, p.find(':') != std::string_view::npos});
    at = end + 1;
  }
  return out;
}

// What an SGR does to faint, if anything: an extended colour (38, 48, 58) takes the parameters
// of its kind with it, 5 and an entry or 2 and R;G;B.
std::optional<bool> faint_after(std::string_view text) {
  const std::vector<Parameter> ps = parameters_of(text);
  std::optional<bool> faint;
  for (size_t i = 0; i < ps.size(); ++i) {
    const int v = ps[i].value;
    if (v == 0 || v == 22) faint = false;
    if (v == 2) faint = true;
    if ((v == 38 || v == 48 || v == 58) && !ps[i].subs && i + 1 < ps.size())
      i += ps[i + 1].value == 5 ? 2 : ps[i + 1].value == 2 ? 4 : 1;
  }
  return faint;
}

}  // namespace

// How many bytes at the end of `bytes` begin a UTF-8 character they do not finish.
size_t unfinished_character(std::string_view bytes) {
  auto length_of = [](unsigned char lead) -> size_t {
    return lead >= 0xc2 && lead < 0xe0   ? 2
           : lead >= 0xe0 && lead < 0xf0 ? 3
           : lead >= 0xf0 && lead < 0xf5 ? 4
                                         : 0;
  };
  // The character that ends the bytes, if it is begun and not finished.
  size_t back = 1;
  while (back <= 3 && back <= bytes.size() &&
         (static_cast<unsigned char>(bytes[bytes.size() - back]) & 0xc0) == 0x80)
    ++back;
  if (back > bytes.size()) return 0;
  const size_t lead = bytes.size() - back;
  const size_t length = length_of(static_cast<unsigned char>(bytes[lead]));
  if (length == 0 || back >= length) return 0;
  // Held back only after text that is whole: a damaged character before it shows as it comes.
  size_t before = 0;
  while (before < 3 && before < lead &&
         (static_cast<unsigned char>(bytes[lead - 1 - before]) & 0xc0) == 0x80)
    ++before;
  if (before == lead) return before == 0 ? back : 0;
  const auto previous = static_cast<unsigned char>(bytes[lead - 1 - before]);
  const bool whole = before == 0 ? previous < 0x80 : length_of(previous) == before + 1;
  return whole ? back : 0;
}

bool StreamReader::plain() const {
  return !insert_ && !side_margins_ && sets_known_ && ascii_set_[size_t(left_set_)];
}

void StreamReader::reset() {
  insert_ = side_margins_ = false;
  ascii_set_ = {true, true, true, true};
  left_set_ = 0;
  sets_known_ = true;
  other_sets_used_ = false;
}

StreamReader::Step StreamReader::next(std::string_view bytes, bool faint) {
  Step step;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (state_ == State::text && printable(c)) {
      size_t end = i;
      while (end < bytes.size() && printable(static_cast<unsigned char>(bytes[end]))) ++end;
      if (end - i >= kShortestRun && plain() && utf8_expected_ == 0 && !damaged_) {
        // The last character goes to libvterm, as a mark may follow that combines with it.
        step.feed = i;
        step.text = end - i - 1;
        return step;
      }
      if (utf8_expected_ > 0) damaged_ = true;  // a character cut short
      utf8_expected_ = 0;
      i = end;
      continue;
    }
    if (state_ == State::text && utf8_) {
      if (c >= 0x80) utf8_byte(c);
      if (c < 0x20 && utf8_expected_ > 0) damaged_ = true;  // a character cut by a control
    }
    if (state_ == State::dropped_csi) {
      size_t end = i;
      while (end < bytes.size()) {
        const auto d = static_cast<unsigned char>(bytes[end++]);
        if ((d >= 0x40 && d <= 0x7e) || d == kCan || d == kSub || d >= 0x80) {
          state_ = State::text;
          break;
        }
        if (d == kEsc) {
          state_ = State::escape;
          break;
        }
      }
      step.feed = i;
      step.skip = end - i;
      return step;
    }
    if (state_ == State::csi && (c == ';' || c == ':') &&
        std::count(parameters_.begin(), parameters_.end(), ';') +
                std::count(parameters_.begin(), parameters_.end(), ':') >=
            kMostSeparators) {
      state_ = State::dropped_csi;
      step.feed = i;
      step.cancel = true;
      return step;
    }
    if (state_ == State::csi && c == 'b' && !private_ && !intermediate_) {
      state_ = State::text;
      const std::vector<Parameter> ps = parameters_of(parameters_);
      step.feed = i;
      step.repeat = size_t(std::max(ps.empty() ? 1 : ps[0].value, 1));
      return step;
    }
    byte(c, faint, step.faint);
    ++i;
    if (step.faint) {
      step.feed = i;
      return step;
    }
  }
  step.feed = bytes.size();
  return step;
}

// What libvterm's UTF-8 decoder makes of damaged text (a lead byte cut short, a continuation of
// nothing, a byte no character begins with) shows in places that depend on what follows: once
// the program has written such text (or a damaged sequence), all of its text goes through
// libvterm, until a reset.
void StreamReader::utf8_byte(unsigned char c) {
  if (c < 0xc0) {
    if (utf8_expected_ == 0) {
      damaged_ = true;  // a continuation of nothing
    } else {
      --utf8_expected_;
    }
    return;
  }
  if (utf8_expected_ > 0) damaged_ = true;
  utf8_expected_ = c >= 0xc2 && c < 0xe0   ? 1
                   : c >= 0xe0 && c < 0xf0 ? 2
                   : c >= 0xf0 && c < 0xf5 ? 3
                                           : 0;
  if (utf8_expected_ == 0) damaged_ = true;
}

void StreamReader::byte(unsigned char c, bool faint, std::optional<bool>& changed) {
  switch (state_) {
    case State::text:
      if (c == kEsc) {
        state_ = State::escape;
      } else if (c == kShiftOut || c == kShiftIn) {
        left_set_ = c == kShiftOut ? 1 : 0;
      } else if (!utf8_ && c == kCsi) {
        state_ = State::csi;
        parameters_.clear();
        private_ = intermediate_ = false;
      } else if (!utf8_ && (c == kDcs || c == kOsc)) {
        state_ = State::string;
      }
      return;
    case State::escape:
      escape(c);
      return;
    case State::escape_intermediate:
      // libvterm opens a CSI or a string whatever came between; what is beyond ASCII goes
      // unseen.
      if (opens_sequence(c)) {
        escape(c);
      } else if (c >= 0x30 && c <= 0x7e) {
        state_ = State::text;
      } else if (c == kEsc) {
        state_ = State::escape;
      }
      return;
    case State::designate:
      if (opens_sequence(c)) {
        escape(c);
      } else if (c >= 0x30 && c <= 0x7e) {
        // A name of more than one byte: another set, or none, taken as not ASCII either way.
        const bool ascii = c == 'B' && !intermediate_;
        ascii_set_[size_t(designating_)] = ascii;
        other_sets_used_ = other_sets_used_ || !ascii;
        state_ = State::text;
      } else if (c == kEsc) {
        state_ = State::escape;
      } else if (c >= 0x20 && c < 0x30) {
        intermediate_ = true;
      }
      return;
    case State::csi:
      if (c == 0x7f) {
        // DEL is passed over. A byte beyond ASCII, or a parameter after an intermediate byte,
        // makes a sequence that libvterm reads its own way: damaged output.
      } else if (c >= 0x80) {
        state_ = State::text;
        damaged_ = true;
      } else if (c >= 0x30 && c < 0x40 && intermediate_) {
        damaged_ = true;
      } else if (c == kEsc) {
        state_ = State::escape;
      } else if (c == kCan || c == kSub) {
        state_ = State::text;
      } else if (c < 0x20) {
        // A control inside a sequence is done on its own, and the sequence goes on.
      } else if (c >= 0x40 && c <= 0x7e) {
        state_ = State::text;
        end_csi(c, faint, changed);
      } else if (c >= 0x20 && c < 0x30) {
        intermediate_ = true;
        intermediate_byte_ = char(c);
      } else if (c >= 0x3c && c <= 0x3f && parameters_.empty() && !private_) {
        private_ = true;
      } else if (parameters_.size() < kLongestParameters) {
        parameters_ += char(c);
      }
      return;
    case State::dropped_csi:  // read in next(), a stretch at a time
      return;
    case State::string:
      if (c == kBel || c == kCan || c == kSub || (!utf8_ && c == kSt)) state_ = State::text;
      if (c == kEsc) state_ = State::string_escape;
      return;
    case State::string_escape:
      state_ = State::text;
      if (c != '\\') escape(c);  // an escape that ends the string and is one itself
      return;
  }
}

void StreamReader::escape(unsigned char c) {
  if (c >= 0x7f) {
    state_ = State::escape;  // passed over: the escape goes on
    return;
  }
  state_ = State::text;
  switch (c) {
    case '[':
      state_ = State::csi;
      parameters_.clear();
      private_ = intermediate_ = false;
      return;
    case ']':
    case 'P':
      state_ = State::string;
      return;
    case '(':
    case ')':
    case '*':
    case '+':
      designating_ = c == '(' ? 0 : c == ')' ? 1 : c == '*' ? 2 : 3;
      intermediate_ = false;
      state_ = State::designate;
      return;
    case '-':
    case '.':
    case '/':
      designating_ = c == '-' ? 1 : c == '.' ? 2 : 3;
      intermediate_ = false;
      state_ = State::designate;
      return;
    case 'c':  // RIS
      reset();
      damaged_ = false;
      utf8_expected_ = 0;
      return;
    case '8':  // DECRC
      sets_known_ = sets_known_ && !other_sets_used_;
      return;
    case 'n':
    case 'o':
      left_set_ = c == 'n' ? 2 : 3;
      return;
    case kEsc:
      state_ = State::escape;
      return;
    default:
      if (c >= 0x20 && c < 0x30) state_ = State::escape_intermediate;
      if (c < 0x20) state_ = State::escape;  // done on its own, the escape goes on
      return;
  }
}

void StreamReader::end_csi(unsigned char final_byte, bool faint, std::optional<bool>& changed) {
  if (intermediate_) {
    if (intermediate_byte_ == '!' && final_byte == 'p' && !private_) reset();  // DECSTR
    return;
  }
  if (!private_ && final_byte == 'm') {
    if (auto after = faint_after(parameters_); after && *after != faint) changed = after;
    return;
  }
  if (final_byte == 'h' || final_byte == 'l') {
    const bool on = final_byte == 'h';
    for (const Parameter& p : parameters_of(parameters_)) {
      if (!private_ && p.value == 4) insert_ = on;
      if (private_ && p.value == 69) side_margins_ = on;
      if (private_ && !on && (p.value == 1048 || p.value == 1049))
        sets_known_ = sets_known_ && !other_sets_used_;
    }
    return;
  }
  if (!private_ && final_byte == 'u') sets_known_ = sets_known_ && !other_sets_used_;
}

}  // namespace runtime
