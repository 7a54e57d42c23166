#pragma once
#include <cstdint>

namespace mtest {

// Everything the device link needs of the PC: I/O ports, the processor's interrupt flag,
// bytes of memory, and the empty counting loop the link waits with.
class Hardware {
 public:
  virtual ~Hardware() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
  virtual void set_interrupts(bool enabled) = 0;
  virtual bool interrupts_enabled() = 0;
  virtual uint8_t read_byte(uint16_t seg, uint16_t off) = 0;
  virtual void write_byte(uint16_t seg, uint16_t off, uint8_t value) = 0;
  // `passes` turns of an empty loop.
  virtual void spin(uint32_t passes) = 0;
};

}  // namespace mtest
