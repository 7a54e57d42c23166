#include "hostmouse/recording.h"

#include <charconv>
#include <limits>
#include <string>

#include "hostmouse/playout.h"

namespace hostmouse {

namespace {
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The next field up to a blank; the rest stays in `s`.
std::string_view field(std::string_view& s) {
  s = trimmed(s);
  size_t end = s.find_first_of(" \t");
  std::string_view f = s.substr(0, end);
  s.remove_prefix(end == std::string_view::npos ? s.size() : end);
  return f;
}

// std::errc() for a number that is the whole text; result_out_of_range for one too large.
template <typename T>
std::errc number(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return std::errc::invalid_argument;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec == std::errc() && end != text.data() + text.size()) return std::errc::invalid_argument;
  return ec;
}

// "SECONDS.MICROS" to microseconds, when it is that and fits.
std::errc stamp(std::string_view text, Micros& t) {
  constexpr int64_t kMostSeconds = (std::numeric_limits<Micros>::max() - 999999) / kSecond;
  size_t dot = text.find('.');
  int64_t seconds = 0, micros = 0;
  if (dot == std::string_view::npos) return std::errc::invalid_argument;
  std::string_view whole = text.substr(0, dot), fraction = text.substr(dot + 1);
  if (whole.starts_with('-') || fraction.empty() || fraction.size() > 6 ||
      fraction.front() == '-' || number(fraction, micros) != std::errc())
    return std::errc::invalid_argument;
  if (std::errc ec = number(whole, seconds); ec != std::errc()) return ec;
  if (seconds > kMostSeconds) return std::errc::result_out_of_range;
  for (size_t i = fraction.size(); i < 6; ++i) micros *= 10;
  t = seconds * kSecond + micros;
  return std::errc();
}
}  // namespace

// The name and ids that a report of the mouse names it by; the rest is not needed.
void RecordingReader::describe(std::string_view line) {
  std::string_view rest = line.substr(2);
  if (line[0] == 'N') name_ = trimmed(rest);
  if (line[0] != 'I') return;
  DeviceIds ids;
  std::string_view bus = field(rest), vendor = field(rest), product = field(rest);
  if (number(bus, ids.bus, 16) == std::errc() && number(vendor, ids.vendor, 16) == std::errc() &&
      number(product, ids.product, 16) == std::errc())
    ids_ = ids;
}

std::optional<InputEvent> RecordingReader::line(std::string_view text) {
  ++line_number_;
  error_.clear();
  if (text.size() > kLongestLine) {
    error_ = "longer than " + std::to_string(kLongestLine) + " characters";
    return std::nullopt;
  }
  if (size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  if (text.size() >= 2 && text[1] == ':' &&
      std::string_view("NIPBALS").find(text[0]) != std::string_view::npos) {
    describe(text);
    return std::nullopt;
  }
  if (!text.starts_with("E:")) {
    error_ = "not an event (E: SECONDS.MICROS TYPE CODE VALUE) nor a description line";
    return std::nullopt;
  }
  text.remove_prefix(2);
  InputEvent e;
  std::string_view t = field(text), type = field(text), code = field(text), value = field(text);
  const std::errc time_read = stamp(t, e.time), value_read = number(value, e.value);
  if (time_read == std::errc::result_out_of_range) {
    error_ = "the time \"" + std::string(t) + "\" is beyond what the program can hold";
  } else if (time_read != std::errc()) {
    error_ = "the time \"" + std::string(t) + "\" is not SECONDS.MICROS";
  } else if (number(type, e.type, 16) != std::errc() || number(code, e.code, 16) != std::errc()) {
    error_ = "the type and code must be hexadecimal numbers of 16 bits";
  } else if (value_read == std::errc::result_out_of_range) {
    error_ = "the value \"" + std::string(value) + "\" does not fit in 32 bits";
  } else if (value_read != std::errc()) {
    error_ = "the value \"" + std::string(value) + "\" is not a number";
  } else if (!trimmed(text).empty()) {
    error_ = "more than five fields";
  } else {
    return e;
  }
  return std::nullopt;
}

void RecordingText::feed(std::string_view piece) {
  pending_.erase(0, at_);
  at_ = 0;
  pending_.append(piece);
}

std::optional<InputEvent> RecordingText::next() {
  while (error_.empty() && at_ < pending_.size()) {
    size_t nl = pending_.find('\n', at_);
    std::string_view rest = std::string_view(pending_).substr(at_);
    // A line not yet ended waits for the rest, unless it is already too long to be one.
    if (nl == std::string::npos && !finished_ && rest.size() <= RecordingReader::kLongestLine)
      return std::nullopt;
    std::string_view text = nl == std::string::npos ? rest : rest.substr(0, nl - at_);
    at_ = nl == std::string::npos ? pending_.size() : nl + 1;
    auto e = reader_.line(text);
    if (!reader_.error().empty()) {
      error_ = "line " + std::to_string(reader_.line_number()) + ": " + reader_.error();
      at_ = pending_.size();
    } else if (e) {
      return e;
    }
  }
  return std::nullopt;
}

Recording read_recording(std::istream& in) {
  Recording r;
  RecordingReader reader;
  for (std::string text; std::getline(in, text);) {
    auto e = reader.line(text);
    if (!reader.error().empty()) {
      r.error = "line " + std::to_string(reader.line_number()) + ": " + reader.error();
      r.events.clear();
      return r;
    }
    if (e) r.events.push_back(*e);
  }
  return r;
}

std::vector<MouseFrame> recording_reports(const std::vector<InputEvent>& events, Micros start) {
  std::vector<MouseFrame> reports;
  InputFrames frames;
  Stretches stretches;
  for (const InputEvent& e : events) {
    auto report = frames.add(e);
    if (!report) continue;
    std::optional<Micros> gap = stretches.follow(report->time);
    // A new stretch plays on at once.
    report->time = reports.empty() ? start : reports.back().time + (gap ? *gap : 1);
    reports.push_back(*report);
  }
  return reports;
}

}  // namespace hostmouse
