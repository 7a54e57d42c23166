// mtest on a real Linux kernel, run inside a throw-away guest (tests/guest/run): a uinput
// mouse and the guest's PS/2 mouse under psmouse as the host mouse, mtest in a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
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

// The guest's PS/2 mouse moved from inside: the controller's command D3 puts a byte in its
// output buffer as if the mouse had sent it, and psmouse reads it as the mouse's.
class Ps2Injector {
 public:
  Ps2Injector() : fd_(open("/dev/port", O_RDWR)) {}
  ~Ps2Injector() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // One packet of the ImPS/2 Explorer protocol the guest's psmouse speaks: four bytes, the
  // wheel's steps (+ up) in the last one's low four bits, + towards the user.
  void packet(int dx, int dy, uint8_t buttons, int wheel = 0) {
    int up = -dy;
    uint8_t first = uint8_t(0x08 | (buttons & 7) | (dx < 0 ? 0x10 : 0) | (up < 0 ? 0x20 : 0));
    for (uint8_t b : {first, uint8_t(dx & 0xFF), uint8_t(up & 0xFF), uint8_t(-wheel & 0x0F)})
      aux_byte(b);
  }

 private:
  // Until the status bits in `mask` are clear: 0x02 the controller has taken what was written,
  // 0x01 the kernel has read the byte in the output buffer.
  void wait_clear(uint8_t mask) {
    uint8_t status = mask;
    for (int i = 0; i < 100000 && (status & mask); ++i) pread(fd_, &status, 1, 0x64);
  }
  void aux_byte(uint8_t b) {
    uint8_t command = 0xD3;
    // A byte put in while the last is still unread would take its place, and psmouse would
    // lose its step in the packets.
    wait_clear(0x03);
    pwrite(fd_, &command, 1, 0x64);
    wait_clear(0x02);
    pwrite(fd_, &b, 1, 0x60);
  }
  int fd_;
};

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

TEST(GuestPsmouse, ReportMeasuresThePs2MouseThroughPsmouse) {
  auto device = psmouse_event_device();
  ASSERT_TRUE(device) << "no PS/2 mouse under psmouse";
  Ps2Injector ps2;
  ASSERT_TRUE(ps2.ok()) << "/dev/port";
  // A packet every 10 ms for 2 s, a click, another 10 ms after it, the wheel up, up, down.
  auto hand = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    int tick = 0;
    auto at = [&](int ms, int dx, int dy, uint8_t buttons, int wheel = 0) {
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(tick += ms));
      ps2.packet(dx, dy, buttons, wheel);
    };
    for (int i = 0; i < 200; ++i) at(i ? 10 : 0, 3, 1, 0);
    for (int b : {1, 0, 1, 0}) at(b ? 10 : 80, 0, 0, uint8_t(b));
    for (int w : {1, 1, -1}) at(200, 0, 0, 0, w);
  };
  std::string out = report_while("--seconds 6 " + *device, hand);
  std::printf("%s", out.c_str());
  EXPECT_NE(out.find("PS/2"), out.find('\n')) << "the heading names psmouse's device";
  EXPECT_NE(out.find("  X  moved 600 (net +600), largest in one frame 3 (in 200 frames)\n"),
            std::string::npos);
  EXPECT_EQ(report_figure(out, "frames"), 200);
  EXPECT_NEAR(report_figure(out, "median interval"), 10000, 1000);
  std::smatch m;
  EXPECT_TRUE(
      std::regex_search(out, m, std::regex("\n  left           2 +[0-9.]+ ms  1 \\(50.0 %\\)")));
  EXPECT_NE(out.find("\n  side           0\n  extra          0\n"), std::string::npos)
      << "psmouse's Explorer mouse has five buttons";
  EXPECT_NE(out.find("  vertical   2 up, 1 down, 0 reversals\n"), std::string::npos);

  // Counts per inch: three holds over 25.4 mm of 400 counts each.
  auto holds = [&] {
    for (int i = 0; i < 3; ++i) {
      ps2.packet(0, 0, 1);
      for (int k = 0; k < 40; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ps2.packet(10, 0, 1);
      }
      ps2.packet(0, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  };
  out = report_while("--seconds 8 --cpi 25.4 " + *device, holds);
  std::printf("%s", out.c_str());
  EXPECT_NE(out.find("  mean 400 counts per inch, spread 0.0 (0.0 %) over 3 tries\n"),
            std::string::npos);
  EXPECT_TRUE(std::regex_search(
      out, m,
      std::regex("\nmouse:\\*:name:[^\n]*PS/2[^\n]*:\n MOUSE_DPI=400@(9[0-9]|10[0-9]|11[01])\n")))
      << "a mouse on no USB nor Bluetooth bus is matched by its name";
}

TEST(GuestPsmouse, SetReportRateAndResolutionSetThePs2MouseAndTheEndPutsThemBack) {
  auto device = psmouse_event_device();
  ASSERT_TRUE(device) << "no PS/2 mouse under psmouse";
  Ps2Injector ps2;
  ASSERT_TRUE(ps2.ok()) << "/dev/port";
  std::filesystem::path port = std::filesystem::path("/sys/class/input") /
                               std::filesystem::path(*device).filename() / "device/device";
  std::string rate0 = read_file(port / "rate"), resolution0 = read_file(port / "resolution");
  auto s = start("auto");
  ASSERT_TRUE(at_main_screen(*s));
  Hand hand{[&](const std::vector<RecordedFrame>& frames) {
              for (const RecordedFrame& f : frames) ps2.packet(f.dx, f.dy, f.buttons);
            },
            *s};
  hand.to_cell(24, 13);  // PS/2 Mouse Attr.
  ASSERT_TRUE(hand.click()) << "the PS/2 mouse's button lit the lamp";
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 1, 23, "LEFT Button or KEY to select."); }));
  s->send("3");  // Set Report Rate
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 3, 8, " 1)  10 rps/s "); }));
  s->send("3");  // 40
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 19, 16, "  40 Reports per second"); }));
  EXPECT_EQ(read_file(port / "rate"), "40");
  s->send("4");  // Set Resolution
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 3, 8, " 1)  1 count/mm "); }));
  s->send("2");  // 2 counts a millimetre: 50 dots an inch
  ASSERT_TRUE(s->wait_for([&] { return shows(*s, 19, 15, "   2 Count(s) / mm"); }));
  EXPECT_EQ(read_file(port / "resolution"), "50");
  std::printf("psmouse rate %s -> 40, resolution %s -> 50\n", rate0.c_str(), resolution0.c_str());
  s->send("9");
  ASSERT_TRUE(at_main_screen(*s));
  s->send("q");
  ASSERT_TRUE(s->wait_exit(30000).has_value());
  EXPECT_EQ(read_file(port / "rate"), rate0) << "put back at the end";
  EXPECT_EQ(read_file(port / "resolution"), resolution0);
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
