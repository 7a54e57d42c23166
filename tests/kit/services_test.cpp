#include "kit/services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"

namespace {

using ServicesFixture = KitFixture;

TEST_F(ServicesFixture, MouseCallPassesRegistersBothWays) {
  start();
  uint16_t m1 = 0, m2 = 0, m3 = 0, m4 = 0;
  services->mouse_call(&m1, &m2, &m3, &m4);
  EXPECT_EQ(m1, 0xFFFF);
  m1 = 1;
  m2 = 0x1111;
  m3 = 0x2222;
  m4 = 0x3333;
  services->mouse_call(&m1, &m2, &m3, &m4);
  EXPECT_EQ(m1, 1);
  EXPECT_EQ(m2, 0x1111) << "registers the driver leaves come back as they went";
  EXPECT_EQ(m3, 0x2222);
  EXPECT_EQ(m4, 0x3333);

  int16_t bounds[4] = {128, 64, 200, 100};
  m1 = 16;
  m2 = 7;
  m3 = 8;
  services->mouse_call(&m1, &m2, &m3, reinterpret_cast<uint16_t*>(bounds));
  EXPECT_EQ(m1, 16);
  EXPECT_EQ(m2, 7);
  EXPECT_EQ(m3, 8);
  EXPECT_EQ(bounds[0], 128);
  m1 = 4;
  m3 = 128;
  m4 = 64;
  services->mouse_call(&m1, &m2, &m3, &m4);
  EXPECT_FALSE(machine->mouse_driver()->overlay()) << "the bounds reached the driver";
}

TEST_F(ServicesFixture, ThePs2AndPcMouseHaveAMiddleButtonAndTheMicrosoftMouseNot) {
  struct Case {
    pc::MouseKind mouse;
    uint16_t buttons_after_reset;
    uint16_t middle_seen;
  };
  for (auto c : {Case{pc::MouseKind::ps2, 3, 4}, Case{pc::MouseKind::pcmouse, 3, 4},
                 Case{pc::MouseKind::microsoft, 0xFFFF, 0}}) {
    host = pc::ScriptedHost();
    host.move_to_cell(10, 10).wait_ms(100).press(4).wait_ms(100).checkpoint("held");
    settings.mouse = c.mouse;
    start();
    uint16_t m1 = 0, m2 = 0, m3 = 0, m4 = 0;
    services->mouse_call(&m1, &m2, &m3, &m4);
    EXPECT_EQ(m2, c.buttons_after_reset);
    machine->cpu_loops(150'000);
    m1 = 3;
    services->mouse_call(&m1, &m2, &m3, &m4);
    EXPECT_EQ(m2 & 4, c.middle_seen);
  }
}

TEST_F(ServicesFixture, WithoutADriverFunctionZeroLeavesAx) {
  settings.mouse = pc::MouseKind::none;
  start();
  uint16_t m1 = 0, m2 = 5, m3 = 6, m4 = 7;
  services->mouse_call(&m1, &m2, &m3, &m4);
  EXPECT_EQ(m1, 0);
  EXPECT_EQ(m4, 7);
}

TEST_F(ServicesFixture, ReadKeyFoldsExtendedKeys) {
  host.key(13, 28).key(27, 1).key(0, 59).key('a', 30).wait_ms(100).checkpoint("end");
  start();
  machine->cpu_loops(100'000);
  EXPECT_EQ(services->read_key(), 13);
  EXPECT_EQ(services->read_key(), 27);
  EXPECT_EQ(services->read_key(), -59);
  EXPECT_EQ(services->read_key(), 'a');
  EXPECT_EQ(services->read_key(), 0);
}

TEST_F(ServicesFixture, KeysDeliveredAtOnceAreAllTyped) {
  // Twenty keys in one go overflow no buffer: the keyboard sends them one at a time.
  host.key('x', 45);
  for (int i = 0; i < 19; ++i) host.key('y', 21);
  host.key(13, 28);
  start();
  char buffer[40] = {char(30)};
  EXPECT_STREQ(services->read_line(buffer), "xyyyyyyyyyyyyyyyyyyy");
  EXPECT_EQ(host.bells(), 0);
}

TEST_F(ServicesFixture, FlushDiscardsTypedKeys) {
  // "abc" typed, then three keys at once at 60 ms: at 65 ms two of them are still held.
  host.type("abc").key('a', 30).key('b', 48).key('c', 46).wait_ms(100).checkpoint("end");
  start();
  machine->cpu_loops(65'000);
  EXPECT_TRUE(services->key_pressed());
  services->flush_keyboard();
  EXPECT_FALSE(services->key_pressed());
  machine->cpu_loops(100'000);
  EXPECT_FALSE(services->key_pressed()) << "nor do keys the keyboard still held come later";
}

TEST_F(ServicesFixture, LineInputEchoesEditsAndLimits) {
  struct Case {
    const char* typed;
    int size;
    const char* text;
    int bells;
  };
  const Case cases[] = {
      {"123\r", 6, "123", 0},
      {"12\b3\r", 6, "13", 0},
      {"\b\b7\r", 6, "7", 0},
      {"1234567\r", 6, "12345", 2},
      {"ab\x1b"
       "9\r",
       6, "9", 0},
      {"\r", 6, "", 0},
  };
  for (const auto& c : cases) {
    host = pc::ScriptedHost();
    host.type(c.typed);
    start();
    pc::Regs r;
    r.ax = 0x0200;
    r.dx = 0x0A05;  // row 10, column 5
    machine->interrupt(0x10, r);
    char buffer[16] = {char(c.size)};
    EXPECT_STREQ(services->read_line(buffer), c.text) << c.typed;
    EXPECT_EQ(buffer[1], char(std::strlen(c.text)));
    EXPECT_EQ(host.bells(), c.bells) << c.typed;
    auto f = machine->frame();
    std::string echoed;
    for (size_t i = 0; i < std::strlen(c.text); ++i) echoed += char(f.char_at(5 + int(i), 10));
    EXPECT_EQ(echoed, c.text) << "echoed at the cursor";
    EXPECT_EQ(f.char_at(5 + int(std::strlen(c.text)), 10), ' ') << "rubbed out";
  }
}

TEST_F(ServicesFixture, EventCounterCountsTheMaskedEvents) {
  host.wait_ms(10);
  for (int i = 1; i <= 30; ++i) host.move_to_pixel(8 * i, 8).wait_ms(10);
  start();
  services->reset_event_count();
  services->wait_event_count(24);
  EXPECT_EQ(services->get_event_count(), 25);
  services->remove_event_handler();
}

// The clock, the interrupt vectors, the alarm and the BIOS pointing device, as the report-rate
// test and the PS/2 screens use them.
TEST_F(ServicesFixture, TimeVectorsAlarmAndPointingDevice) {
  settings.model_byte = 0xFD;
  start();
  EXPECT_EQ(services->model_byte(), 0xFD);
  EXPECT_EQ(services->set_time({23, 59, 59, 50}), 0);
  EXPECT_EQ(services->get_time(), (kit::DosTime{23, 59, 59, 50}));
  EXPECT_EQ(services->set_time({24, 0, 0, 0}), 0xFF) << "DOS refuses hour 24";
  EXPECT_EQ(services->get_time(), (kit::DosTime{23, 59, 59, 50}));

  int rang = 0;
  pc::FarPtr alarm = services->routine_address([&] { ++rang; });
  EXPECT_TRUE(services->get_vector(0x4A).null());
  services->set_vector(0x4A, alarm);
  EXPECT_EQ(services->get_vector(0x4A), alarm);
  services->set_time({});
  EXPECT_TRUE(services->set_alarm(0x00, 0x00, 0x01));
  EXPECT_FALSE(services->set_alarm(0x00, 0x00, 0x02)) << "one alarm at a time";
  machine->cpu_loops(990'000);
  EXPECT_EQ(rang, 0);
  machine->cpu_loops(20'000);
  EXPECT_EQ(rang, 1);
  services->reset_alarm();
  EXPECT_TRUE(services->set_alarm(0x00, 0x00, 0x03));
  services->reset_alarm();
  machine->cpu_loops(3'000'000);
  EXPECT_EQ(rang, 1) << "a reset alarm does not ring";

  kit::PointingResult status = services->pointing_device(6, 0);
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(status.bl & 0x20, 0x20) << "the driver enabled the device";
  EXPECT_EQ(status.cl, 2);
  EXPECT_EQ(status.dl, 100);
  EXPECT_EQ(services->pointing_device(2, 7).status, 2) << "no such rate";
  EXPECT_EQ(services->pointing_device(4, 0).bh, 0);
}

}  // namespace
