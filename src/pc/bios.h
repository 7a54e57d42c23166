#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "pc/regs.h"

namespace pc {

class Machine;

// The sample rates of INT 15h C202h, by the index it takes in BH.
inline constexpr std::array<uint8_t, 7> kBiosSampleRates = {10, 20, 40, 60, 80, 100, 200};

// The BIOS beyond video and keyboard reads: the pointing-device services (INT 15h AH=C2h)
// over the 8042, the real-time-clock alarm (INT 1Ah AH=06h/07h), and the handlers of the
// keyboard (IRQ1), pointing-device (IRQ12) and clock (IRQ8) interrupts.
//
// The pointing-device state lives in the extended BIOS data area at 9FC0:0000, where programs
// read and write it too: the flag bytes at 26h (bit 7 command in progress, bits 0-2 the byte
// index within a package) and 27h (bit 7 handler installed, bit 6 initialised, bits 0-2 the
// package size minus one), and the package being collected from 28h.
class Bios {
 public:
  static constexpr uint16_t kEbdaSegment = 0x9FC0;

  explicit Bios(Machine& machine);

  void int15(Regs& r);
  void int1a(Regs& r);
  void keyboard_irq();
  void aux_irq();
  void alarm_irq();

  bool holds(uint32_t at) const;
  uint8_t read(uint32_t at) const;
  void write(uint32_t at, uint8_t value);

 private:
  uint8_t pointing(Regs& r);
  // Sends a byte to the device and takes its acknowledge and `reply`; the BIOS status.
  uint8_t device(uint8_t byte, std::span<uint8_t> reply = {});
  uint8_t device_exchange(uint8_t byte, std::span<uint8_t> reply);
  uint8_t reset_device(Regs& r);
  bool wait_input_empty();
  std::optional<uint8_t> wait_aux_byte();
  uint8_t& flags_1() { return ebda_[0x26]; }
  uint8_t& flags_2() { return ebda_[0x27]; }

  Machine& machine_;
  std::array<uint8_t, 1024> ebda_{};
  FarPtr handler_;
};

}  // namespace pc
