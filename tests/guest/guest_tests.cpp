// mtest on a real Linux kernel, run inside a throw-away guest (tests/guest/run): a uinput
// mouse, and QEMU's own PS/2 mouse under psmouse moved through QEMU's monitor, as the host
// mouse, mtest in a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "hostmouse/recording.h"
#include "pty_session.h"
#include "support/recordings.h"
#include "uinput_mouse.h"

namespace {

using hostmouse::kMillisecond;
using hostmouse::kSecond;
using testing_support::RecordedFrame;
using testing_support::recording;

std::string self;  // this program, to start mtest as another user

std::string mtest_path() {
  const char* path = std::getenv("MTEST");
  return path ? path : "/bin/mtest";
}

std::vector<std::string> environment(const std::string& host_mouse) {
  return {"TERM=xterm-256color", "LANG=C.UTF-8", "COLORTERM=truecolor",
          "PATH=/bin",           "HOME=/tmp",    "NORVANE_HOST_MOUSE=" + host_mouse};
}

std::unique_ptr<PtySession> start(const std::string& host_mouse,
                                  std::vector<std::string> argv = {}) {
  if (argv.empty()) argv = {mtest_path()};
  return std::make_unique<PtySession>(argv, environment(host_mouse), 80, 25);
}

bool shows(PtySession& s, int col, int row, const std::string& text) {
  return s.view().text(col, row, int(text.size())) == text;
}

bool at_main_screen(PtySession& s) {
  return s.wait_for([&] { return shows(s, 2, 23, "Press any key to EXIT."); }, 60000);
}

// The screen, for a failure's message.
std::string screen(PtySession& s) {
  std::string text;
  for (int row = 0; row < 25; ++row) text += s.view().text(0, row, 80) + "\n";
  return text;
}

std::string run_output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string value;
  in >> value;
  return value;
}

// A hand on a mouse: moves the pointer onto cells by the counts the driver turns into pixels
// (8 mickeys a cell across, 16 down), clicks once the program has seen the press.
struct Hand {
  std::function<void(const std::vector<RecordedFrame>&)> frames;
  PtySession& s;
  int x = 320, y = 100;

  void to_cell(int col, int row) {
    int dx = col * 8 + 4 - x, dy = (row * 8 + 4 - y) * 2;
    x = col * 8 + 4;
    y = row * 8 + 4;
    std::vector<RecordedFrame> steps;
    for (int i = 0; i < 4; ++i)
      steps.push_back(
          {i * 10 * kMillisecond, dx / 4 + (i == 3 ? dx % 4 : 0), dy / 4 + (i == 3 ? dy % 4 : 0)});
    frames(steps);
  }
  bool click() {
    frames({{0, 0, 0, 1}});
    bool lit = s.wait_for([&] {
      return s.view().cell(60, 12).bg == std::array<uint8_t, 3>{170, 0, 0};
    });
    frames({{0, 0, 0, 0}});
    return lit;
  }
};

// QEMU's own PS/2 mouse, which psmouse runs in the guest, moved through QEMU's monitor by the
// relay on the host (tests/guest/run) over the guest's second serial port. QEMU traces what its
// mouse is sent, so the bytes that reached the device can be told too.
class QemuMouse {
 public:
  QemuMouse() : fd_(open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios raw{};
    if (fd_ < 0 || tcgetattr(fd_, &raw) != 0) return;
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    tcsetattr(fd_, TCSANOW, &raw);
    tcflush(fd_, TCIOFLUSH);
  }
  ~QemuMouse() {
    if (fd_ >= 0) close(fd_);
  }
  // The relay answers.
  bool ok() { return fd_ >= 0 && ask("sync") == "ok"; }
  void move(int dx, int dy) { say("mouse_move " + std::to_string(dx) + " " + std::to_string(dy)); }
  void buttons(uint8_t held) { say("mouse_button " + std::to_string(held)); }
  // Steps of the wheel, + up.
  void wheel(int steps) { say("mouse_move 0 0 " + std::to_string(steps)); }
  // The frames at their times (a move, then the buttons where they change), made by now.
  void play(const std::vector<RecordedFrame>& frames) {
    auto start = std::chrono::steady_clock::now();
    for (const RecordedFrame& f : frames) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(f.time));
      if (f.dx || f.dy) move(f.dx, f.dy);
      if (f.buttons != held_) buttons(f.buttons);
      held_ = f.buttons;
    }
    ask("sync");
  }
  // The bytes the mouse was sent since the last call, as QEMU traced them.
  std::vector<int> bytes_sent() {
    std::istringstream answer(ask("mouse-bytes"));
    std::string word;
    answer >> word;
    std::vector<int> bytes;
    for (int b; answer >> b;) bytes.push_back(b);
    return bytes;
  }

 private:
  void say(const std::string& line) {
    std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != ssize_t(text.size())) std::perror("ttyS1");
  }
  std::string ask(const std::string& line) {
    say(line);
    std::string answer;
    for (char c; answer.empty() || answer.back() != '\n';) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10000) != 1 || read(fd_, &c, 1) != 1) return "";
      answer += c;
    }
    answer.pop_back();
    return answer;
  }

  int fd_;
  uint8_t held_ = 0;
};

