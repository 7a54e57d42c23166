#include "hostmouse/psmouse.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <tuple>

namespace hostmouse {

namespace {
// An attribute's value, read whole (a number and a newline); nothing when it cannot be read.
std::optional<int> read_value(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[32];
  ssize_t n = pread(fd, text, sizeof text, 0);
  close(fd);
  int value = 0;
  if (n <= 0 || std::from_chars(text, text + n, value).ec != std::errc()) return std::nullopt;
  return value;
}

// The text of a value, with its newline, as an attribute takes it.
size_t value_text(int value, char (&text)[16]) {
  char* end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end++ = '\n';
  return size_t(end - text);
}
}  // namespace

std::unique_ptr<PsmouseAttributes> PsmouseAttributes::of(const std::string& device_path) {
  // /sys/class/input/eventN/device is the input device, its device the serio port.
  std::error_code ec;
  auto node = std::filesystem::canonical(device_path, ec).filename();
  if (ec) return nullptr;
  std::filesystem::path port = std::filesystem::path("/sys/class/input") / node / "device/device";
  auto driver = std::filesystem::read_symlink(port / "driver", ec);
  if (ec || driver.filename() != "psmouse") return nullptr;
  auto rate = read_value(port / "rate"), resolution = read_value(port / "resolution");
  if (!rate || !resolution) return nullptr;
  std::unique_ptr<PsmouseAttributes> a(new PsmouseAttributes);
  for (auto [attribute, name, value] : {std::tuple(&a->rate_, "rate", *rate),
                                        std::tuple(&a->resolution_, "resolution", *resolution)}) {
    attribute->found = attribute->now = value;
    attribute->fd = open((port / name).c_str(), O_WRONLY | O_CLOEXEC);
    term::LeaveWrite& put_back = attribute->put_back;
    put_back.fd = attribute->fd;
    put_back.size = value_text(value, put_back.bytes);
    if (put_back.fd >= 0) term::write_on_leaving(put_back);
  }
  return a;
}

PsmouseAttributes::~PsmouseAttributes() {
  // The desktop's mouse goes back to what it was.
  for (Attribute* a : {&rate_, &resolution_}) {
    a->set(a->found);
    term::forget_on_leaving(a->put_back);
    if (a->fd >= 0) close(a->fd);
  }
}

void PsmouseAttributes::Attribute::set(int value) {
  if (fd < 0 || value == now) return;  // the same again would only be sent to the mouse again
  char text[16];
  [[maybe_unused]] ssize_t n = pwrite(fd, text, value_text(value, text), 0);
  now = value;
  put_back.armed = now != found;
}

void PsmouseAttributes::set_rate(int reports_per_second) {
  rate_.set(reports_per_second);
}

void PsmouseAttributes::set_resolution(int dots_per_inch) {
  resolution_.set(dots_per_inch);
}

int dots_per_inch(int resolution_code) {
  return 25 << std::clamp(resolution_code, 0, 3);
}

int resolution_code(int dots_per_inch) {
  // As psmouse chooses: 200 and above (or nothing said) the finest, else by steps of 50.
  if (dots_per_inch <= 0 || dots_per_inch >= 200) return 3;
  return dots_per_inch >= 100 ? 2 : dots_per_inch >= 50 ? 1 : 0;
}

}  // namespace hostmouse
