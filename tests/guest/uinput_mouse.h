#pragma once
// A mouse made with the kernel's uinput, to play recordings into: the kernel stamps and
// delivers its events as it does a real mouse's.
#include <memory>
#include <string>
#include <vector>

#include "hostmouse/input_frames.h"

struct libevdev;
struct libevdev_uinput;

class UinputMouse {
 public:
  // Throws std::runtime_error when /dev/uinput cannot make it.
  explicit UinputMouse(const std::string& name);
  ~UinputMouse();
  UinputMouse(const UinputMouse&) = delete;
  UinputMouse& operator=(const UinputMouse&) = delete;

  // /dev/input/eventN
  std::string devnode() const;
  // Plays the events at the pace of their stamps, the first at once.
  void play(const std::vector<hostmouse::InputEvent>& events);
  // The device goes away, as a mouse unplugged.
  void unplug();

 private:
  libevdev* dev_ = nullptr;
  libevdev_uinput* uinput_ = nullptr;
};