// Whether `bytes` holds `run`, in a row.
bool sent(const std::vector<int>& bytes, const std::vector<int>& run) {
  return std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) != bytes.end();
}

std::string bytes_text(const std::vector<int>& bytes) {
  std::string text;
  for (int b : bytes) text += ' ' + std::to_string(b);
  return text;
}

std::optional<std::string> psmouse_event_device() {
  for (const auto& e : std::filesystem::directory_iterator("/sys/class/input")) {
    std::string name = e.path().filename();
    if (!name.starts_with("event")) continue;
    std::error_code ec;
    auto driver = std::filesystem::read_symlink(e.path() / "device/device/driver", ec);
    if (!ec && driver.filename() == "psmouse") return "/dev/input/" + name;
  }
  return std::nullopt;
}

TEST(GuestUinput, ListMiceNamesTheMouseAutoTakes) {
  UinputMouse mouse("Norvane guest mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string out = run_output(mtest_path() + " --list-mice");
  EXPECT_NE(
      out.find(mouse.devnode() + "  Norvane guest mouse  (buttons: left right middle)  <- auto"),
      std::string::npos)
      << out;
}

TEST(GuestUinput, ReportRateReadsTheMousesOwnRate) {
  UinputMouse mouse("Norvane guest mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto s = start("auto");
  ASSERT_TRUE(at_main_screen(*s));
  uint8_t held = 0;
  Hand hand{[&](const std::vector<RecordedFrame>& f) {
              mouse.play(recording(f, held));
              held = f.back().buttons;
            },
            *s};
  hand.to_cell(5, 16);  // Report Rate
  ASSERT_TRUE(hand.click());
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 3, 8, " 1)  10 rps/s "); })) << screen(*s);
  s->send("6");  // the emulated mouse at 100 a second
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 2, 20, "Reports in one second"); }));
  // A hand moving the mouse to and fro, a frame every 8 ms: 125 a second.
  std::vector<RecordedFrame> frames;
  for (int i = 0; i < 500; ++i) frames.push_back({i * 8 * kMillisecond, i % 2 ? -1 : 1, 0});
  std::thread player([&] { mouse.play(recording(frames)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  s->wait_for([] { return false; }, 300);  // takes what the program showed meanwhile
  std::string shown = s->view().text(12, 21, 3);
  player.join();
  int rate = std::atoi(shown.c_str());
  EXPECT_NEAR(rate, 125, 6) << "\"" << shown << "\"";
  std::printf("Report Rate of the uinput mouse at 8 ms: \"%s\"\n", shown.c_str());
  s->send(" ");
  ASSERT_TRUE(at_main_screen(*s));
  s->send("q");
  auto status = s->wait_exit(30000);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(GuestUinput, TheDeviceIsGrabbedWhileMtestRunsAndItsGoingAwayIsSaidAfter) {
  UinputMouse mouse("Norvane guest mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto s = start(mouse.devnode());
  ASSERT_TRUE(at_main_screen(*s));
  int fd = open(mouse.devnode().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ioctl(fd, EVIOCGRAB, 1), -1) << "mtest holds it";
  EXPECT_EQ(errno, EBUSY);
  close(fd);
  mouse.unplug();
  s->wait_for([] { return false; }, 1000);
  s->send("q");
  auto status = s->wait_exit(30000);
  ASSERT_TRUE(status.has_value()) << "it goes on without the mouse and ends on a key";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  size_t left = s->output().rfind("\x1b[?1049l");
  size_t said = s->output().find("went away; it moved the emulated mouse no more.");
  ASSERT_NE(said, std::string::npos) << s->output().substr(s->output().size() - 300);
  EXPECT_LT(left, said) << "said once the terminal is given back";
}

TEST(GuestUinput, AUserWithoutReadAccessIsToldWhatToDo) {
  UinputMouse mouse("Norvane guest mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (std::string choice : {std::string("auto"), mouse.devnode()}) {
    auto s = start(choice, {self, "--as-nobody", mtest_path()});
    auto status = s->wait_exit(30000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 2) << choice;
    EXPECT_NE(s->output().find("needs read access to its device"), std::string::npos)
        << s->output();
    EXPECT_EQ(s->output().find("\x1b[?1049h"), std::string::npos) << "no screen was taken";
  }
}

// mtest --report on a device, for `seconds`, while `hand` moves it (from a second after the
// start, so that the device is open by then): standard output, standard error dropped.
std::string report_while(const std::string& args, const std::function<void()>& hand) {
  std::thread player([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    hand();
  });
  std::string out =
      run_output("LANG=C.UTF-8 " + mtest_path() + " --report " + args + " 2>/dev/null");
  player.join();
  return out;
}

// A figure of the report: the number after `name` on its line.
double report_figure(const std::string& out, const std::string& name) {
  size_t at = out.find("  " + name);
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 2 + name.size());
}

TEST(GuestUinput, ReportMeasuresTheMouseFromItsKernelStamps) {
  UinputMouse mouse("Norvane guest mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // 125 a second for 2 s with the report at 1 s skipped, two clicks 5 ms apart (chatter),
  // the wheel up, up and down.
  std::vector<hostmouse::InputEvent> events;
  auto frame = [&](hostmouse::Micros t, std::vector<std::pair<uint16_t, int>> codes,
                   uint16_t type) {
    for (auto [code, value] : codes) events.push_back({t, type, code, value});
    events.push_back({t, EV_SYN, SYN_REPORT, 0});
  };
  for (int i = 0; i <= 250; ++i)
    if (i != 125) frame(i * 8 * kMillisecond, {{REL_X, 2}, {REL_Y, -1}}, EV_REL);
  hostmouse::Micros t = 2200 * kMillisecond;
  for (int press : {1, 0, 1, 0})
    frame(t += press ? 5 * kMillisecond : 60 * kMillisecond, {{BTN_LEFT, press}}, EV_KEY);
  for (int step : {1, 1, -1}) frame(t += 200 * kMillisecond, {{REL_WHEEL, step}}, EV_REL);
  std::string out = report_while("--seconds 5 " + mouse.devnode(), [&] { mouse.play(events); });
  std::printf("%s", out.c_str());
  EXPECT_EQ(out.rfind("mtest --report: Norvane guest mouse (" + mouse.devnode() + ")\n", 0), 0u);
  EXPECT_NE(out.find("  X  moved 500 (net +500), largest in one frame 2 (in 250 frames)\n"),
            std::string::npos);
  EXPECT_EQ(report_figure(out, "frames"), 250) << "every frame, stamped by the kernel";
  EXPECT_NEAR(report_figure(out, "median interval"), 8000, 400);
  EXPECT_GE(report_figure(out, "skipped reports"), 1);
  std::smatch m;
  EXPECT_TRUE(
      std::regex_search(out, m, std::regex("\n  left           2 +[0-9.]+ ms  1 \\(50.0 %\\)")))
      << "the second press 5 ms after a release is chatter";
  EXPECT_NE(out.find("\n  right          0\n  middle         0\n\n"), std::string::npos)
      << "the buttons the device has";
  EXPECT_NE(out.find("  vertical   2 up, 1 down, 0 reversals\n"), std::string::npos);
}

TEST(GuestUinput, ReportTellsAUserWithoutReadAccessWhatToDo) {
  UinputMouse mouse("Norvane guest mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (std::string choice : {std::string("auto"), mouse.devnode()}) {
    std::string out = run_output(self + " --as-nobody " + mtest_path() + " --report " + choice +
                                 " 2>&1; echo status $?");
    EXPECT_NE(out.find("needs read access to its device"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("status 2\n")) << out;
  }
}

// The guest's PS/2 mouse under psmouse, moved by QEMU, as mtest's host mouse; its attributes.
class GuestPsmouse : public testing::Test {
 protected:
  void SetUp() override {
    auto device = psmouse_event_device();
    ASSERT_TRUE(device) << "no PS/2 mouse under psmouse";
    ASSERT_TRUE(qemu.ok()) << "no relay to QEMU's monitor on /dev/ttyS1";
    port = std::filesystem::path("/sys/class/input") / std::filesystem::path(*device).filename() /
           "device/device";
    rate0 = read_file(port / "rate");
    resolution0 = read_file(port / "resolution");
    s = start("auto");
    ASSERT_TRUE(at_main_screen(*s));
    qemu.bytes_sent();  // what psmouse sent it before
  }
  Hand hand() {
    return {[&](const std::vector<RecordedFrame>& frames) { qemu.play(frames); }, *s};
  }
  void open_attribute_screen() {
    Hand h = hand();
    h.to_cell(24, 13);  // PS/2 Mouse Attr.
    ASSERT_TRUE(h.click()) << "the PS/2 mouse's button lit the lamp\n" << screen(*s);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 1, 23, "LEFT Button or KEY to select."); }));
  }
  // Set Report Rate, the `choice`th rate, until the status panel shows `shown`.
  void set_rate(const char* choice, const std::string& shown) {
    s->send("3");
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 3, 8, " 1)  10 rps/s "); }));
    s->send(choice);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 19, 16, shown); })) << screen(*s);
  }
  void set_resolution(const char* choice, const std::string& shown) {
    s->send("4");
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 3, 8, " 1)  1 count/mm "); }));
    s->send(choice);
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 19, 15, shown); })) << screen(*s);
  }
  void expect_put_back() {
    EXPECT_EQ(read_file(port / "rate"), rate0) << "put back at the end";
    EXPECT_EQ(read_file(port / "resolution"), resolution0);
    std::vector<int> bytes = qemu.bytes_sent();
    EXPECT_TRUE(sent(bytes, {0xF3, std::stoi(rate0)})) << "reached the mouse:" << bytes_text(bytes);
    EXPECT_TRUE(sent(bytes, {0xE8, 3})) << bytes_text(bytes);
  }

  QemuMouse qemu;
  std::filesystem::path port;
  std::string rate0, resolution0;
  std::unique_ptr<PtySession> s;
};

