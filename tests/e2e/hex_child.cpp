// A program for menutool run's tests: in raw mode, it writes in hex each read's bytes on a line
// of its own. 'a' asks for application cursor keys, 'w' goes to the alternate screen, 'p' asks
// for mouse reports of clicks and drags in SGR form, 's' writes the terminal's size, 'q' ends
// it with status 7.
//
// `hex_child flood FILE` writes lines as fast as its terminal takes them instead, until a 'q'
// comes: then it writes its terminal's size to FILE and ends with status 7.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void say(const std::string& text) {
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
}

std::string size() {
  winsize ws{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
  return std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row);
}

int flood(const char* file) {
  std::string lines;
  for (int i = 0; lines.size() < 65536; ++i) lines += "flood line " + std::to_string(i) + "\r\n";
  for (;;) {
    pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
    poll(fds, 2, -1);
    char key = 0;
    if ((fds[0].revents & POLLIN) && read(STDIN_FILENO, &key, 1) == 1 && key == 'q') {
      std::ofstream(file) << size();
      return 7;
    }
    if (fds[1].revents & POLLOUT) say(lines);
  }
}

}  // namespace

int main(int argc, char** argv) {
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  if (argc == 3 && std::string_view(argv[1]) == "flood") return flood(argv[2]);
  say("ready " + size() + "\r\n");
  for (;;) {
    unsigned char buffer[256];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 1;
    std::string line;
    for (ssize_t i = 0; i < n; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", buffer[i]);
      line += hex;
    }
    say(line + "\r\n");
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == 'a') say("\x1b[?1h");
      if (buffer[i] == 'w') say("\x1b[?1049h");
      if (buffer[i] == 'p') say("\x1b[?1002h\x1b[?1006h");
      if (buffer[i] == 's') say("size " + size() + "\r\n");
      if (buffer[i] == 'q') {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        return 7;
      }
    }
  }
}
