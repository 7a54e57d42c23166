// A Linux input device as the host mouse, through libevdev: the kernel's reports with its own
// timestamps on CLOCK_MONOTONIC, the device grabbed while the program runs.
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
#include <fstream>
#include <optional>

#include "hostmouse/host_mouse.h"
#include "hostmouse/input_frames.h"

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
constexpr Button kButtons[] = {{BTN_LEFT, "left"}, {BTN_RIGHT, "right"}, {BTN_MIDDLE, "middle"},
                               {BTN_SIDE, "side"}, {BTN_EXTRA, "extra"}, {BTN_FORWARD, "forward"},
                               {BTN_BACK, "back"}, {BTN_TASK, "task"}};

bool is_mouse(const libevdev* dev) {
  return libevdev_has_event_code(dev, EV_REL, REL_X) &&
         libevdev_has_event_code(dev, EV_REL, REL_Y) &&
         libevdev_has_event_code(dev, EV_KEY, BTN_LEFT);
}

std::string buttons_of(const libevdev* dev) {
  std::string names;
  for (const Button& b : kButtons) {
    if (!libevdev_has_event_code(dev, EV_KEY, unsigned(b.code))) continue;
    if (!names.empty()) names += ' ';
    names += b.name;
  }
  return names;
}

Micros micros(const timeval& t) {
  return Micros(t.tv_sec) * kSecond + t.tv_usec;
}

// A device opened and described by libevdev.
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
  std::string name() const { return libevdev_get_name(dev); }
};

// /dev/input/event* in the kernel's order (event2 before event10).
std::vector<std::string> event_devices() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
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

// The sysfs attributes of a PS/2 mouse that Linux's psmouse driver runs: /sys/class/input/
// eventN/device is the input device, its device the serio port.
struct PsmouseAttributes {
  std::filesystem::path dir;
  std::optional<std::string> rate, resolution;  // as found, put back at the end

  static std::optional<PsmouseAttributes> of(const std::string& device_path) {
    std::error_code ec;
    auto node = std::filesystem::canonical(device_path, ec).filename();
    std::filesystem::path port = std::filesystem::path("/sys/class/input") / node / "device/device";
    auto driver = std::filesystem::read_symlink(port / "driver", ec);
    if (ec || driver.filename() != "psmouse") return std::nullopt;
    PsmouseAttributes a{port, read(port / "rate"), read(port / "resolution")};
    return a;
  }
  static std::optional<std::string> read(const std::filesystem::path& file) {
    if (access(file.c_str(), W_OK) != 0) return std::nullopt;
    std::ifstream in(file);
    std::string value;
    if (!(in >> value)) return std::nullopt;
    return value;
  }
  void write(const char* attribute, const std::string& value) const {
    std::ofstream out(dir / attribute);
    out << value << '\n';
  }
};

class EvdevMouse : public HostMouse {
 public:
  EvdevMouse(std::string path, int fd, libevdev* dev)
      : path_(std::move(path)), fd_(fd), dev_(dev), psmouse_(PsmouseAttributes::of(path_)) {
    name_ = libevdev_get_name(dev_);
  }
  ~EvdevMouse() override {
    if (psmouse_) {  // the desktop's mouse goes back to what it was
      if (psmouse_->rate) psmouse_->write("rate", *psmouse_->rate);
      if (psmouse_->resolution) psmouse_->write("resolution", *psmouse_->resolution);
    }
    libevdev_free(dev_);
    if (fd_ >= 0) close(fd_);  // and the grab ends with it
  }

  int fd() const override { return fd_; }

