/*
 * Lets code written against the abstract Hardware run on an emulated PC, by binding it to one
 * machine for the adapter's whole life.
 */
#pragma once
#include "mtest/ps2/hardware.h"

namespace pc {
class Machine;
}

namespace mtest {

// The device link's hardware on the emulated PC.
class MachineHardware : public Hardware {
 public:
  explicit MachineHardware(pc::Machine& machine) : machine_(machine) {}

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void set_interrupts(bool enabled) override;
  bool interrupts_enabled() override;
  uint8_t read_byte(uint16_t seg, uint16_t off) override;
  void write_byte(uint16_t seg, uint16_t off, uint8_t value) override;
  void spin(uint32_t passes) override;

 private:
  // Held by reference and not owned, so the machine must outlive this object.
  pc::Machine& machine_;
};

}  // namespace mtest
