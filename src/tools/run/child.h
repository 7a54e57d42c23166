#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// A program in a pseudo-terminal of its own, the session leader there.
class Child {
 public:
  // Starts `argv` (the program looked up on PATH) in a terminal of cols x rows, with TERM set
  // to `term`. Throws std::runtime_error, saying why, when it cannot be started.
  Child(const std::vector<std::string>& argv, int cols, int rows, const std::string& term);
  // Hangs up on the program if that was not done, and reaps it.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The terminal's side to read the program's output from.
  int output_fd() const { return master_; }
  // Readable once the program has ended.
  int exit_fd() const { return pidfd_; }
  // Bytes for the program, as typed, in order: they wait for the next flush.
  void send(std::string_view bytes) { waiting_ += bytes; }
  // Sends what waits, as much as the terminal takes; true when something still waits (then
  // wait for output_fd writable).
  bool flush();
  // How many bytes wait for the program to read them.
  size_t waiting() const { return waiting_.size(); }
  // What the program wrote since the last call, at most `most` bytes of it; false once
  // nothing more can come (every descriptor of its terminal is closed).
  bool read(std::string& out, size_t most);
  void resize(int cols, int rows);
  // Closes the program's terminal, as a terminal window that is closed does: the program gets
  // SIGHUP, and one that stays a moment after it is killed. Its end: the exit status, or 128
  // and the signal that ended it, as a shell gives it.
  int hang_up();

 private:
  int master_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;

  int wait();
  std::string waiting_;
};

}  // namespace runtime
