#include "pc/serial_mouse.h"

#include <algorithm>

namespace pc {

namespace {
constexpr Micros kBaud = 1200;
// How often an idle mouse looks whether it has moved.
constexpr Micros kScan = kMillisecond;

// One packet's share of a count: what a signed byte holds.
int share(int& count) {
  int part = std::clamp(count, -127, 127);
  count -= part;
  return part;
}
}  // namespace

SerialMouse::SerialMouse(MouseDriver& driver, SerialProtocol protocol)
    : driver_(driver), protocol_(protocol) {}

void SerialMouse::host_pointer(const PointerEvent& event, Micros now) {
  auto [px, py] = motion_.take(now);
  count_x_ += px;
  count_y_ += 2 * py;
  if (host_seen_) motion_.moved(event.x - host_.x, event.y - host_.y, now);
  // The first position has no motion to report, but the driver must still learn it.
  position_news_ = position_news_ || !host_seen_;
  host_ = event;
  host_seen_ = true;
  buttons_.host(event.buttons);
  next_look_ = std::max(next_look_, now);
}

void SerialMouse::host_frame(const MotionEvent& frame, Micros now) {
  count_x_ = carried(count_x_, frame.dx);
  count_y_ = carried(count_y_, frame.dy);
  buttons_.host(frame.buttons);
  next_look_ = std::max(next_look_, now);
}

bool SerialMouse::has_news() const {
  return !motion_.still() || count_x_ != 0 || count_y_ != 0 || buttons_.pending() || position_news_;
}

Micros SerialMouse::next_due() const {
  if (!on_line_.empty()) return line_free_;
  return has_news() ? std::max(next_look_, line_free_) : kForever;
}

void SerialMouse::act(Micros now) {
  if (!on_line_.empty()) {
    // Without a host pointer (a host mouse that counts) the driver moves by the mickeys.
    auto host = host_seen_ ? std::optional(std::pair(host_.x, host_.y)) : std::nullopt;
    driver_.serial_packet(on_line_, host);
    on_line_.clear();
    return;
  }
  auto [px, py] = motion_.take(now);
  count_x_ += px;
  count_y_ += 2 * py;
  if (count_x_ == 0 && count_y_ == 0 && !buttons_.pending() && !position_news_) {
    next_look_ = now + kScan;
    return;
  }
  on_line_ = encode();
  line_free_ = now + packet_time();
}

Micros SerialMouse::packet_time() {
  Micros bits = protocol_ == SerialProtocol::microsoft ? 3 * 9 : 5 * 10;
  Micros whole = bits * kSecond + line_carry_;
  line_carry_ = whole % kBaud;
  return whole / kBaud;
}

std::vector<uint8_t> SerialMouse::encode() {
  uint8_t held = buttons_.next();
  buttons_.reported();
  position_news_ = false;
  bool left = held & 1, right = held & 2, middle = held & 4;
  if (protocol_ == SerialProtocol::microsoft) {
    int dx = share(count_x_), dy = share(count_y_);
    return {uint8_t(0x40 | left << 5 | right << 4 | (dy >> 6 & 3) << 2 | (dx >> 6 & 3)),
            uint8_t(dx & 0x3F), uint8_t(dy & 0x3F)};
  }
  // Buttons active low; two movement pairs, +y up.
  uint8_t first = uint8_t(0x80 | (~(left << 2 | middle << 1 | right) & 7));
  int x1 = share(count_x_), y1 = share(count_y_);
  int x2 = share(count_x_), y2 = share(count_y_);
  return {first, uint8_t(x1), uint8_t(-y1), uint8_t(x2), uint8_t(-y2)};
}

}  // namespace pc