// The attribute screen shows the mouse as psmouse keeps it; its settings reach the mouse, and
// the end puts psmouse's back.
TEST_F(GuestPsmouse, TheAttributeScreenShowsAndSetsTheMouseAndTheEndPutsItBack) {
  ASSERT_EQ(resolution0, "200") << "psmouse's own";
  open_attribute_screen();
  EXPECT_TRUE(shows(*s, 19, 15, "   8 Count(s) / mm")) << "200 dots an inch\n" << screen(*s);
  EXPECT_TRUE(
      shows(*s, 19, 16, " " + std::string(3 - rate0.size(), ' ') + rate0 + " Reports per second"));
  set_rate("3", "  40 Reports per second");
  EXPECT_EQ(read_file(port / "rate"), "40");
  set_resolution("2", "   2 Count(s) / mm");
  EXPECT_EQ(read_file(port / "resolution"), "50");
  std::vector<int> bytes = qemu.bytes_sent();
  EXPECT_TRUE(sent(bytes, {0xF3, 40}) && sent(bytes, {0xE8, 1})) << bytes_text(bytes);
  std::printf("psmouse rate %s -> 40, resolution %s -> 50; the mouse was sent%s\n", rate0.c_str(),
              resolution0.c_str(), bytes_text(bytes).c_str());
  s->send("9");
  ASSERT_TRUE(at_main_screen(*s));
  s->send("q");
  ASSERT_TRUE(s->wait_exit(30000).has_value());
  expect_put_back();
}

