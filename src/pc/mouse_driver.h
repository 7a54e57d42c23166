#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "pc/frame.h"
#include "pc/regs.h"
#include "pc/settings.h"

namespace pc {

// One report from the pointing hardware, as the driver's interrupt handler receives it.
struct MouseReport {
  int dx = 0, dy = 0;   // mickeys since the last report, +y down
  uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  // Where the host pointer stood when the report was made, in pixels: a terminal gives
  // absolute positions, and the pointer follows them. None from a host mouse that counts:
  // the driver moves the pointer by the mickeys.
  std::optional<std::pair<int, int>> host;
};

// A Microsoft-compatible resident mouse driver (INT 33h) with a software text pointer.
class MouseDriver {
 public:
  using FarCall = std::function<void(FarPtr, Regs&)>;
  using Interrupt = std::function<void(uint8_t vector, Regs&)>;

  // With a `ps2_handler` the mouse is a PS/2 one: at every reset the driver installs that
  // routine through the BIOS pointing-device services (INT 15h AH=C2h), sets the device to
  // `ps2_setup` when there is one, and enables it.
  MouseDriver(uint16_t mode, uint16_t version, uint8_t buttons, FarCall far_call,
              Interrupt interrupt = {}, FarPtr ps2_handler = {},
              std::optional<Ps2Setup> ps2_setup = {});

  void int33(Regs& r);
  void report(const MouseReport& report);
  // The pointer takes the host pointer's position (clamped to the ranges), unless it has
  // been there already: a position set by function 4 stays until the host pointer moves.
  void follow_host(int x, int y);
  // A package from the BIOS's pointing-device handler: status byte, X and Y counts (+y up).
  void ps2_package(uint8_t status, uint8_t x, uint8_t y, std::optional<std::pair<int, int>> host);
  // A whole packet from a serial mouse, Microsoft or Mouse Systems, told apart by its first byte.
  void serial_packet(const std::vector<uint8_t>& packet, std::optional<std::pair<int, int>> host);
  // The pointer as the screen shows it, or none while it is hidden.
  std::optional<PointerOverlay> overlay() const;

  int hide_counter() const { return hide_counter_; }
  int x() const { return x_; }
  int y() const { return y_; }
  std::pair<int, int> ratio() const { return {ratio_x_, ratio_y_}; }

 private:
  struct ButtonLog {
    uint16_t presses = 0, releases = 0;
    int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
  };
  struct Range {
    int min = 0, max = 0;
    int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
  };

  void reset();
  void install_ps2();
  void set_range(Range& range, int a, int b);
  void clamp_position();
  // pixels = mickeys x 8 / ratio, the remainder carried.
  void move_by(int mickeys_x, int mickeys_y);
  void button_data(Regs& r, bool presses);
  bool inside_conditional_off() const;
  void call_event_routine(uint16_t events);

  const uint16_t mode_;
  const uint16_t version_;
  const uint8_t buttons_count_;
  FarCall far_call_;
  Interrupt interrupt_;
  FarPtr ps2_handler_;
  std::optional<Ps2Setup> ps2_setup_;

  int x_ = 320, y_ = 100;
  Range x_range_{0, 639}, y_range_{0, 199};
  int hide_counter_ = -1;
  uint8_t buttons_ = 0;
  std::array<ButtonLog, 3> logs_{};
  int16_t motion_x_ = 0, motion_y_ = 0;  // read and cleared by function 11
  int16_t raw_x_ = 0, raw_y_ = 0;        // what the event routine gets in SI, DI
  int ratio_x_ = 8, ratio_y_ = 16;
  int carry_x_ = 0, carry_y_ = 0;  // mickeys x 8 not yet a whole pixel
  uint16_t screen_mask_ = 0x77FF, cursor_mask_ = 0x7700;
  uint16_t event_mask_ = 0;
  FarPtr event_routine_;
  bool in_event_routine_ = false;
  std::optional<std::array<int, 4>> conditional_off_;  // left, top, right, bottom
  std::optional<std::pair<int, int>> followed_host_;   // last host position taken over
};

}  // namespace pc
