/*
 * Passes port accesses, the interrupt flag, memory bytes and waits straight on to the emulated PC
 * and adds no state of its own, so the machine alone decides each result, including what a spin
 * costs.
 */
#include "mtest/ps2/machine_hardware.h"

#include "pc/machine.h"

namespace mtest {

uint8_t MachineHardware::in(uint16_t port) {
  return machine_.in(port);
}

void MachineHardware::out(uint16_t port, uint8_t value) {
  machine_.out(port, value);
}

void MachineHardware::set_interrupts(bool enabled) {
  machine_.set_interrupts(enabled);
}

bool MachineHardware::interrupts_enabled() {
  return machine_.interrupts_enabled();
}

uint8_t MachineHardware::read_byte(uint16_t seg, uint16_t off) {
  return machine_.peek(seg, off);
}

void MachineHardware::write_byte(uint16_t seg, uint16_t off, uint8_t value) {
  machine_.poke(seg, off, value);
}

void MachineHardware::spin(uint32_t passes) {
  machine_.cpu_loops(passes);
}

}  // namespace mtest