class GuestPsmouseEnded : public GuestPsmouse, public testing::WithParamInterface<int> {};

// Ended by a signal (SIGHUP: the terminal window closed), mtest still puts the mouse back.
TEST_P(GuestPsmouseEnded, BySignalPutsTheMouseBack) {
  open_attribute_screen();
  set_rate("1", "  10 Reports per second");
  set_resolution("1", "   1 Count(s) / mm");
  ASSERT_EQ(read_file(port / "rate"), "10");
  qemu.bytes_sent();
  kill(s->pid(), GetParam());
  auto status = s->wait_exit(30000);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam());
  expect_put_back();
}

INSTANTIATE_TEST_SUITE_P(Signals, GuestPsmouseEnded, testing::Values(SIGTERM, SIGHUP),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// Stopped (SIGSTOP) for 300 ms while the mouse clicks for 30 ms: the click is seen once mtest
// runs again, as the kernel's stamps say when it happened.
TEST_F(GuestPsmouse, AClickWhileMtestIsStoppedIsSeen) {
  hand().to_cell(5, 16);  // Report Rate
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 43, 19, " 40  Y  128"); })) << screen(*s);
  kill(s->pid(), SIGSTOP);
  qemu.play({{100 * kMillisecond, 0, 0, 1}, {130 * kMillisecond, 0, 0, 0}});
  std::this_thread::sleep_for(std::chrono::milliseconds(170));
  kill(s->pid(), SIGCONT);
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 1, 23, "LEFT Button or KEY to select."); }))
      << "the click opened Report Rate\n"
      << screen(*s);
  s->send("6");
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 2, 20, "Reports in one second"); }));
  s->send(" ");
  ASSERT_TRUE(at_main_screen(*s));
  s->send("q");
  ASSERT_TRUE(s->wait_exit(30000).has_value());
}

