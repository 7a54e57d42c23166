// mtest's device link and services over the emulated PC, with the controller and the device
// made to misbehave where the edge cases need it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "mtest/ps2/aux_link.h"
#include "mtest/ps2/machine_hardware.h"
#include "mtest/ps2/ps2_service.h"
#include "rig.h"

namespace ps2_test {
namespace {

using Bytes = std::vector<uint8_t>;
using pc::kMillisecond;
constexpr uint64_t kStatusReadLimit = 15 * 65536;

// The link's hardware on the emulated PC, noting what passes: status reads, controller
// commands, and the bytes that go to the device (the data byte after D4h).
class Recorder : public mtest::Hardware {
 public:
  explicit Recorder(pc::Machine& m) : real_(m) {}

  uint8_t in(uint16_t port) override {
    if (port == 0x64) ++status_reads;
    return real_.in(port);
  }
  void out(uint16_t port, uint8_t value) override {
    if (port == 0x64) {
      commands.push_back(value);
      to_aux_ = value == 0xD4;
    } else if (port == 0x60) {
      if (to_aux_) to_device.push_back(value);
      to_aux_ = false;
    }
    real_.out(port, value);
  }
  void set_interrupts(bool enabled) override { real_.set_interrupts(enabled); }
  bool interrupts_enabled() override { return real_.interrupts_enabled(); }
  uint8_t read_byte(uint16_t seg, uint16_t off) override { return real_.read_byte(seg, off); }
  void write_byte(uint16_t seg, uint16_t off, uint8_t v) override { real_.write_byte(seg, off, v); }
  void spin(uint32_t passes) override { real_.spin(passes); }

  uint64_t status_reads = 0;
  Bytes commands, to_device;

 private:
  mtest::MachineHardware real_;
  bool to_aux_ = false;
};

struct Slots {
  uint8_t status, code, r1, r2, r3;
};

// A PC whose driver has installed itself through the BIOS: the device initialised, its
// handler marked (aux_flags_2 = C2h), the command byte 47h.
class Link : public ::testing::Test {
 protected:
  Slots call(uint8_t service, uint8_t parameter) {
    uint8_t s = service, p = parameter, a = 0xEE, b = 0xEE, c = 0xEE;
    services.ps2_service(s, p, a, b, c);
    return {s, p, a, b, c};
  }
  uint8_t command_byte() { return m.kbc().command_byte(); }
  void forget() {
    hw.status_reads = 0;
    hw.commands.clear();
    hw.to_device.clear();
  }
  void set_flags_2(uint8_t v) { link.set_aux_flags_2(v); }

