#include "pc/bios.h"

#include "pc/machine.h"

namespace pc {

namespace {
constexpr uint32_t kEbdaStart = uint32_t(Bios::kEbdaSegment) << 4;
constexpr uint8_t kAuxByte = 0x21;  // status: output buffer full, from the device
constexpr uint8_t kNormalCommandByte = 0x47;
constexpr uint8_t kIrq12Mask = 0x10;

// BIOS status codes in AH.
constexpr uint8_t kOk = 0, kInvalidFunction = 1, kInvalidInput = 2, kInterfaceError = 3,
                  kResend = 4, kNoHandler = 5;

// How long the BIOS waits for the controller or the device, in steps of a millisecond.
constexpr int kWaitSteps = 25;
constexpr uint64_t kWaitStep = 1000;

std::optional<int> from_bcd(uint8_t v, int limit) {
  int hi = v >> 4, lo = v & 0x0F;
  if (hi > 9 || lo > 9 || hi * 10 + lo > limit) return std::nullopt;
  return hi * 10 + lo;
}
}  // namespace

Bios::Bios(Machine& machine) : machine_(machine) {}

bool Bios::holds(uint32_t at) const {
  return at >= kEbdaStart && at < kEbdaStart + ebda_.size();
}

uint8_t Bios::read(uint32_t at) const {
  return ebda_[at - kEbdaStart];
}

void Bios::write(uint32_t at, uint8_t value) {
  ebda_[at - kEbdaStart] = value;
}

void Bios::int15(Regs& r) {
  uint8_t status = r.ah() == 0xC2 ? pointing(r) : 0x86;  // 86h: no such function
  r.set_ah(status);
  r.carry = status != kOk;
}

uint8_t Bios::pointing(Regs& r) {
  switch (r.al()) {
    case 0:
      if (r.bh() == 0) return device(AUX_DISABLE_DEV);
      if (r.bh() != 1) return kInvalidFunction;
      if (!(flags_2() & 0x80)) return kNoHandler;
      return device(AUX_ENABLE_DEV);
    case 1:
      return reset_device(r);
    case 2: {
      if (r.bh() > 6) return kInvalidInput;
      uint8_t status = device(AUX_SET_SAMPLE);
      return status != kOk ? status : device(kBiosSampleRates[r.bh()]);
    }
    case 3: {
      if (r.bh() > 3) return kInvalidInput;
      uint8_t status = device(AUX_SET_RES);
      return status != kOk ? status : device(r.bh());
    }
    case 4: {
      std::array<uint8_t, 1> id{};
      uint8_t status = device(AUX_GET_TYPE, id);
      if (status == kOk) r.set_bh(id[0]);
      return status;
    }
    case 5: {
      if (r.bh() < 1 || r.bh() > 8) return kInvalidInput;
      flags_2() = uint8_t((flags_2() & ~7) | (r.bh() - 1));
      uint8_t status = reset_device(r);
      if (status != kOk) return status;
      flags_2() |= 0x40;
      machine_.kbc().set_command_byte(kNormalCommandByte);
      machine_.out(0xA1, machine_.in(0xA1) & ~kIrq12Mask);
      return kOk;
    }
    case 6: {
      if (r.bh() == 1) return device(AUX_SET_SCALE11);
      if (r.bh() == 2) return device(AUX_SET_SCALE21);
      if (r.bh() != 0) return kInvalidFunction;
      std::array<uint8_t, 3> s{};
      uint8_t status = device(AUX_GET_SCALE, s);
      if (status == kOk) {
        r.set_bl(s[0]);
        r.set_cl(s[1]);
        r.set_dl(s[2]);
      }
      return status;
    }
    case 7:
      handler_ = {r.es, r.bx};
      flags_2() = uint8_t(handler_.null() ? flags_2() & ~0x80 : flags_2() | 0x80);
      return kOk;
    default:
      return kInvalidFunction;
  }
}

uint8_t Bios::reset_device(Regs& r) {
  std::array<uint8_t, 2> reply{};
  uint8_t status = device(AUX_RESET, reply);
  flags_1() = 0;  // no command in progress after a reset either
  if (status == kOk) {
    r.set_bl(reply[0]);
    r.set_bh(reply[1]);
  }
  return status;
}

uint8_t Bios::device(uint8_t byte, std::span<uint8_t> reply) {
  // The device's answer must stay in the buffer for us, not go to the interrupt handler.
  Kbc& kbc = machine_.kbc();
  uint8_t saved = kbc.command_byte();
  kbc.set_command_byte(saved & ~0x02);
  uint8_t status = device_exchange(byte, reply);
  flags_1() &= uint8_t(~7);  // the next byte starts a package
  kbc.set_command_byte(saved);
  return status;
}

uint8_t Bios::device_exchange(uint8_t byte, std::span<uint8_t> reply) {
  Kbc& kbc = machine_.kbc();
  if (!wait_input_empty()) return kInterfaceError;
  while ((kbc.read_status() & kAuxByte) == kAuxByte) kbc.read_data();  // a stale report
  kbc.write_command(0xD4);
  kbc.write_data(byte);
  auto ack = wait_aux_byte();
  if (!ack) return kInterfaceError;
  if (*ack == AUX_REPLY_RESEND) return kResend;
  if (*ack != AUX_ACK) return kInterfaceError;
  for (uint8_t& b : reply) {
    auto v = wait_aux_byte();
    if (!v) return kInterfaceError;
    b = *v;
  }
  return kOk;
}

bool Bios::wait_input_empty() {
  for (int i = 0; i < kWaitSteps; ++i) {
    if (!(machine_.kbc().read_status() & 0x02)) return true;
    machine_.cpu_loops(kWaitStep);
  }
  return false;
}

std::optional<uint8_t> Bios::wait_aux_byte() {
  for (int i = 0; i < kWaitSteps; ++i) {
    if ((machine_.kbc().read_status() & kAuxByte) == kAuxByte) return machine_.kbc().read_data();
    machine_.cpu_loops(kWaitStep);
  }
  return std::nullopt;
}

void Bios::keyboard_irq() {
  machine_.kbc().read_data();
  auto key = machine_.kbc().last_key();
  if (key && !machine_.keyboard().push(*key)) machine_.bell();
}

void Bios::aux_irq() {
  uint8_t byte = machine_.kbc().read_data();
  if (flags_1() & 0x80) {
    flags_1() &= 0x7F;  // the acknowledge of a command sent without waiting for it
    return;
  }
  uint8_t index = flags_1() & 7;
  uint8_t size = uint8_t((flags_2() & 7) + 1);
  ebda_[0x28 + index] = byte;
  if (++index < size) {
    flags_1() = uint8_t((flags_1() & ~7) | index);
    return;
  }
  flags_1() &= uint8_t(~7);
  if (!(flags_2() & 0x80)) return;
  // The handler gets the package's first three bytes: status, X and Y.
  Regs r;
  r.ax = ebda_[0x28];
  r.bx = size > 1 ? ebda_[0x29] : 0;
  r.cx = size > 2 ? ebda_[0x2A] : 0;
  machine_.far_call(handler_, r);
}

void Bios::int1a(Regs& r) {
  if (r.ah() == 0x07) {
    machine_.rtc().reset_alarm();
    r.carry = false;
    return;
  }
  if (r.ah() != 0x06) return;
  auto h = from_bcd(r.ch(), 23), m = from_bcd(r.cl(), 59), s = from_bcd(r.dh(), 59);
  r.carry = true;
  if (!h || !m || !s) return;
  Micros alarm = ((Micros(*h) * 60 + *m) * 60 + *s) * kSecond;
  r.carry = !machine_.rtc().set_alarm(alarm, machine_.now(), machine_.dos().time_of_day());
}

void Bios::alarm_irq() {
  Regs r;
  machine_.far_call(machine_.dos().vector(0x4A), r);
}

}  // namespace pc