// mtest --report on QEMU's own PS/2 mouse under psmouse, moved through QEMU's monitor.
TEST(GuestPsmouseReport, MeasuresThePs2MouseThroughPsmouse) {
  auto device = psmouse_event_device();
  ASSERT_TRUE(device) << "no PS/2 mouse under psmouse";
  QemuMouse qemu;
  ASSERT_TRUE(qemu.ok()) << "no relay to QEMU's monitor on /dev/ttyS1";
  // A move every 10 ms for 2 s, a click, another 10 ms after it, the wheel up, up, down.
  auto hand = [&] {
    std::vector<RecordedFrame> frames;
    for (int i = 0; i < 200; ++i) frames.push_back({i * 10 * kMillisecond, 3, 1});
    const hostmouse::Micros t = 2100 * kMillisecond;
    for (auto [at, held] :
         {std::pair<hostmouse::Micros, uint8_t>{0, 1}, {80, 0}, {90, 1}, {170, 0}})
      frames.push_back({t + at * kMillisecond, 0, 0, held});
    qemu.play(frames);
    for (int steps : {1, 1, -1}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      qemu.wheel(steps);
    }
  };
  std::string out = report_while("--seconds 6 " + *device, hand);
  std::printf("%s", out.c_str());
  EXPECT_NE(out.find("PS/2"), out.find('\n')) << "the heading names psmouse's device";
  EXPECT_NE(out.find("  X  moved 600 (net +600)"), std::string::npos) << "every count";
  EXPECT_NEAR(report_figure(out, "frames"), 200, 10) << "QEMU joins moves that come too fast";
  EXPECT_NEAR(report_figure(out, "median interval"), 10000, 1500);
  std::smatch m;
  EXPECT_TRUE(
      std::regex_search(out, m, std::regex("\n  left           2 +[0-9.]+ ms  1 \\(50.0 %\\)")));
  EXPECT_NE(out.find("\n  side           0\n  extra          0\n"), std::string::npos)
      << "psmouse's Explorer mouse has five buttons";
  EXPECT_NE(out.find("  vertical   2 up, 1 down, 0 reversals\n"), std::string::npos);

  // Counts per inch: three holds over 25.4 mm of 400 counts each.
  auto holds = [&] {
    std::vector<RecordedFrame> frames;
    for (int i = 0; i < 3; ++i) {
      const hostmouse::Micros t = i * 800 * kMillisecond;
      frames.push_back({t, 0, 0, 1});
      for (int k = 1; k <= 40; ++k) frames.push_back({t + k * 10 * kMillisecond, 10, 0, 1});
      frames.push_back({t + 450 * kMillisecond, 0, 0, 0});
    }
    qemu.play(frames);
  };
  out = report_while("--seconds 8 --cpi 25.4 " + *device, holds);
  std::printf("%s", out.c_str());
  EXPECT_NE(out.find("  mean 400 counts per inch, spread 0.0 (0.0 %) over 3 tries\n"),
            std::string::npos);
  EXPECT_TRUE(std::regex_search(
      out, m,
      std::regex(
          "\nmouse:\\*:name:[^\n]*PS/2[^\n]*:\n MOUSE_DPI=400@(8[0-9]|9[0-9]|10[0-9]|11[01])\n")))
      << "a mouse on no USB nor Bluetooth bus is matched by its name";
}

}  // namespace

int main(int argc, char** argv) {
  self = argv[0];
  if (argc >= 3 && std::string(argv[1]) == "--as-nobody") {
    if (setgid(65534) != 0 || setuid(65534) != 0 || execv(argv[2], argv + 2) != 0)
      std::perror("--as-nobody");
    return 3;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
