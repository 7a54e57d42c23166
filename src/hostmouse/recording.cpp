#include "hostmouse/recording.h"

#include <charconv>
#include <string>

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

template <typename T>
bool number(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// "SECONDS.MICROS" to microseconds.
bool stamp(std::string_view text, Micros& t) {
  size_t dot = text.find('.');
  int64_t seconds = 0, micros = 0;
  if (dot == std::string_view::npos || !number(text.substr(0, dot), seconds) || seconds < 0)
    return false;
  std::string_view fraction = text.substr(dot + 1);
  if (fraction.empty() || fraction.size() > 6 || !number(fraction, micros) || micros < 0)
    return false;
  for (size_t i = fraction.size(); i < 6; ++i) micros *= 10;
  t = seconds * kSecond + micros;
  return true;
}
}  // namespace

std::optional<InputEvent> RecordingReader::line(std::string_view text) {
  ++line_number_;
  error_.clear();
  if (size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  if (text.size() >= 2 && text[1] == ':' &&
      std::string_view("NIPBALS").find(text[0]) != std::string_view::npos)
    return std::nullopt;  // the device's description
  if (!text.starts_with("E:")) {
    error_ = "not an event (E: SECONDS.MICROS TYPE CODE VALUE) nor a description line";
    return std::nullopt;
  }
  text.remove_prefix(2);
  InputEvent e;
  std::string_view t = field(text), type = field(text), code = field(text), value = field(text);
  if (!stamp(t, e.time)) {
    error_ = "the time \"" + std::string(t) + "\" is not SECONDS.MICROS";
  } else if (!number(type, e.type, 16) || !number(code, e.code, 16)) {
    error_ = "the type and code must be hexadecimal numbers";
  } else if (!number(value, e.value)) {
    error_ = "the value \"" + std::string(value) + "\" is not a number";
  } else if (!trimmed(text).empty()) {
    error_ = "more than five fields";
  } else {
    return e;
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
  for (InputEvent e : events) {
    e.time = start + (e.time - events.front().time);
    if (auto report = frames.add(e)) reports.push_back(*report);
  }
  return reports;
}

}  // namespace hostmouse
