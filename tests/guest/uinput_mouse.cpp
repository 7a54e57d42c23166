#include "uinput_mouse.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

UinputMouse::UinputMouse(const std::string& name) : dev_(libevdev_new()) {
  libevdev_set_name(dev_, name.c_str());
  libevdev_enable_event_type(dev_, EV_REL);
  for (unsigned code : {REL_X, REL_Y, REL_WHEEL})
    libevdev_enable_event_code(dev_, EV_REL, code, nullptr);
  libevdev_enable_event_type(dev_, EV_KEY);
  for (unsigned code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
    libevdev_enable_event_code(dev_, EV_KEY, code, nullptr);
  if (int rc = libevdev_uinput_create_from_device(dev_, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput_);
      rc < 0) {
    libevdev_free(dev_);
    throw std::runtime_error(std::string("cannot make a uinput mouse: ") + std::strerror(-rc));
  }
}

UinputMouse::~UinputMouse() {
  unplug();
  libevdev_free(dev_);
}

std::string UinputMouse::devnode() const {
  const char* node = uinput_ ? libevdev_uinput_get_devnode(uinput_) : nullptr;
  return node ? node : "";
}

void UinputMouse::unplug() {
  if (uinput_) libevdev_uinput_destroy(uinput_);
  uinput_ = nullptr;
}

void UinputMouse::play(const std::vector<hostmouse::InputEvent>& events) {
  if (events.empty() || !uinput_) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (const hostmouse::InputEvent& e : events) {
    // Absolute deadlines, so that the pace does not drift with the time each write takes.
    hostmouse::Micros due = e.time - events.front().time;
    timespec at = start;
    at.tv_sec += time_t(due / hostmouse::kSecond);
    at.tv_nsec += long(due % hostmouse::kSecond) * 1000;
    if (at.tv_nsec >= 1000000000) {
      at.tv_sec += 1;
      at.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    libevdev_uinput_write_event(uinput_, e.type, e.code, e.value);
  }
}
