#include "pc/ps2_mouse.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pc {

namespace {
constexpr std::array<uint8_t, 3> kWheelKnock{200, 100, 80}, kFiveButtonKnock{200, 200, 80};
constexpr uint8_t kWheelId = 3, kFiveButtonId = 4;

bool valid_rate(uint8_t rate) {
  for (int r : {10, 20, 40, 60, 80, 100, 200})
    if (rate == r) return true;
  return false;
}

// Every byte from E6h up is a command, known or not; no parameter takes such a value.
bool is_command(uint8_t byte) {
  return byte >= AUX_SET_SCALE11;
}

// Scaling 2:1 maps the counts of one sample as the protocol tables give it.
int scaled(int v) {
  static constexpr int kSmall[] = {0, 1, 1, 3, 6, 9};
  int a = std::abs(v);
  int s = a < 6 ? kSmall[a] : 2 * a;
  return v < 0 ? -s : s;
}

// A 9-bit count: the low byte, the sign and the overflow for the first byte of a packet.
uint8_t count_byte(int v, uint8_t sign_bit, uint8_t overflow_bit, uint8_t& first) {
  if (v < -256 || v > 255) {
    first |= overflow_bit;
    v = std::clamp(v, -256, 255);
  }
  if (v < 0) first |= sign_bit;
  return uint8_t(v & 0xFF);
}
}  // namespace

Ps2Mouse::Ps2Mouse(Kbc& kbc, std::function<Micros()> clock, Ps2Model model)
    : kbc_(kbc), clock_(std::move(clock)), model_(model) {}

void Ps2Mouse::defaults() {
  rate_ = 100;
  resolution_ = 2;
  scaling_2to1_ = false;
  remote_ = false;
  enabled_ = false;
  rate_refused_ = resolution_refused_ = false;
}

void Ps2Mouse::answer(std::vector<uint8_t> bytes) {
  last_sent_.assign(bytes.size() > 1 ? bytes.begin() + 1 : bytes.begin(), bytes.end());
  for (uint8_t b : bytes) out_.push_back({b, true});
  kbc_.device_ready();
}

void Ps2Mouse::receive(uint8_t byte) {
  // A byte from the host breaks off the report the mouse was about to send.
  std::erase_if(out_, [](const AuxByte& b) { return !b.answer; });
  owed_ = false;
  if (refuses_) {
    answer({AUX_REPLY_RESEND});
  } else if (wrap_ && byte != AUX_RESET && byte != AUX_RESET_WRAP) {
    answer({byte});  // wrap mode echoes
  } else if (awaiting_ && !is_command(byte)) {
    parameter(byte);
  } else {
    command(byte);
  }
}

void Ps2Mouse::command(uint8_t byte) {
  take_motion(clock_());
  if (byte != AUX_RESEND && byte != AUX_POLL) {
    count_x_ = count_y_ = 0;
    frame_counts_.clear();
    carry_due_ = kForever;
  }
  awaiting_.reset();
  switch (byte) {
    case AUX_RESET:
      defaults();
      wrap_ = false;
      id_ = 0;
      answer({AUX_ACK, AUX_SELF_TEST_OK, 0x00});
      break;
    case AUX_RESEND:
      for (uint8_t b : last_sent_) out_.push_back({b, true});
      kbc_.device_ready();
      break;
    case AUX_SET_DEFAULT:
      defaults();
      answer({AUX_ACK});
      break;
    case AUX_DISABLE_DEV:
      enabled_ = false;
      answer({AUX_ACK});
      break;
    case AUX_ENABLE_DEV:
      enabled_ = true;
      answer({AUX_ACK});
      wake(clock_());
      break;
    case AUX_SET_SAMPLE:
    case AUX_SET_RES:
      awaiting_ = byte;
      answer({AUX_ACK});
      break;
    case AUX_GET_TYPE:
      answer({AUX_ACK, id_});
      break;
    case AUX_SET_REMOTE:
      remote_ = true;
      answer({AUX_ACK});
      break;
    case AUX_SET_WRAP:
      wrap_ = true;
      answer({AUX_ACK});
      break;
    case AUX_RESET_WRAP:  // outside wrap mode there is nothing to leave
      wrap_ = false;
      answer({AUX_ACK});
      wake(clock_());
      break;
    case AUX_POLL: {
      std::vector<uint8_t> reply = packet(false);
      reply.insert(reply.begin(), AUX_ACK);
      answer(std::move(reply));
      break;
    }
    case AUX_SET_STREAM:
      remote_ = false;
      answer({AUX_ACK});
      wake(clock_());
      break;
    case AUX_GET_SCALE: {
      auto s = status();
      answer({AUX_ACK, s[0], s[1], s[2]});
      break;
    }
    case AUX_SET_SCALE21:
    case AUX_SET_SCALE11:
      scaling_2to1_ = byte == AUX_SET_SCALE21;
      answer({AUX_ACK});
      break;
    default:
      answer({AUX_REPLY_RESEND});
      break;
  }
}

void Ps2Mouse::parameter(uint8_t byte) {
  bool rate = *awaiting_ == AUX_SET_SAMPLE;
  bool& refused = rate ? rate_refused_ : resolution_refused_;
  if (rate ? !valid_rate(byte) : byte > 3) {
    // Refused: the command still waits for its value, unless this was the second refusal.
    if (refused) awaiting_.reset();
    answer({refused ? AUX_REPLY_ERROR : AUX_REPLY_RESEND});
    refused = !refused;
    return;
  }
  awaiting_.reset();
  refused = false;
  if (on_set_) on_set_(rate ? Setting::sample_rate : Setting::resolution, byte);
  if (rate) {
    set_rate(byte);
  } else {
    resolution_ = byte;
  }
  answer({AUX_ACK});
}

