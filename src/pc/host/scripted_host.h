#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "hostmouse/input_frames.h"
#include "pc/host.h"

namespace pc {

// What a checkpoint saw: the screen as shown (pointer included) and the bells so far.
struct Snapshot {
  Frame frame;
  int bells = 0;
  Micros time = 0;
};

// Thrown out of the program when it waits for input and the script has nothing more to give.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("script used up") {}
};

// A host for tests: pointer, button and key events at virtual times, and checkpoints that
// capture the screen. No real time passes.
class ScriptedHost : public Host {
 public:
  ScriptedHost() = default;

  // Building the script: each step happens at the current script time; `wait` moves it on.
  ScriptedHost& wait(Micros duration);
  ScriptedHost& wait_ms(int ms) { return wait(ms * kMillisecond); }
  ScriptedHost& move_to_pixel(int x, int y);
  ScriptedHost& move_to_cell(int col, int row) { return move_to_pixel(col * 8, row * 8); }
  ScriptedHost& press(uint8_t button_bits);
  ScriptedHost& release(uint8_t button_bits);
  ScriptedHost& key(uint8_t ch, uint8_t scan);
  ScriptedHost& type(const std::string& text);  // printable ASCII and Enter ("\r")
  // A host mouse's recording played from the current script time at its own pace; the script
  // time moves on to its last report.
  ScriptedHost& play(const std::vector<hostmouse::InputEvent>& recording);
  ScriptedHost& checkpoint(const std::string& name);
  // A left click at a cell: move there, press, hold briefly, release.
  ScriptedHost& click_cell(int col, int row, uint8_t button_bits = 1);
  // The host comes back late once: the first wait that reaches script time `at` returns
  // `length` after it, as a process the system did not run for that long. What the script
  // holds for that time reaches the machine afterwards, with the times it happened at; a
  // checkpoint in it sees the screen as it is when the host is back.
  ScriptedHost& stall(Micros at, Micros length);

  const Snapshot& at(const std::string& name) const;
  bool has(const std::string& name) const { return snapshots_.count(name) != 0; }
  const Frame& last_frame() const { return last_frame_; }
  int bells() const { return bells_; }
  const std::string& standard_output_text() const { return stdout_; }
  Micros script_time() const { return script_time_; }

  Micros now() override { return now_; }
  Micros take_events(std::vector<TimedEvent>& out) override;
  void present(const Frame& frame) override { last_frame_ = frame; }
  void wait(Micros deadline, WaitKind kind) override;
  void bell() override { ++bells_; }
  void standard_output(uint8_t ch) override { stdout_ += char(ch); }
  void set_time_of_day(Micros t) { time_of_day_ = t; }
  Micros local_time_of_day() override { return time_of_day_; }

 private:
  struct Checkpoint {
    std::string name;
  };
  struct Step {
    Micros time;
    std::variant<HostEvent, Checkpoint> what;
  };
  ScriptedHost& add(std::variant<HostEvent, Checkpoint> what);
  ScriptedHost& pointer_event();
  // The clock goes on to `t`, or further when a stall lies on the way; true after a stall.
  bool advance(Micros t);

  std::deque<Step> steps_;
  Micros script_time_ = 0;
  PointerEvent pointer_{};
  Micros now_ = 0;
  Frame last_frame_{};
  int bells_ = 0;
  std::string stdout_;
  std::map<std::string, Snapshot> snapshots_;
  Micros time_of_day_ = 12 * 3600 * kSecond;
  std::optional<Micros> used_up_at_;
  struct Stall {
    Micros at, length;
  };
  std::deque<Stall> stalls_;  // in time order
};

}  // namespace pc
