#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "pc/host.h"

namespace pc {

// A byte an auxiliary device wants to send. An answer is the device's reply to a byte the
// controller just wrote to it; a report is one it sends of its own accord (a stream packet).
struct AuxByte {
  uint8_t value = 0;
  bool answer = false;
};

// What the controller's auxiliary port sees of the device plugged into it. The device keeps
// its bytes until the controller takes them.
class AuxDevice {
 public:
  virtual ~AuxDevice() = default;
  virtual void receive(uint8_t byte) = 0;
  virtual std::optional<AuxByte> next() const = 0;
  virtual void taken() = 0;
};

// The 8042 keyboard controller at ports 0x60 (data) and 0x64 (status / command). One output
// buffer serves the keyboard, the auxiliary device and the controller's own replies.
//
// We let the answer to a byte written with D4h through while the command byte inhibits the
// auxiliary device (bit 5): the controller holds the line open for the reply it asked for.
// Reports wait in the device until the inhibit is lifted.
class Kbc {
 public:
  enum class Irq { none, keyboard, aux };

  // `output_full` runs whenever a byte lands in the output buffer or the command byte changes
  // under one, so that the machine can raise the interrupt the command byte allows.
  explicit Kbc(std::function<void()> output_full);

  void attach(AuxDevice* device) { aux_ = device; }

  uint8_t read_status() const;
  uint8_t read_data();
  void write_command(uint8_t command);
  void write_data(uint8_t value);

  // The command byte as the firmware keeps it (bit 0 IRQ1, 1 IRQ12, 2 system flag,
  // 4 keyboard off, 5 auxiliary device off, 6 translation).
  uint8_t command_byte() const { return command_byte_; }
  void set_command_byte(uint8_t value);
  Irq pending_irq() const;

  // A key from the host's keyboard. The character travels with its scan code so that the
  // keyboard interrupt can put the whole pair into the BIOS buffer.
  void key(KeyEvent key);
  // The key whose scan code the last read of port 0x60 gave, if it was one.
  std::optional<KeyEvent> last_key() const { return last_key_; }
  // The auxiliary device has something to send.
  void device_ready() { fill(); }

  // Faults for tests: a controller whose input buffer never empties (it takes nothing), and
  // a byte from the auxiliary device nobody asked for.
  void set_input_stuck(bool stuck) { input_stuck_ = stuck; }
  void stray_aux_byte(uint8_t value);

 private:
  enum class Source { keyboard, aux, controller };
  struct Output {
    uint8_t value;
    Source source;
    std::optional<KeyEvent> key;
  };

  void put(Output out);
  void fill();

  std::function<void()> output_full_;
  AuxDevice* aux_ = nullptr;
  uint8_t command_byte_ = 0x65;  // as the power-on test leaves it: auxiliary device off
  std::optional<Output> output_;
  std::deque<KeyEvent> keys_;
  std::optional<uint8_t> awaiting_;  // the controller command whose data byte comes next
  std::optional<KeyEvent> last_key_;
  uint8_t last_value_ = 0;
  bool input_stuck_ = false;
};

}  // namespace pc