  Rig rig;
  pc::Machine& m = rig.machine;
  Recorder hw{m};
  mtest::AuxLink link{hw};
  mtest::Ps2Services services{link};
};

TEST_F(Link, ServicesSendTheirCommandsOrRefuse) {
  struct Row {
    uint8_t service, parameter;
    uint8_t status, slot_2;
    Bytes sent;
  };
  const Row rows[] = {
      {16, 0, 0xFF, 1, {}},
      {200, 0, 0xFF, 1, {}},
      {255, 0, 0xFF, 1, {}},
      {7, 0, 0, 0, {0xEA}},
      {13, 0, 0, 0, {0xEA}},
      {15, 0, 0, 0, {0xEA}},
      {0, 2, 0xFF, 1, {}},
      {0, 0, 0, 0, {0xF5}},
      {0, 1, 0, 1, {0xF4}},
      {2, 6, 0, 6, {0xF3, 200}},
      {2, 0, 0, 0, {0xF3, 10}},
      {2, 7, 0xFF, 2, {}},
      {3, 3, 0, 3, {0xE8, 3}},
      {3, 4, 0xFF, 2, {}},
      {5, 0, 0xFF, 2, {}},
      {5, 9, 0xFF, 2, {}},
      {6, 1, 0, 1, {0xE6}},
      {6, 2, 0, 2, {0xE7}},
      {6, 3, 0xFF, 1, {}},
      {9, 0, 0, 0, {0xF6}},
      {10, 0, 0, 0, {0xF0}},
      {11, 0xFF, 0, 0xFF, {0xEE}},
      {11, 0, 0, 0, {0xEE, 0x00, 0xEC}},
      {12, 0, 0, 0, {0xEC}},
      {4, 9, 0, 0, {0xF2}},  // slot 2 takes the device ID
  };
  for (const Row& row : rows) {
    uint8_t flags_2 = rig.flags_2();
    forget();
    Slots got = call(row.service, row.parameter);
    EXPECT_EQ(got.status, row.status) << int(row.service) << "/" << int(row.parameter);
    EXPECT_EQ(got.code, row.slot_2) << int(row.service) << "/" << int(row.parameter);
    EXPECT_EQ(hw.to_device, row.sent) << int(row.service) << "/" << int(row.parameter);
    if (got.status == mtest::SERVICE_FAILED) {
      EXPECT_EQ(rig.flags_2(), flags_2);
      EXPECT_EQ(got.r1, 0xEE);  // results are written only on success
    }
    call(1, 0);  // a reset between rows
  }
}

TEST_F(Link, PolledServicesReturnTheReplyBytes) {
  call(2, 2);  // 40 a second
  Slots status = call(6, 0);
  EXPECT_EQ(status.status, mtest::SERVICE_OK);
  EXPECT_EQ((Bytes{status.r1, status.r2, status.r3}), (Bytes{0x20, 2, 40}));
  Slots resend = call(8, 0);
  EXPECT_EQ((Bytes{resend.r1, resend.r2, resend.r3}), (Bytes{0x20, 2, 40}));
  Slots reset = call(1, 0);
  EXPECT_EQ((Bytes{reset.status, reset.r1, reset.r2}), (Bytes{0, 0xAA, 0x00}));
  Slots read = call(14, 0);
  EXPECT_EQ((Bytes{read.status, read.r1, read.r2, read.r3}), (Bytes{0, 0x08, 0, 0}));
  EXPECT_EQ(command_byte(), mtest::NORMAL_COMMAND_BYTE);
}

TEST_F(Link, EnableRefusedWithoutAHandler) {
  set_flags_2(rig.flags_2() & 0x7F);
  forget();
  Slots got = call(0, 1);
  EXPECT_EQ(got.status, mtest::SERVICE_FAILED);
  EXPECT_EQ(got.code, mtest::ERR_NO_HANDLER);
  EXPECT_TRUE(hw.commands.empty());
}

TEST_F(Link, MarkedSendsLeaveTheAcknowledgeToTheSystem) {
  call(2, 5);
  EXPECT_EQ(rig.flags_1() & 0x80, 0);  // the BIOS's interrupt took each acknowledge
  EXPECT_EQ(m.in(0x64) & 0x01, 0);
  // Before initialisation nothing takes it: the mark and the byte stay.
  set_flags_2(0x80);
  link.kbc_write_command_byte(mtest::POLLED_COMMAND_BYTE);
  call(0, 0);
  EXPECT_EQ(rig.flags_1() & 0x80, 0x80);
  EXPECT_EQ(m.in(0x64) & 0x21, 0x21);
}

TEST_F(Link, ServiceRestoresTheCallersInterruptFlag) {
  for (bool enabled : {false, true}) {
    m.set_interrupts(enabled);
    call(6, 0);
    EXPECT_EQ(m.interrupts_enabled(), enabled);
    call(16, 0);
    EXPECT_EQ(m.interrupts_enabled(), enabled);
  }
}

// A key struck during the settling delay before a data byte: the pair is written again from
// its controller command, the byte reaches the controller once, and the key the BIOS.
TEST_F(Link, KeyDuringSendStartsTheSendAgain) {
  struct Row {
    uint8_t command;
    std::function<int()> send;
    Bytes to_device;
  };
  const Row rows[] = {
      {0xD4, [&] { return link.aux_send(0xE6); }, {0xE6}},
      {0x60, [&] { return link.kbc_write_command_byte(mtest::POLLED_COMMAND_BYTE); }, {}},
  };
  for (const Row& row : rows) {
    rig.host.wait(m.now() + 10 * kMillisecond - rig.host.script_time()).key('k', 37);
    forget();
    EXPECT_EQ(row.send(), mtest::LINK_OK);
    EXPECT_EQ(std::count(hw.commands.begin(), hw.commands.end(), row.command), 2);
    EXPECT_EQ(hw.to_device, row.to_device);
    EXPECT_EQ(m.keyboard().pop(), (pc::KeyEvent{'k', 37}));
    EXPECT_TRUE(m.interrupts_enabled());
  }
  EXPECT_EQ(command_byte(), mtest::POLLED_COMMAND_BYTE);
}

TEST_F(Link, StrayDeviceByteIsDroppedAndThePackageIndexCleared) {
  link.kbc_write_command_byte(mtest::POLLED_COMMAND_BYTE);  // nothing takes aux bytes now
  link.set_aux_flags_1(0x85);
  m.kbc().stray_aux_byte(0x33);
  forget();
  EXPECT_EQ(link.aux_send(0xE6), mtest::LINK_OK);
  EXPECT_EQ(rig.flags_1(), 0x80);
  EXPECT_EQ(hw.to_device, Bytes{0xE6});
  EXPECT_EQ(link.aux_read(), 0xFA);  // the device's answer, not the stray byte
}

TEST_F(Link, NoDeviceTimesOutAfterTheStatusReads) {
  m.kbc().attach(nullptr);
  EXPECT_EQ(link.aux_send(0xF4), mtest::LINK_OK);  // the controller took it; nobody answers
  forget();
  pc::Micros start = m.now();
  EXPECT_EQ(link.aux_read(), std::nullopt);
  EXPECT_EQ(hw.status_reads, kStatusReadLimit);
  EXPECT_GE(m.now() - start, pc::Micros(kStatusReadLimit) - pc::Micros(1000));  // a second
  // A reset times out on its acknowledge and leaves the polled command byte, whether the
  // device was marked initialised or not.
  for (uint8_t flags_2 : {uint8_t(0x82), uint8_t(0xC2)}) {
    set_flags_2(flags_2);
    link.set_aux_flags_1(0x80);
    Slots got = call(1, 0);
    EXPECT_EQ(got.status, mtest::SERVICE_FAILED);
    EXPECT_EQ(got.code, mtest::ERR_INTERFACE);
    EXPECT_EQ(command_byte(), mtest::POLLED_COMMAND_BYTE);
    EXPECT_EQ(rig.flags_1(), 0);
  }
}

TEST_F(Link, PolledExchangeRestoresOnlyAnInitialisedDevice) {
  set_flags_2(0x82);
  EXPECT_EQ(call(4, 0).status, mtest::SERVICE_OK);
  EXPECT_EQ(command_byte(), mtest::POLLED_COMMAND_BYTE);
  set_flags_2(0xC2);
  EXPECT_EQ(call(4, 0).status, mtest::SERVICE_OK);
  EXPECT_EQ(command_byte(), mtest::NORMAL_COMMAND_BYTE);
}

TEST_F(Link, ControllerThatNeverTakesAByte) {
  m.kbc().set_input_stuck(true);
  link.set_aux_flags_1(0xFF);
  forget();
  EXPECT_EQ(link.aux_send(0xF4), mtest::ERR_INTERFACE);
  EXPECT_EQ(hw.status_reads, kStatusReadLimit);
  EXPECT_EQ(rig.flags_1(), 0x07);
  EXPECT_TRUE(hw.commands.empty());
  EXPECT_TRUE(m.interrupts_enabled());
  EXPECT_EQ(call(6, 0).code, mtest::ERR_INTERFACE);
}

TEST_F(Link, EchoIsACompleteWrapCycle) {
  for (uint8_t value : {uint8_t(0x00), uint8_t(0x55), uint8_t(235)}) {
    link.set_aux_flags_1(0x83);
    forget();
    Slots got = call(11, value);
    EXPECT_EQ(got.status, mtest::SERVICE_OK);
    EXPECT_EQ(got.r1, value);
    EXPECT_EQ(hw.to_device, (Bytes{0xEE, value, 0xEC}));
    EXPECT_EQ(rig.flags_1(), 0);
    // Out of wrap mode again: the device acknowledges a command instead of echoing it.
    EXPECT_EQ(call(4, 0).status, mtest::SERVICE_OK);
  }
}

TEST_F(Link, EchoFailureStillClearsTheFlags) {
  m.kbc().attach(nullptr);
  link.set_aux_flags_1(0x83);
  Slots got = call(11, 0x42);
  EXPECT_EQ(got.code, mtest::ERR_INTERFACE);
  EXPECT_EQ(got.r1, 0xEE);
  EXPECT_EQ(rig.flags_1(), 0);
}

TEST_F(Link, ResetAnsweredWithResend) {
  m.ps2_mouse()->set_refuses(true);
  struct Row {
    uint8_t flags_2, command_byte;
  };
  for (Row row : {Row{0x82, mtest::POLLED_COMMAND_BYTE}, Row{0xC2, mtest::NORMAL_COMMAND_BYTE}}) {
    set_flags_2(row.flags_2);
    link.set_aux_flags_1(0x80);
    Slots got = call(1, 0);
    EXPECT_EQ(got.status, mtest::SERVICE_FAILED);
    EXPECT_EQ(got.code, mtest::ERR_NO_ACK);
    EXPECT_EQ(command_byte(), row.command_byte);
    EXPECT_EQ(rig.flags_1(), 0);
  }
}

TEST_F(Link, InitialiseStoresTheSizeAndUnmasksIrq12) {
  m.out(0xA1, 0xFF);
  set_flags_2(0x80);
  EXPECT_EQ(call(5, 3).status, mtest::SERVICE_OK);
  EXPECT_EQ(rig.flags_2(), 0xC2);
  EXPECT_EQ(m.in(0xA1), 0xEF);
  EXPECT_EQ(command_byte(), mtest::NORMAL_COMMAND_BYTE);
  EXPECT_EQ(call(5, 8).status, mtest::SERVICE_OK);
  EXPECT_EQ(rig.flags_2() & 7, 7);
}

TEST_F(Link, InitialiseGivesUpAfterThreeResets) {
  struct Row {
    bool no_device;
    uint8_t code;
  };
  for (Row row : {Row{true, mtest::ERR_INTERFACE}, Row{false, mtest::ERR_NO_ACK}}) {
    Rig fresh;
    Recorder rec(fresh.machine);
    mtest::AuxLink l(rec);
    mtest::Ps2Services s(l);
    if (row.no_device) {
      fresh.machine.kbc().attach(nullptr);
    } else {
      fresh.machine.ps2_mouse()->set_refuses(true);
    }
    l.set_aux_flags_2(0x80 | 0x30 | 0x02);  // handler mark and two bits the service keeps
    uint8_t service = 5, size = 4, a = 0, b = 0, c = 0;
    s.ps2_service(service, size, a, b, c);
    EXPECT_EQ(service, mtest::SERVICE_FAILED);
    EXPECT_EQ(size, row.code);
    EXPECT_EQ(rec.to_device, (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(fresh.flags_2(), 0xB0);
  }
}

}  // namespace
}  // namespace ps2_test
