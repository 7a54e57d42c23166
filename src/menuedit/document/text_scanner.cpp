#include "menuedit/document/text_scanner.h"

namespace document {
namespace {

bool is_space(char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}
bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

bool TextScanner::skip_to(std::string_view markers) {
  const std::size_t start = position_;
  while (position_ < input_.size() && markers.find(input_[position_]) == std::string_view::npos) {
    ++position_;
  }
  return position_ > start;
}

bool TextScanner::expect(char byte) {
  if (at_end() || input_[position_] != byte) return false;
  ++position_;
  return true;
}

bool TextScanner::read_byte(char& byte) {
  if (at_end()) return false;
  byte = input_[position_++];
  return true;
}

bool TextScanner::read_int(std::int16_t& value) {
  while (!at_end() && is_space(input_[position_])) ++position_;
  std::size_t cursor = position_;
  const bool negative = cursor < input_.size() && input_[cursor] == '-';
  if (cursor < input_.size() && (input_[cursor] == '-' || input_[cursor] == '+')) ++cursor;
  if (cursor == input_.size() || !is_digit(input_[cursor])) return false;
  std::uint16_t magnitude = 0;
  for (; cursor < input_.size() && is_digit(input_[cursor]); ++cursor) {
    magnitude =
        static_cast<std::uint16_t>(magnitude * 10u + static_cast<unsigned>(input_[cursor] - '0'));
  }
  position_ = cursor;
  value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
  return true;
}

std::string TextScanner::read_until(char stop) {
  const std::size_t start = position_;
  while (position_ < input_.size() && input_[position_] != stop) ++position_;
  return std::string(input_.substr(start, position_ - start));
}

}  // namespace document
