/*
 * Turns a numbered service into command bytes for the PS/2 mouse and puts the outcome in the
 * caller's slots. A request takes one of three paths: sent with no reply read, sent with a mark so
 * that the interrupt side takes each acknowledge, or polled, where the controller's command byte
 * is switched, the replies are read directly and the command byte is put back. The link's two flag
 * bytes carry state between calls.
 */
#include "mtest/ps2/ps2_service.h"

#include <array>

namespace mtest {

namespace {
constexpr uint8_t kAck = 0xFA;
constexpr uint8_t kRates[] = {10, 20, 40, 60, 80, 100, 200};
}  // namespace

// Results are collected in a copy, so a failure leaves the caller's three result slots as they
// were: service 2 with parameter 7 comes back as SERVICE_FAILED and ERR_INVALID_INPUT. The
// interrupt flag the caller had is put back either way.
void Ps2Services::ps2_service(uint8_t& service, uint8_t& parameter, uint8_t& result_1,
                              uint8_t& result_2, uint8_t& result_3) {
  Hardware& hw = link_.hardware();
  bool interrupts = hw.interrupts_enabled();
  std::array<uint8_t, 3> results{result_1, result_2, result_3};
  uint8_t value = parameter;
  int error = dispatch(service, value, results);
  if (error != LINK_OK) {
    parameter = uint8_t(error);
    service = SERVICE_FAILED;
  } else {
    service = SERVICE_OK;
    parameter = value;
    result_1 = results[0];
    result_2 = results[1];
    result_3 = results[2];
  }
  hw.set_interrupts(interrupts);
}

int Ps2Services::dispatch(uint8_t service, uint8_t& parameter, std::span<uint8_t, 3> results) {
  switch (service) {
    case 0:
      if (parameter >= 2) return ERR_INVALID_FUNCTION;
      // Reporting can't be enabled until bit 7 says a handler is there.
      if (parameter == 1 && !(link_.aux_flags_2() & 0x80)) return ERR_NO_HANDLER;
      return send_marked({uint8_t(parameter == 1 ? 0xF4 : 0xF5)});
    case 1:
      return reset(results);
    case 2:
      if (parameter >= 7) return ERR_INVALID_INPUT;
      return send_marked({0xF3, kRates[parameter]});
    case 3:
      if (parameter >= 4) return ERR_INVALID_INPUT;
      return send_marked({0xE8, parameter});
    case 4: {
      std::array<uint8_t, 1> id{};
      int error = polled(0xF2, id);
      if (error == LINK_OK) parameter = id[0];
      return error;
    }
    case 5:
      return initialise(parameter);
    case 6:
      if (parameter == 0) return polled(0xE9, results);
      if (parameter == 1) return send_marked({0xE6});
      if (parameter == 2) return send_marked({0xE7});
      return ERR_INVALID_FUNCTION;
    case 8:
      // A resend repeats the device's last bytes with no acknowledge first, so the first byte read
      // is already a result.
      return polled(0xFE, results, false);
    case 9:
      return send({0xF6});
    case 10:
      return send({0xF0});
    case 11:
      // 0xFF is taken as the request to enter wrap mode and stay there, so that value can't be
      // echoed.
      return parameter == 0xFF ? send({0xEE}) : echo(parameter, results[0]);
    case 12:
      return send({0xEC});
    case 14:
      return polled(0xEB, results);
    default:
      if (service >= 16) return ERR_INVALID_FUNCTION;
      return send({0xEA});  // 7, 13 and 15
  }
}

int Ps2Services::send(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes)
    if (int error = link_.aux_send(b)) return error;
  return LINK_OK;
}

// The system's pointing-device interrupt takes the acknowledge and clears the mark.
int Ps2Services::send_marked(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) {
    // Set again for each byte, because each gets its own acknowledge: a rate change needs the mark
    // twice.
    link_.set_aux_flags_1(uint8_t(link_.aux_flags_1() | 0x80));
    if (int error = link_.aux_send(b)) return error;
  }
  return LINK_OK;
}

// The length of results sets how many bytes are read after the acknowledge: 1 for the device ID, 3
// for the status.
int Ps2Services::polled(uint8_t command, std::span<uint8_t> results, bool acknowledged) {
  if (int error = link_.kbc_write_command_byte(POLLED_COMMAND_BYTE)) return error;
  if (int error = link_.aux_send(command)) return error;
  if (acknowledged) {
    auto ack = link_.aux_read();
    if (!ack) return ERR_INTERFACE;
    if (*ack != kAck)
      return link_.aux_restore_command_byte() == LINK_OK ? ERR_NO_ACK : ERR_INTERFACE;
  }
  for (uint8_t& b : results) {
    auto byte = link_.aux_read();
    if (!byte) return ERR_INTERFACE;
    b = *byte;
  }
  // A failed restore fails the whole request, even with all replies read.
  return link_.aux_restore_command_byte();
}

int Ps2Services::reset(std::span<uint8_t> results) {
  int error = polled(0xFF, results.first(2));
  link_.set_aux_flags_1(0);
  return error;
}

int Ps2Services::initialise(uint8_t package_size) {
  if (package_size == 0 || package_size > 8) return ERR_INVALID_INPUT;
  // Bits 0 to 2 hold the size less one, so 8 bytes are stored as 7.
  link_.set_aux_flags_2(uint8_t((link_.aux_flags_2() & ~0x07) | (package_size - 1)));
  int error = LINK_OK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    link_.set_aux_flags_2(uint8_t(link_.aux_flags_2() | 0x40));
    std::array<uint8_t, 2> ignored{};
    error = reset(ignored);
    if (error == LINK_OK) {
      link_.aux_unmask_irq12();
      return LINK_OK;
    }
  }
  // After three failed tries this clears bit 6 and the size but keeps the handler bit.
  link_.set_aux_flags_2(uint8_t(link_.aux_flags_2() & 0xB8));
  return error;
}

// Enter wrap mode, send the value, read it back, leave wrap mode. No reply is compared: the
// acknowledge of EE, if it is waiting, goes when the value is written.
int Ps2Services::echo(uint8_t value, uint8_t& result) {
  // A lambda, so that each early exit still reaches the clearing of the flags below.
  int error = [&] {
    if (int e = link_.kbc_write_command_byte(POLLED_COMMAND_BYTE)) return e;
    if (int e = link_.aux_send(0xEE)) return e;
    if (int e = link_.aux_send(value)) return e;
    auto byte = link_.aux_read();
    if (!byte) return ERR_INTERFACE;
    result = *byte;
    if (int e = link_.aux_send(0xEC)) return e;
    return link_.aux_restore_command_byte();
  }();
  link_.set_aux_flags_1(0);
  return error;
}

}  // namespace mtest
