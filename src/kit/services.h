#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "pc/regs.h"

namespace pc {
class Machine;
}

namespace kit {

// Result of a direct console read: the character, or `none` when no key was waiting.
struct ConsoleChar {
  int ch = 0;
  bool none = true;
};

// A DOS clock reading (INT 21h AH=2Ch) or setting (AH=2Dh).
struct DosTime {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  bool operator==(const DosTime&) const = default;
};

// What the BIOS pointing-device services (INT 15h AH=C2h) leave: AH (0 on success) and the
// result registers.
struct PointingResult {
  uint8_t status = 0, bh = 0, bl = 0, cl = 0, dl = 0;
};

// The door to the resident mouse driver, the keyboard, DOS and the BIOS.
class Services {
 public:
  explicit Services(pc::Machine& machine);

  // INT 33h with the function in *m1; the driver's AX..DX come back in *m1..*m4. For
  // function 16 `m4` is the address of four words: left, top, right, bottom.
  void mouse_call(uint16_t* m1, uint16_t* m2, uint16_t* m3, uint16_t* m4);

  void install_event_counter();
  void remove_event_handler();
  int reset_event_count();
  uint16_t get_event_count() const { return event_count_; }
  void wait_event_count(uint8_t limit);
  void wait_flag_clear();
  // Cleared by the program's alarm routine at interrupt time.
  uint8_t wait_flag = 0;

  int flush_keyboard();
  ConsoleChar poll_console();
  int read_key();
  void kbd_call_ff();
  int get_drive();
  uint16_t select_drive(int drive);
  int find_first(uint8_t* record, const char* pattern, int attributes);
  int find_next(const char* pattern, int attributes);
  int dos_version_ok();
  DosTime get_time();
  // AL: 0 when DOS took the time, FFh when it refused it.
  uint8_t set_time(const DosTime& time);
  pc::FarPtr get_vector(uint8_t n);
  void set_vector(uint8_t n, pc::FarPtr routine);

  // INT 15h AH=C2h with AL = `subfunction` and BH = `parameter`.
  PointingResult pointing_device(uint8_t subfunction, uint8_t parameter);
  // INT 1Ah AH=07h and AH=06h, the real-time-clock alarm; the time in packed BCD. False when
  // the clock refused the alarm.
  void reset_alarm();
  bool set_alarm(uint8_t hours, uint8_t minutes, uint8_t seconds);
  // The machine model byte at F000:FFFE.
  uint8_t model_byte();
  // The far address at which the machine calls `routine` (an interrupt routine).
  pc::FarPtr routine_address(std::function<void()> routine);
  void disable_interrupts();
  void enable_interrupts();
  // DOS direct console output (INT 21h AH=06h): one character, BEL sounds the bell.
  void console_write(int ch);

  // What the programs take from the standard library's console and standard output.
  bool key_pressed();             // console key test
  int get_key();                  // console key read without echo
  int get_key_echo();             // console key read with echo
  void print(const char* text);   // to standard output
  char* read_line(char* buffer);  // console line input: buffer[0] = size; text from buffer + 2
  // The idle pass of a loop that waits on a variable changed at interrupt time.
  void idle();
  // A busy loop of `iterations` empty passes.
  void empty_loop(int iterations);
  // The host file the standard library opens for a DOS file name on the emulated drives:
  // an existing file, or with `create` the one a new file would be. None for a drive that
  // is not mapped or a name that is not 8.3.
  std::optional<std::filesystem::path> host_file(const char* dos_name, bool create);

 private:
  void dos(pc::Regs& r);
  // INT `vector` with AX, CX and DX set; the registers as the service leaves them.
  pc::Regs call(uint8_t vector, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0);

  pc::Machine& machine_;
  uint16_t event_count_ = 0;
  pc::FarPtr event_counter_handler_;
};

}  // namespace kit