void Ps2Mouse::set_rate(uint8_t rate) {
  rate_ = rate;
  next_tick_ = tick_after(clock_());
  last_rates_ = {last_rates_[1], last_rates_[2], rate};
  // The wheel mice's rate sequences change the ID they give, and with it their packets.
  if (model_ != Ps2Model::plain && last_rates_ == kWheelKnock) id_ = kWheelId;
  if (model_ == Ps2Model::five && last_rates_ == kFiveButtonKnock) id_ = kFiveButtonId;
}

std::array<uint8_t, 3> Ps2Mouse::status() const {
  uint8_t now = buttons_.latest();
  uint8_t s = uint8_t((remote_ ? 0x40 : 0) | (enabled_ ? 0x20 : 0) | (scaling_2to1_ ? 0x10 : 0) |
                      (now & 1) << 2 | (now & 4) >> 1 | (now & 2) >> 1);
  return {s, resolution_, rate_};
}

void Ps2Mouse::take_motion(Micros until) {
  auto [px, py] = motion_.take(until);
  count_x_ += scale_x_.counts(px, resolution_);
  count_y_ -= scale_y_.counts(2 * py, resolution_);  // the mouse counts +y up
}

std::vector<uint8_t> Ps2Mouse::encode(int x, int y, uint8_t buttons, bool scale) const {
  if (scale) {
    x = scaled(x);
    y = scaled(y);
  }
  uint8_t first = uint8_t(0x08 | (buttons & 7));
  uint8_t bx = count_byte(x, 0x10, 0x40, first);
  uint8_t by = count_byte(y, 0x20, 0x80, first);
  std::vector<uint8_t> p{first, bx, by};
  // The wheel mice's fourth byte: no wheel motion (and no fourth or fifth button).
  if (id_ == kWheelId || id_ == kFiveButtonId) p.push_back(0);
  return p;
}

std::vector<uint8_t> Ps2Mouse::packet(bool scale) {
  std::vector<uint8_t> p = encode(count_x_, count_y_, buttons_.next(), scale);
  count_x_ = count_y_ = 0;
  buttons_.reported();
  position_news_ = false;
  return p;
}

void Ps2Mouse::host_frame(const MotionEvent& frame, Micros now) {
  buttons_.sent(frame.buttons);
  if (!streaming()) {
    // Not reporting: the counts wait in the mouse for a read data. (Nothing is carried: the
    // command that stopped the stream cleared it.)
    count_x_ = carried(count_x_, frame.dx);
    count_y_ = carried(count_y_, -int64_t(frame.dy));  // the mouse counts +y up
    return;
  }
  frame_counts_.add(frame.dx, -frame.dy);
  send_frame_packet(now);
}

void Ps2Mouse::send_frame_packet(Micros at) {
  auto [x, y] = frame_counts_.take();
  last_sent_ = encode(x, y, buttons_.latest(), scaling_2to1_);
  for (uint8_t b : last_sent_) out_.push_back({b, false});
  carry_due_ = frame_counts_.carrying() ? at + kSecond / rate_ : kForever;
  kbc_.device_ready();
}

bool Ps2Mouse::report(Micros now) {
  take_motion(now);
  if (count_x_ == 0 && count_y_ == 0 && !buttons_.pending() && !position_news_) return false;
  last_sent_ = packet(scaling_2to1_);
  for (uint8_t b : last_sent_) out_.push_back({b, false});
  return true;
}

std::optional<AuxByte> Ps2Mouse::next() const {
  if (out_.empty()) return std::nullopt;
  return out_.front();
}

void Ps2Mouse::taken() {
  out_.pop_front();
  if (!out_.empty()) return;
  Micros now = clock_();
  // The line is free: a sample held back goes now. The controller takes its bytes as it
  // empties its buffer.
  if (std::exchange(owed_, false) && streaming()) report(now);
  wake(now);
}

void Ps2Mouse::host_pointer(const PointerEvent& event, Micros now) {
  take_motion(now);
  if (host_seen_) motion_.moved(event.x - host_x_, event.y - host_y_, now);
  // The first position has no motion to report, but the driver must still learn it.
  position_news_ = position_news_ || !host_seen_;
  host_x_ = event.x;
  host_y_ = event.y;
  host_seen_ = true;
  buttons_.host(event.buttons);
  wake(now);
}

bool Ps2Mouse::streaming() const {
  return !remote_ && enabled_ && !wrap_;
}

bool Ps2Mouse::has_news() const {
  return !motion_.still() || count_x_ != 0 || count_y_ != 0 || buttons_.pending() || position_news_;
}

Micros Ps2Mouse::next_due() const {
  if (!streaming()) return kForever;
  return std::min(has_news() && !owed_ ? next_tick_ : kForever, carry_due_);
}

void Ps2Mouse::act(Micros now) {
  if (carry_due_ <= now) {
    send_frame_packet(now);
    return;
  }
  next_tick_ = tick_after(now);
  if (!out_.empty()) {
    owed_ = true;  // the controller holds the line: the sample goes once it is free
    return;
  }
  if (report(now)) kbc_.device_ready();
}

void Ps2Mouse::wake(Micros now) {
  if (next_tick_ < now) next_tick_ = tick_after(now);  // a sample due now still happens
}

Micros Ps2Mouse::tick_after(Micros t) const {
  int64_t n = t * rate_ / kSecond + 1;
  Micros at = n * kSecond / rate_;
  return at > t ? at : (n + 1) * kSecond / rate_;
}

}  // namespace pc
