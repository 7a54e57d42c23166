#include "mtest/ps2/aux_link.h"

namespace mtest {

namespace {
constexpr uint16_t kDataPort = 0x60;
constexpr uint16_t kStatusPort = 0x64;
constexpr uint16_t kSlaveMaskPort = 0xA1;
constexpr uint8_t kOutputFull = 0x01;
constexpr uint8_t kInputFull = 0x02;
constexpr uint8_t kFromAux = 0x20;
constexpr uint8_t kIrq12Mask = 0x10;

// 15 outer passes of 65536 status reads.
constexpr uint32_t kStatusReads = 15 * 65536;
// Time for the controller to take a command before its data byte comes.
constexpr uint32_t kSettlePasses = 0xFF00;
}  // namespace

int AuxLink::kbc_write_command(uint8_t command) {
  for (uint32_t i = 0; i < kStatusReads; ++i) {
    hw_.set_interrupts(false);
    if (!(hw_.in(kStatusPort)&kInputFull)) {
      hw_.out(kStatusPort, command);
      return LINK_OK;
    }
    hw_.set_interrupts(true);
  }
  return ERR_INTERFACE;
}

int AuxLink::kbc_write_data(uint8_t byte) {
  hw_.spin(kSettlePasses);
  uint8_t status = uint8_t(hw_.in(kStatusPort) & (kOutputFull | kFromAux));
  if (status == kOutputFull) {
    hw_.set_interrupts(true);  // the system's keyboard interrupt takes the key
    return LINK_RETRY;
  }
  if (status == (kOutputFull | kFromAux)) {
    hw_.in(kDataPort);  // a stray device byte: the BIOS's package starts afresh
    set_aux_flags_1(uint8_t(aux_flags_1() & 0xF8));
  }
  hw_.out(kDataPort, byte);
  hw_.set_interrupts(true);
  return LINK_OK;
}

int AuxLink::kbc_write_command_byte(uint8_t value) {
  for (;;) {
    if (kbc_write_command(0x60) != LINK_OK) return ERR_INTERFACE;
    if (kbc_write_data(value) == LINK_OK) return LINK_OK;
  }
}

int AuxLink::aux_send(uint8_t byte) {
  for (;;) {
    if (kbc_write_command(0xD4) != LINK_OK) {
      set_aux_flags_1(uint8_t(aux_flags_1() & 0x07));
      return ERR_INTERFACE;
    }
    if (kbc_write_data(byte) == LINK_OK) return LINK_OK;
  }
}

std::optional<uint8_t> AuxLink::aux_read() {
  for (uint32_t i = 0; i < kStatusReads; ++i) {
    if ((hw_.in(kStatusPort) & (kOutputFull | kFromAux)) == (kOutputFull | kFromAux))
      return hw_.in(kDataPort);
  }
  return std::nullopt;
}

int AuxLink::aux_restore_command_byte() {
  if (!(aux_flags_2() & 0x40)) return LINK_OK;
  return kbc_write_command_byte(NORMAL_COMMAND_BYTE);
}

void AuxLink::aux_unmask_irq12() {
  uint8_t mask = uint8_t(hw_.in(kSlaveMaskPort) & ~kIrq12Mask);
  hw_.out(kSlaveMaskPort, mask);
}

}  // namespace mtest