  void read(Micros, std::vector<MouseFrame>& out) override {
    if (fd_ < 0) return;
    input_event ev{};
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
      int rc = libevdev_next_event(dev_, flag, &ev);
      if (rc == LIBEVDEV_READ_STATUS_SYNC) {
        // Events were lost: libevdev replays the state that changed meanwhile.
        if (flag == LIBEVDEV_READ_FLAG_NORMAL && ev.type == EV_SYN && ev.code == SYN_DROPPED) {
          flag = LIBEVDEV_READ_FLAG_SYNC;
          continue;
        }
      } else if (rc == -EAGAIN) {
        if (flag == LIBEVDEV_READ_FLAG_NORMAL) return;
        flag = LIBEVDEV_READ_FLAG_NORMAL;
        continue;
      } else if (rc != LIBEVDEV_READ_STATUS_SUCCESS) {
        gone(-rc);
        return;
      }
      if (auto report = frames_.add({micros(ev.time), ev.type, ev.code, ev.value}))
        out.push_back(*report);
    }
  }

  void set_rate(int rate) override {
    if (psmouse_ && psmouse_->rate) psmouse_->write("rate", std::to_string(rate));
  }
  void set_resolution(int code) override {
    // psmouse takes the resolution in dots per inch: 25, 50, 100, 200 for the codes 0-3.
    if (psmouse_ && psmouse_->resolution)
      psmouse_->write("resolution", std::to_string(25 << std::clamp(code, 0, 3)));
  }

 private:
  void gone(int error) {
    ended_ = "the mouse " + path_ + " (" + name_ + ") went away";
    if (error != ENODEV) ended_ += std::string(": ") + std::strerror(error);
    ended_ += "; it moved the emulated mouse no more.";
    close(fd_);
    fd_ = -1;
  }

  std::string path_, name_;
  int fd_;
  libevdev* dev_;
  std::optional<PsmouseAttributes> psmouse_;
  InputFrames frames_;
};

HostMouseOpening open_device(const std::string& path, bool grab) {
  HostMouseOpening r;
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
  auto fail = [&](std::string why) {
    libevdev_free(dev);
    close(fd);
    r.error = std::move(why);
    return std::move(r);
  };
  std::string name = libevdev_get_name(dev);
  if (!is_mouse(dev))
    return fail(path + " (" + name + ") is not a mouse: it lacks REL_X, REL_Y or BTN_LEFT");
  // Reports stamped on the machine's clock.
  if (libevdev_set_clock_id(dev, CLOCK_MONOTONIC) < 0)
    return fail(path + ": cannot set its clock: " + std::strerror(errno));
  if (grab && libevdev_grab(dev, LIBEVDEV_GRAB) < 0)
    return fail(path + " (" + name +
                ") is held by another program; NORVANE_HOST_MOUSE_GRAB=0 does not take it for "
                "this one alone");
  r.mouse = std::make_unique<EvdevMouse>(path, fd, dev);
  return r;
}

}  // namespace

std::string list_mice() {
  std::string mice, others, unreadable, taken;
  for (const std::string& path : event_devices()) {
    Device d(path);
    if (!d.ok()) {
      if (d.error == EACCES || d.error == EPERM) unreadable += "  " + path + "\n";
      continue;
    }
    if (!is_mouse(d.dev)) continue;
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

namespace {
HostMouseOpening open_automatic(bool grab) {
  std::string found, unreadable;
  for (const std::string& path : event_devices()) {
    Device d(path);
    if (!d.ok()) {
      if (d.error == EACCES || d.error == EPERM) unreadable += " " + path;
      continue;
    }
    if (is_mouse(d.dev)) return open_device(path, grab);
    found += "\n  " + path + "  " + d.name();
  }
  HostMouseOpening r;
  r.error =
      "no mouse among the input devices (none has REL_X, REL_Y "
      "and BTN_LEFT)";
  r.error +=
      found.empty() ? "; there are none readable in " + std::string(kInputDir) : "; found:" + found;
  if (!unreadable.empty())
    r.error += "\nnot readable:" + unreadable + "; " + std::string(kAccessHint);
  return r;
}
}  // namespace

HostMouseOpening open_host_mouse(const Choice& choice, Micros now) {
  using Source = Choice::Source;
  if (choice.source == Source::terminal) return {};
  if (choice.source == Source::automatic) return open_automatic(choice.grab);
  struct stat st {};
  if (stat(choice.path.c_str(), &st) != 0) {
    HostMouseOpening r;
    r.error = choice.path + ": " + std::strerror(errno);
    if (errno == EACCES) r.error += "; " + std::string(kAccessHint);
    return r;
  }
  if (S_ISCHR(st.st_mode)) return open_device(choice.path, choice.grab);
  if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) return open_recording(choice.path, now);
  HostMouseOpening r;
  r.error = choice.path + " is neither an input device nor a recording";
  return r;
}

}  // namespace hostmouse
