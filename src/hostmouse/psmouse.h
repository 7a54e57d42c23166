#pragma once
#include <memory>
#include <string>

#include "term/tty.h"

namespace hostmouse {

// The attributes of a PS/2 mouse that Linux's psmouse driver runs, beside its serio port in
// sysfs: its report rate and resolution as they were found, set while the program runs and put
// back when it ends, also from the signal handlers that give the terminal back (term::Tty).
class PsmouseAttributes {
 public:
  // Of the input device at `device_path` (/dev/input/eventN); nothing when psmouse does not run
  // it or its values cannot be read.
  static std::unique_ptr<PsmouseAttributes> of(const std::string& device_path);
  // What was changed is put back.
  ~PsmouseAttributes();
  PsmouseAttributes(const PsmouseAttributes&) = delete;
  PsmouseAttributes& operator=(const PsmouseAttributes&) = delete;

  // As found: reports a second, and dots an inch.
  int rate() const { return rate_.found; }
  int resolution() const { return resolution_.found; }
  // Where the attributes can be written (root, or write access given); otherwise nothing.
  void set_rate(int reports_per_second);
  void set_resolution(int dots_per_inch);

 private:
  struct Attribute {
    int found = 0, now = 0;
    int fd = -1;  // open for writing, when it may be written
    // The found value, written back however the program ends while another is set.
    term::LeaveWrite put_back;
    void set(int value);
  };
  PsmouseAttributes() = default;

  Attribute rate_, resolution_;
};

// psmouse takes the resolution in dots an inch; a PS/2 mouse's resolution codes 0-3 are 1, 2,
// 4 and 8 counts a millimetre, 25, 50, 100 and 200 dots an inch.
int dots_per_inch(int resolution_code);
// The code psmouse sends for a resolution in dots an inch.
int resolution_code(int dots_per_inch);

}  // namespace hostmouse
