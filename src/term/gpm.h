#pragma once
#include <cstdint>
#include <vector>

#include "term/keys.h"

namespace term {

// The mouse of the Linux console, from the gpm daemon when it runs.
class GpmMouse {
 public:
  GpmMouse() = default;
  ~GpmMouse();
  GpmMouse(const GpmMouse&) = delete;
  GpmMouse& operator=(const GpmMouse&) = delete;

  // Connects when the terminal is a Linux console that gpm serves.
  bool open();
  // The descriptor to wait on, -1 when not connected.
  int fd() const { return fd_; }
  // Takes the reports that are ready.
  void read(std::vector<TermEvent>& out);

 private:
  void close();

  int fd_ = -1;
  uint8_t buttons_ = 0;
};

}  // namespace term
