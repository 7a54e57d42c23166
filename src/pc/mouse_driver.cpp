#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

#include "pc/bios.h"

namespace pc {

namespace {
// Text mode: positions are reported in whole cells of 8 x 8 pixels.
constexpr int cell_aligned(int v) {
  return v & ~7;
}
}  // namespace

MouseDriver::MouseDriver(uint16_t mode, uint16_t version, uint8_t buttons, FarCall far_call,
                         Interrupt interrupt, FarPtr ps2_handler, std::optional<Ps2Setup> ps2_setup)
    : mode_(mode),
      version_(version),
      buttons_count_(buttons),
      far_call_(std::move(far_call)),
      interrupt_(std::move(interrupt)),
      ps2_handler_(ps2_handler),
      ps2_setup_(ps2_setup) {
  reset();
}

void MouseDriver::install_ps2() {
  Regs r;
  r.ax = 0xC205;
  r.bx = 0x0300;  // packages of three bytes
  interrupt_(0x15, r);
  if (r.carry) return;  // no device: the pointer stays where it is
  r = Regs{};
  r.ax = 0xC207;
  r.es = ps2_handler_.seg;
  r.bx = ps2_handler_.off;
  interrupt_(0x15, r);
  if (ps2_setup_) {
    auto rate = std::find(kBiosSampleRates.begin(), kBiosSampleRates.end(), ps2_setup_->rate);
    r = Regs{};
    r.ax = 0xC202;
    r.set_bh(uint8_t(rate - kBiosSampleRates.begin()));
    interrupt_(0x15, r);
    r = Regs{};
    r.ax = 0xC203;
    r.set_bh(ps2_setup_->resolution);
    interrupt_(0x15, r);
  }
  r = Regs{};
  r.ax = 0xC200;
  r.bx = 0x0100;
  interrupt_(0x15, r);
}

void MouseDriver::reset() {
  x_ = 320;
  y_ = 100;
  x_range_ = {0, 639};
  y_range_ = {0, 199};
  hide_counter_ = -1;
  logs_ = {};
  motion_x_ = motion_y_ = 0;
  ratio_x_ = 8;
  ratio_y_ = 16;
  carry_x_ = carry_y_ = 0;
  screen_mask_ = 0x77FF;
  cursor_mask_ = 0x7700;
  event_mask_ = 0;
  event_routine_ = {};
  conditional_off_.reset();
  if (!ps2_handler_.null() && interrupt_) install_ps2();
}

void MouseDriver::set_range(Range& range, int a, int b) {
  range = a <= b ? Range{a, b} : Range{b, a};
  clamp_position();
}

void MouseDriver::clamp_position() {
  x_ = x_range_.clamp(x_);
  y_ = y_range_.clamp(y_);
}

void MouseDriver::button_data(Regs& r, bool presses) {
  uint16_t index = r.bx;
  r.ax = buttons_;
  if (index > 2) {
    r.bx = r.cx = r.dx = 0;
    return;
  }
  ButtonLog& log = logs_[index];
  uint16_t& count = presses ? log.presses : log.releases;
  r.bx = count;
  r.cx = uint16_t(cell_aligned(presses ? log.press_x : log.release_x));
  r.dx = uint16_t(cell_aligned(presses ? log.press_y : log.release_y));
  count = 0;
}

void MouseDriver::int33(Regs& r) {
  switch (r.ax) {
    case 0:
      reset();
      r.ax = 0xFFFF;
      r.bx = buttons_count_ == 2 ? 0xFFFF : buttons_count_;
      r.dx = version_;
      break;
    case 1:
      if (hide_counter_ < 0) ++hide_counter_;
      conditional_off_.reset();
      break;
    case 2:
      --hide_counter_;
      break;
    case 3:
      r.bx = buttons_;
      r.cx = uint16_t(cell_aligned(x_));
      r.dx = uint16_t(cell_aligned(y_));
      break;
    case 4:
      x_ = x_range_.clamp(int16_t(r.cx));
      y_ = y_range_.clamp(int16_t(r.dx));
      break;
    case 5:
      button_data(r, true);
      break;
    case 6:
      button_data(r, false);
      break;
    case 7:
      set_range(x_range_, int16_t(r.cx), int16_t(r.dx));
      break;
    case 8:
      set_range(y_range_, int16_t(r.cx), int16_t(r.dx));
      break;
    case 10:
      if (r.bx == 0) {
        screen_mask_ = r.cx;
        cursor_mask_ = r.dx;
      }
      break;
    case 11:
      r.cx = uint16_t(motion_x_);
      r.dx = uint16_t(motion_y_);
      motion_x_ = motion_y_ = 0;
      break;
    case 12:
      event_mask_ = r.cx;
      event_routine_ = {r.es, r.dx};
      break;
    case 15:
      if (r.cx != 0) ratio_x_ = int16_t(r.cx);
      if (r.dx != 0) ratio_y_ = int16_t(r.dx);
      break;
    case 16:
      conditional_off_ =
          std::array<int, 4>{int16_t(r.cx), int16_t(r.dx), int16_t(r.si), int16_t(r.di)};
      break;
    case 20:
      r.cx = mode_;
      break;
    default:
      break;
  }
}

void MouseDriver::follow_host(int x, int y) {
  std::pair<int, int> host{x, y};
  if (followed_host_ == host) return;
  followed_host_ = host;
  x_ = x;
  y_ = y;
  clamp_position();
}

void MouseDriver::move_by(int mickeys_x, int mickeys_y) {
  carry_x_ += mickeys_x * 8;
  carry_y_ += mickeys_y * 8;
  int px = carry_x_ / ratio_x_, py = carry_y_ / ratio_y_;
  carry_x_ -= px * ratio_x_;
  carry_y_ -= py * ratio_y_;
  x_ += px;
  y_ += py;
  clamp_position();
}

void MouseDriver::report(const MouseReport& report) {
  uint16_t events = 0;
  int old_x = x_, old_y = y_;
  if (report.host) {
    follow_host(report.host->first, report.host->second);
  } else {
    move_by(report.dx, report.dy);
  }
  motion_x_ = int16_t(motion_x_ + report.dx);
  motion_y_ = int16_t(motion_y_ + report.dy);
  raw_x_ = int16_t(raw_x_ + report.dx);
  raw_y_ = int16_t(raw_y_ + report.dy);
  if (report.dx != 0 || report.dy != 0 || x_ != old_x || y_ != old_y) events |= 1;

  // Event bits per button: left 1/2, right 3/4, middle 5/6 (pressed/released).
  uint8_t held = report.buttons & (buttons_count_ == 3 ? 7 : 3);
  for (int b = 0; b < 3; ++b) {
    uint8_t bit = uint8_t(1 << b);
    bool was = buttons_ & bit, now = held & bit;
    if (was == now) continue;
    ButtonLog& log = logs_[size_t(b)];
    if (now) {
      ++log.presses;
      log.press_x = x_;
      log.press_y = y_;
      events |= uint16_t(1 << (1 + 2 * b));
    } else {
      ++log.releases;
      log.release_x = x_;
      log.release_y = y_;
      events |= uint16_t(1 << (2 + 2 * b));
    }
  }
  buttons_ = held;
  call_event_routine(events);
}

void MouseDriver::ps2_package(uint8_t status, uint8_t x, uint8_t y,
                              std::optional<std::pair<int, int>> host) {
  MouseReport r;
  r.dx = x - (status & 0x10 ? 256 : 0);
  r.dy = (status & 0x20 ? 256 : 0) - y;
  r.buttons = status & 7;
  r.host = host;
  report(r);
}

void MouseDriver::serial_packet(const std::vector<uint8_t>& packet,
                                std::optional<std::pair<int, int>> host) {
  MouseReport r;
  r.host = host;
  uint8_t first = packet.at(0);
  if (first & 0x40) {  // Microsoft: sync bit 6, the counts' high bits in the first byte
    r.dx = int8_t((first & 0x03) << 6 | (packet.at(1) & 0x3F));
    r.dy = int8_t((first & 0x0C) << 4 | (packet.at(2) & 0x3F));
    r.buttons = uint8_t((first & 0x20 ? 1 : 0) | (first & 0x10 ? 2 : 0));
  } else {  // Mouse Systems: buttons active low, two movement pairs, +y up
    r.dx = int8_t(packet.at(1)) + int8_t(packet.at(3));
    r.dy = -(int8_t(packet.at(2)) + int8_t(packet.at(4)));
    r.buttons = uint8_t((first & 4 ? 0 : 1) | (first & 1 ? 0 : 2) | (first & 2 ? 0 : 4));
  }
  report(r);
}

void MouseDriver::call_event_routine(uint16_t events) {
  uint16_t wanted = events & event_mask_;
  if (wanted == 0 || event_routine_.null() || in_event_routine_) return;
  in_event_routine_ = true;
  Regs r;
  r.ax = wanted;
  r.bx = buttons_;
  r.cx = uint16_t(cell_aligned(x_));
  r.dx = uint16_t(cell_aligned(y_));
  r.si = uint16_t(raw_x_);
  r.di = uint16_t(raw_y_);
  far_call_(event_routine_, r);
  in_event_routine_ = false;
}

bool MouseDriver::inside_conditional_off() const {
  if (!conditional_off_) return false;
  const auto& [left, top, right, bottom] = *conditional_off_;
  int x = cell_aligned(x_), y = cell_aligned(y_);
  return x >= left && x <= right && y >= top && y <= bottom;
}

std::optional<PointerOverlay> MouseDriver::overlay() const {
  if (hide_counter_ < 0 || inside_conditional_off()) return std::nullopt;
  if (x_ < 0 || y_ < 0 || x_ / 8 >= kColumns || y_ / 8 >= kRows) return std::nullopt;
  return PointerOverlay{x_ / 8, y_ / 8, screen_mask_, cursor_mask_};
}

}  // namespace pc
