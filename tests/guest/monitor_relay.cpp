// guest-monitor-relay: on the host, between the guest tests and QEMU. The tests write lines on
// the guest's second serial port, which QEMU puts on CHANNEL; the relay answers them:
//   mouse_move DX DY, mouse_button BITS   QEMU monitor commands for its PS/2 mouse, made in order
//   sync                                  "ok" once all before it are made
//   mouse-bytes                           the bytes the PS/2 mouse was sent since the last ask,
//                                         from QEMU's ps2_write_mouse trace events in TRACE
// It ends when the guest does (CHANNEL closes).
//   guest-monitor-relay MONITOR CHANNEL TRACE
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

int connect_to(const char* path) {
  for (int i = 0; i < 300; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::strncpy(at.sun_path, path, sizeof at.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "guest-monitor-relay: cannot connect to %s\n", path);
  return -1;
}

void send_all(int fd, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n <= 0) return;
    at += size_t(n);
  }
}

// Reads from `fd` until `end` has come; false when the other side is gone.
bool read_until(int fd, const std::string& end, std::string* line = nullptr) {
  std::string got;
  char c;
  while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
    if (read(fd, &c, 1) != 1) return false;
    got += c;
  }
  if (line) *line = got.substr(0, got.size() - end.size());
  return true;
}

// The values of the ps2_write_mouse events that TRACE gained since `offset`.
std::string mouse_bytes(const char* trace, std::streamoff& offset) {
  std::ifstream in(trace);
  in.seekg(offset);
  std::string bytes;
  for (std::string line; std::getline(in, line);) {
    offset = in.tellg();
    if (line.find("ps2_write_mouse") == std::string::npos) continue;
    size_t val = line.rfind("val ");
    if (val != std::string::npos)
      bytes += ' ' + std::to_string(std::stol(line.substr(val + 4), nullptr, 0));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: guest-monitor-relay MONITOR CHANNEL TRACE\n");
    return 2;
  }
  int monitor = connect_to(argv[1]), channel = connect_to(argv[2]);
  if (monitor < 0 || channel < 0) return 1;
  const std::string prompt = "(qemu) ";
  if (!read_until(monitor, prompt)) return 1;
  std::streamoff offset = 0;
  for (std::string line; read_until(channel, "\n", &line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "sync") {
      send_all(channel, "ok\n");
    } else if (line == "mouse-bytes") {
      send_all(channel, std::string("bytes").append(mouse_bytes(argv[3], offset)).append("\n"));
    } else if (line.starts_with("mouse_move ") || line.starts_with("mouse_button ")) {
      send_all(monitor, line + "\n");
      if (!read_until(monitor, prompt)) return 1;
    }
  }
  return 0;
}
