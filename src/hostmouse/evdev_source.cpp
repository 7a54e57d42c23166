// A Linux input device as an event source, through libevdev: the kernel's events with its own
// stamps on CLOCK_MONOTONIC, the device grabbed while the program runs.
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "hostmouse/event_source.h"
#include "hostmouse/psmouse.h"
#include "hostmouse/recording_source.h"

namespace hostmouse {

namespace {

constexpr char kInputDir[] = "/dev/input";
constexpr char kAccessHint[] =
    "reading a mouse needs read access to its device: membership of the group that owns it "
    "(usually input: sudo adduser $USER input, then log in again) or root";

struct Button {
  int code;
  const char* name;
};
// Listing the mice is all this table serves; of these, button_bit in InputFrames gives only left,
// right and middle a bit in a report.
constexpr Button kButtons[] = {{BTN_LEFT, "left"}, {BTN_RIGHT, "right"}, {BTN_MIDDLE, "middle"},
                               {BTN_SIDE, "side"}, {BTN_EXTRA, "extra"}, {BTN_FORWARD, "forward"},
                               {BTN_BACK, "back"}, {BTN_TASK, "task"}};

bool is_mouse(const libevdev* dev) {
  return libevdev_has_event_code(dev, EV_REL, REL_X) &&
         libevdev_has_event_code(dev, EV_REL, REL_Y) &&
         libevdev_has_event_code(dev, EV_KEY, BTN_LEFT);
}

// Names come out in the table's order with single spaces between, as in "left right middle"; a
// device with none of them gives an empty string.
std::string buttons_of(const libevdev* dev) {
  std::string names;
  for (const Button& b : kButtons) {
    if (!libevdev_has_event_code(dev, EV_KEY, unsigned(b.code))) continue;
    if (!names.empty()) names += ' ';
    names += b.name;
  }
  return names;
}

// Widened to Micros before the multiplication, so that the seconds are not multiplied in a
// narrower type: 12 s and 345 us give 12000345.
Micros micros(const timeval& t) {
  return Micros(t.tv_sec) * kSecond + t.tv_usec;
}

// A device opened and described by libevdev, for looking at.
struct Device {
  int fd = -1;
  libevdev* dev = nullptr;
  int error = 0;  // errno of a failed open, or ENOTTY for a file that is no input device

  explicit Device(const std::string& path) {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return;
    }
    if (int rc = libevdev_new_from_fd(fd, &dev); rc < 0) {
      // libevdev returns a negated errno. The two that mean the file does not answer as an input
      // device become one value, so callers can tell them from a refused open.
      error = rc == -EINVAL || rc == -ENOTTY ? ENOTTY : -rc;
      dev = nullptr;
    }
  }
  ~Device() {
    if (dev) libevdev_free(dev);
    if (fd >= 0) close(fd);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  bool ok() const { return dev != nullptr; }
  // Only valid once ok() holds, as dev is null otherwise.
  std::string name() const { return libevdev_get_name(dev); }
};

// /dev/input/event* in the kernel's order (event2 before event10).
std::vector<std::string> event_devices() {
  // The number goes first in the pair so that the sort compares it as a number; sorted as text,
  // event10 would come before event2.
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  // With ec given, a directory that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kInputDir, ec)) {
    std::string name = entry.path().filename();
    if (!name.starts_with("event")) continue;
    found.push_back({std::atoi(name.c_str() + 5), entry.path()});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(f.second);
  return paths;
}

class EvdevSource : public EventSource {
 public:
  // Takes over both fd and dev: the destructor frees them, so the caller must not. The base class
  // gets the name at once, and the ids follow through describe().
  EvdevSource(const std::string& path, int fd, libevdev* dev)
      : EventSource(path, libevdev_get_name(dev)),
        fd_(fd),
        dev_(dev),
        psmouse_(PsmouseAttributes::of(path)) {
    describe(name(), {uint16_t(libevdev_get_id_bustype(dev)), uint16_t(libevdev_get_id_vendor(dev)),
                      uint16_t(libevdev_get_id_product(dev))});
  }
  ~EvdevSource() override {
    // dev_ is freed here even after gone(), which closes only the descriptor and sets it to -1, so
    // that it is not closed twice.
    libevdev_free(dev_);
    if (fd_ >= 0) close(fd_);  // and the grab ends with it
  }

  int fd() const override { return fd_; }
  bool stamped_on_host_clock() const override { return true; }
  PsmouseAttributes* psmouse() override { return psmouse_.get(); }
  bool has_code(uint16_t type, uint16_t code) const override {
    return libevdev_has_event_code(dev_, type, code);
  }

  // Reads in one of two modes kept in flag_. In normal mode events come from the kernel's queue;
  // after a loss, sync mode hands out the differences libevdev found, one a call, until -EAGAIN
  // says there are no more.
  std::optional<InputEvent> next() override {
    if (fd_ < 0) return std::nullopt;
    input_event ev{};
    for (;;) {
      int rc = libevdev_next_event(dev_, flag_, &ev);
      if (rc == LIBEVDEV_READ_STATUS_SYNC && flag_ == LIBEVDEV_READ_FLAG_NORMAL) {
        // Events were lost: the SYN_DROPPED, then libevdev's account of the state that changed
        // meanwhile.
        flag_ = LIBEVDEV_READ_FLAG_SYNC;
      } else if (rc == -EAGAIN) {
        // The descriptor is non-blocking, so this means the queue is empty and the caller can poll
        // fd().
        if (flag_ == LIBEVDEV_READ_FLAG_NORMAL) return std::nullopt;
        // Here -EAGAIN ends only the sync, so the loop reads again in normal mode: ordinary events
        // may already be waiting.
        flag_ = LIBEVDEV_READ_FLAG_NORMAL;  // in step again
        continue;
      } else if (rc < 0) {
        gone(-rc);
        return std::nullopt;
      }
      return InputEvent{micros(ev.time), ev.type, ev.code, ev.value};
    }
  }

