#pragma once
#include <cstdint>
#include <optional>

#include "mtest/ps2/hardware.h"

namespace mtest {

// Controller command bytes: polled (keyboard interrupt, system flag, auxiliary device off,
// translation) and normal (both interrupts, both devices on).
constexpr uint8_t POLLED_COMMAND_BYTE = 0x65;
constexpr uint8_t NORMAL_COMMAND_BYTE = 0x47;

// Error codes of the device link and its services.
constexpr int ERR_INVALID_FUNCTION = 1;
constexpr int ERR_INVALID_INPUT = 2;
constexpr int ERR_INTERFACE = 3;
constexpr int ERR_NO_ACK = 4;
constexpr int ERR_NO_HANDLER = 5;

constexpr int LINK_OK = 0;
// kbc_write_data found a keyboard byte waiting and wrote nothing.
constexpr int LINK_RETRY = -1;

// The two pointing-device bytes the system BIOS keeps at 9FC0:0026 and 9FC0:0027.
constexpr uint16_t AUX_FLAGS_SEGMENT = 0x9FC0;
constexpr uint16_t AUX_FLAGS_1 = 0x0026;
constexpr uint16_t AUX_FLAGS_2 = 0x0027;

// mtest's own access to the auxiliary device of the keyboard controller, by polling. It keeps
// no state: what lasts is in the controller, the device and the two BIOS bytes.
class AuxLink {
 public:
  explicit AuxLink(Hardware& hardware) : hw_(hardware) {}

  // On success interrupts are left off for the data byte that must follow.
  int kbc_write_command(uint8_t command);
  // Interrupts are on again on return.
  int kbc_write_data(uint8_t byte);
  int kbc_write_command_byte(uint8_t value);
  int aux_send(uint8_t byte);
  std::optional<uint8_t> aux_read();
  int aux_restore_command_byte();
  void aux_unmask_irq12();

  uint8_t aux_flags_1() { return hw_.read_byte(AUX_FLAGS_SEGMENT, AUX_FLAGS_1); }
  uint8_t aux_flags_2() { return hw_.read_byte(AUX_FLAGS_SEGMENT, AUX_FLAGS_2); }
  void set_aux_flags_1(uint8_t v) { hw_.write_byte(AUX_FLAGS_SEGMENT, AUX_FLAGS_1, v); }
  void set_aux_flags_2(uint8_t v) { hw_.write_byte(AUX_FLAGS_SEGMENT, AUX_FLAGS_2, v); }
  Hardware& hardware() { return hw_; }

 private:
  Hardware& hw_;
};

}  // namespace mtest
