#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_view.h"

// A program run in a pseudo-terminal whose output a real terminal emulator reads.
class PtySession {
 public:
  // Starts `argv` with exactly the environment `env` in a terminal of cols x rows, whose
  // cells are `cell_width` x `cell_height` pixels (0: the terminal does not tell).
  PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env, int cols,
             int rows, int cell_width = 0, int cell_height = 0);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(std::string_view bytes);
  // Writes what the terminal takes of `bytes` now, without waiting; how much that was.
  size_t offer(std::string_view bytes);
  // Reads the output until `done` holds; false if it does not within the time given.
  bool wait_for(const std::function<bool()>& done, int timeout_ms = 20000);
  // Reads the output until the program ends; its wait status, or nothing on a time-out.
  std::optional<int> wait_exit(int timeout_ms = 20000);
  void resize(int cols, int rows);
  // The terminal modes the program left: the slave's termios read through the master.
  bool terminal_is_cooked() const;

  pid_t pid() const { return pid_; }
  VtermView& view() { return view_; }
  const std::string& output() const { return output_; }
  // What the program wrote once it had given the terminal back: after it last left the
  // alternate screen and gave the terminal its size back.
  std::string output_after_leaving() const;
  // Reads what is there, waiting at most `timeout_ms`; false once the program's side closed.
  bool pump(int timeout_ms);

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  VtermView view_;
  std::string output_;
};