 private:
  // Ends the source for good: end() stops the loop in HostMouse::read, and fd_ at -1 makes next()
  // give nothing and fd() offer nothing to poll. dev_ stays, so has_code() still answers.
  void gone(int error) {
    std::string why = "the mouse " + path() + " (" + name() + ") went away";
    // ENODEV is simply an unplugged device, which "went away" already says; other errors are
    // spelled out.
    if (error != ENODEV) why += std::string(": ") + std::strerror(error);
    end(why + "; it moved the emulated mouse no more.");
    close(fd_);
    fd_ = -1;
  }

  int fd_;
  libevdev* dev_;
  // Kept between calls, because one sync spans many calls of next().
  unsigned flag_ = LIBEVDEV_READ_FLAG_NORMAL;
  std::unique_ptr<PsmouseAttributes> psmouse_;
};

EventSourceOpening open_device(const std::string& path, bool grab) {
  EventSourceOpening r;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.error = path + ": " + std::strerror(errno);
    if (errno == EACCES || errno == EPERM) r.error += "; " + std::string(kAccessHint);
    return r;
  }
  libevdev* dev = nullptr;
  if (libevdev_new_from_fd(fd, &dev) < 0) {
    close(fd);
    r.error = path + " is not an input device";
    return r;
  }
  // Every failure once dev exists goes through here, so both the handle and the descriptor are
  // released.
  auto fail = [&](std::string why) {
    libevdev_free(dev);
    close(fd);
    r.error = std::move(why);
    return std::move(r);
  };
  std::string name = libevdev_get_name(dev);
  if (!is_mouse(dev))
    return fail(path + " (" + name + ") is not a mouse: it lacks REL_X, REL_Y or BTN_LEFT");
  // Events stamped on the machine's clock.
  if (libevdev_set_clock_id(dev, CLOCK_MONOTONIC) < 0)
    return fail(path + ": cannot set its clock: " + std::strerror(errno));
  // Grabbing comes last, so a device refused by the checks above is never taken from the desktop.
  if (grab && libevdev_grab(dev, LIBEVDEV_GRAB) < 0)
    return fail(path + " (" + name +
                ") is held by another program; NORVANE_HOST_MOUSE_GRAB=0 does not take it for "
                "this one alone");
  // From here the source owns fd and dev.
  r.source = std::make_unique<EvdevSource>(path, fd, dev);
  return r;
}

// Settles on the first mouse in event_devices() order. If that one then fails to open, its error
// is the answer and later mice are not tried.
EventSourceOpening open_automatic(bool grab) {
  std::string found, unreadable;
  for (const std::string& path : event_devices()) {
    Device d(path);
    if (!d.ok()) {
      // Only refused permission is worth telling the user, as the hint can help with it; other
      // failures are passed over.
      if (d.error == EACCES || d.error == EPERM) unreadable += " " + path;
      continue;
    }
    if (is_mouse(d.dev)) return open_device(path, grab);
    found += "\n  " + path + "  " + d.name();
  }
  EventSourceOpening r;
  r.error = "no mouse among the input devices (none has REL_X, REL_Y and BTN_LEFT)";
  r.error +=
      found.empty() ? "; there are none readable in " + std::string(kInputDir) : "; found:" + found;
  if (!unreadable.empty())
    r.error += "\nnot readable:" + unreadable + "; " + std::string(kAccessHint);
  return r;
}

}  // namespace

std::string list_mice() {
  std::string mice, unreadable, taken;
  for (const std::string& path : event_devices()) {
    Device d(path);
    if (!d.ok()) {
      if (d.error == EACCES || d.error == EPERM) unreadable += "  " + path + "\n";
      continue;
    }
    if (!is_mouse(d.dev)) continue;
    // The first mouse met is marked, which agrees with open_automatic since both walk the same
    // list with the same test.
    bool first = taken.empty();
    if (first) taken = path;
    mice += "  " + path + "  " + d.name() + "  (buttons: " + buttons_of(d.dev) + ")" +
            (first ? "  <- auto" : "") + "\n";
  }
  std::string text;
  if (mice.empty()) {
    text = "No mouse found: no readable input device in " + std::string(kInputDir) +
           " has REL_X, REL_Y and BTN_LEFT.\n";
  } else {
    text = "Mice (NORVANE_HOST_MOUSE=PATH, or auto for the first):\n" + mice;
  }
  if (!unreadable.empty())
    text += "Not readable by this user (" + std::string(kAccessHint) + "):\n" + unreadable;
  return text;
}

EventSourceOpening open_event_source(const Choice& choice) {
  using Source = Choice::Source;
  // Neither a source nor an error: the caller tells this from a failure by the empty error.
  if (choice.source == Source::terminal) return {};
  if (choice.source == Source::automatic) return open_automatic(choice.grab);
  struct stat st {};
  if (stat(choice.path.c_str(), &st) != 0) {
    EventSourceOpening r;
    r.error = choice.path + ": " + std::strerror(errno);
    if (errno == EACCES) r.error += "; " + std::string(kAccessHint);
    return r;
  }
  // stat follows symbolic links, so a link to an event device arrives here too. Any character
  // device does; open_device refuses those that are no mouse.
  if (S_ISCHR(st.st_mode)) return open_device(choice.path, choice.grab);
  if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) return open_recording(choice.path);
  EventSourceOpening r;
  r.error = choice.path + " is neither an input device nor a recording";
  return r;
}

}  // namespace hostmouse
