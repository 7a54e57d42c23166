// Report Rate through a real terminal while other processes keep busy the one processor that
// the program and the terminal's side share, or while the program is stopped outright, and a
// host mouse's recording that comes late or in bursts: a host that wakes late, or a writer that
// is late, costs no reports and no clicks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mtest_session.h"
#include "spinning.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pins this process (and so the program it starts) to the processor it runs on, as taskset
// does, and starts processes there that never stop computing.
class BusyProcessor {
 public:
  explicit BusyProcessor(int loads) : saved_(pin_here()), loads_(loads) {}
  ~BusyProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }
  BusyProcessor(const BusyProcessor&) = delete;
  BusyProcessor& operator=(const BusyProcessor&) = delete;

 private:
  // The affinity this process had.
  static cpu_set_t pin_here() {
    cpu_set_t saved, one;
    sched_getaffinity(0, sizeof saved, &saved);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    return saved;
  }

  cpu_set_t saved_;
  Spinning loads_;  // started once pinned, on that processor
};

// A hand that keeps the mouse moving round a rectangle, a cell every few milliseconds, while
// `look` reads the screen. Round, not to and fro: a hand that turns back stops for a moment,
// and a mouse that stands still has nothing to report.
class Hand {
 public:
  explicit Hand(PtySession& s) : s_(s) {}
  void move_for(
      std::chrono::milliseconds length, const std::function<void()>& look = [] {}) {
    auto end = Clock::now() + length;
    while (Clock::now() < end) {
      step();
      s_.send(sgr(35, col_, row_));
      s_.wait_for([] { return false; }, 4);
      look();
    }
  }
  bool move_until(const std::function<bool()>& done) {
    for (int i = 0; i < 50; ++i) {
      move_for(std::chrono::milliseconds(200));
      if (done()) return true;
    }
    return false;
  }

 private:
  void step() {
    if (row_ == kTop && col_ < kRight) {
      ++col_;
    } else if (col_ == kRight && row_ < kBottom) {
      ++row_;
    } else if (row_ == kBottom && col_ > kLeft) {
      --col_;
    } else {
      --row_;
    }
  }
  static constexpr int kLeft = 5, kRight = 74, kTop = 3, kBottom = 20;
  PtySession& s_;
  int col_ = kLeft, row_ = kTop;
};

// Set to 200 and then to 100 reports a second, every pass of the alarm method reads the rate
// within 2 %, while two processes that never wait share the processor with the program and
// the terminal's side, so that the program often runs late.
TEST(MtestUnderLoad, ReportRateReadsTheRateSetWhileTheProcessorIsBusy) {
  BusyProcessor busy(2);
  auto s = start();
  ASSERT_TRUE(at_main_screen(*s));
  ASSERT_TRUE(click(*s, 5, 16));  // Report Rate
  Hand hand(*s);
  const std::pair<const char*, int> rates[] = {{"7", 200}, {"6", 100}};
  for (const auto& [key, rate] : rates) {
    ASSERT_TRUE(hand.move_until([&] { return shows(*s, 1, 23, "LEFT Button or KEY to select."); }));
    s->send(key);
    ASSERT_TRUE(hand.move_until([&] { return shows(*s, 2, 20, "Reports in one second"); }));
    hand.move_for(std::chrono::milliseconds(2500));  // a pass may have begun before the motion
    std::set<std::string> shown;
    hand.move_for(std::chrono::seconds(6), [&] { shown.insert(s->view().text(12, 21, 3)); });
    ASSERT_FALSE(shown.empty());
    for (const std::string& value : shown)
      EXPECT_NEAR(std::stoi(value), rate, rate * 0.02) << "set to " << rate;
    // Another key leads back to the list after the pass, the space bar back to the grid.
    s->send(rate == rates[1].second ? " " : "x");
  }
  ASSERT_TRUE(hand.move_until([&] { return at_main_screen(*s); }));
  s->send("q");
  ASSERT_TRUE(s->wait_exit().has_value());
}

// A host mouse's recording written into a FIFO, in the text of evemu-record, stamped on a clock
// of its own (the recording machine's): its time zero is when mtest reads its first frame.
class RecordingFifo {
 public:
  struct Frame {
    std::chrono::microseconds at;
    int dx = 0, dy = 0;
    int left = -1;  // the left button's change: 1 pressed, 0 released, -1 none
  };

  RecordingFifo() {
    // A writer still writing when the program ends is told so by its write, not killed.
    std::signal(SIGPIPE, SIG_IGN);
    char dir[] = "/tmp/mtest-fifo-XXXXXX";
    path_ = std::filesystem::path(mkdtemp(dir)) / "mouse";
    mkfifo(path_.c_str(), 0600);
  }
  ~RecordingFifo() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
    if (fd_ >= 0) close(fd_);
    std::filesystem::remove_all(path_.parent_path());
  }
  RecordingFifo(const RecordingFifo&) = delete;
  RecordingFifo& operator=(const RecordingFifo&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Once the program has opened it for reading.
  void open_for_writing() { fd_ = open(path_.c_str(), O_WRONLY); }
  // A frame: the relative motion and the left button's change, if any, then SYN_REPORT; stamped
  // 7200 s into the recording machine's clock.
  static std::string text(const Frame& f) {
    const auto at = f.at + std::chrono::seconds(7200);
    std::string text;
    auto event = [&](int type, int code, int value) {
      char line[64];
      std::snprintf(line, sizeof line, "E: %lld.%06lld %04x %04x %d\n",
                    static_cast<long long>(at.count() / 1000000),
                    static_cast<long long>(at.count() % 1000000), type, code, value);
      text += line;
    };
    if (f.dx) event(0x02, 0x00, f.dx);
    if (f.dy) event(0x02, 0x01, f.dy);
    if (f.left >= 0) event(0x01, 0x110, f.left);
    event(0x00, 0x00, 0);
    return text;
  }
  static std::string text(const std::vector<Frame>& frames) {
    std::string all;
    for (const Frame& f : frames) all += text(f);
    return all;
  }
  void write_now(const std::string& text) const {
    ASSERT_EQ(write(fd_, text.data(), text.size()), ssize_t(text.size()));
  }
  // Written on by a thread of its own, as fast as the program reads.
  void write_behind(std::string text) {
    writer_ = std::thread([this, text = std::move(text)] { write_all(text); });
  }
  // Written by a thread of its own as a writer that flushes every `burst` does: the frames made
  // in each burst's time (from now on, at their stamps) all at its end.
  void write_in_bursts(std::vector<Frame> frames, std::chrono::milliseconds burst) {
    writer_ = std::thread([this, frames = std::move(frames), burst] {
      const auto start = Clock::now();
      size_t next = 0;
      for (auto end = burst; next < frames.size() && !stop_; end += burst) {
        std::this_thread::sleep_until(start + end);
        std::string text;
        for (; next < frames.size() && frames[next].at < end; ++next)
          text += this->text(frames[next]);
        write_all(text);
      }
    });
  }

 private:
  void write_all(const std::string& text) const {
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(fd_, text.data() + at, text.size() - at);
      if (n <= 0) return;
      at += size_t(n);
    }
  }

  std::filesystem::path path_;
  int fd_ = -1;
  std::thread writer_;
  std::atomic<bool> stop_ = false;
};

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A hand on the host mouse from the driver's centre (320, 100) onto Report Rate (5, 16): 276
// mickeys left and 64 down at the ratio 8 and 16, a frame every 8 ms.
std::vector<RecordingFifo::Frame> onto_report_rate(microseconds from = {}) {
  std::vector<RecordingFifo::Frame> frames;
  for (int i = 0; i < 4; ++i) frames.push_back({from + i * milliseconds(8), -69, 16});
  return frames;
}

// The mouse moved to and fro (2 counts across) every 8 ms: 125 reports a second.
void to_and_fro(std::vector<RecordingFifo::Frame>& frames, microseconds from, int count) {
  for (int i = 0; i < count; ++i) frames.push_back({from + i * milliseconds(8), i % 2 ? -2 : 2});
}

// The values Report Rate shows over `length`, whole ones only (not halfway through a redraw).
std::set<std::string> rates_shown(PtySession& s, std::chrono::milliseconds length) {
  std::set<std::string> shown;
  for (auto end = Clock::now() + length; Clock::now() < end;) {
    s.pump(10);
    if (shows(s, 2, 20, "Reports in one second")) shown.insert(s.view().text(12, 21, 3));
  }
  return shown;
}

// mtest at its main screen with a FIFO as its host mouse, not yet written to.
class FifoMouse : public testing::Test {
 protected:
  void SetUp() override {
    s = start({"NORVANE_HOST_MOUSE=" + fifo.path().string()});
    ASSERT_TRUE(at_main_screen(*s));
  }
  // Written in time from here on: the stamp of a frame made now.
  void write_in_time() {
    fifo.open_for_writing();
    zero = Clock::now();
  }
  microseconds now() const { return std::chrono::duration_cast<microseconds>(Clock::now() - zero); }
  void pointer_onto_report_rate() {
    fifo.write_now(RecordingFifo::text(onto_report_rate(now())));
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 43, 19, " 40  Y  128"); }));
  }
  bool report_rate_opened() {
    return s->wait_for([&] { return shows(*s, 1, 23, "LEFT Button or KEY to select."); }, 5000);
  }
  // 100 a second for the emulated mouse (the host mouse reports at its own pace), and the
  // measurement under way.
  void measure() {
    s->send("6");
    ASSERT_TRUE(s->wait_for([&] { return shows(*s, 2, 20, "Reports in one second"); }));
  }
  // Out of the measurement and the program.
  void quit() {
    s->send(" ");
    ASSERT_TRUE(at_main_screen(*s));
    s->send("q");
    ASSERT_TRUE(s->wait_exit().has_value());
  }

  RecordingFifo fifo;
  std::unique_ptr<PtySession> s;
  Clock::time_point zero;
};

// A writer that starts 3 s after mtest and flushes every 64 ms: every one-second window of
// Report Rate reads the mouse's 125 a second, and a 30 ms click within one burst opens the cell.
TEST_F(FifoMouse, ABurstyWriterStartedLateKeepsItsPaceAndItsClicks) {
  std::this_thread::sleep_for(std::chrono::seconds(3));
  fifo.open_for_writing();
  std::vector<RecordingFifo::Frame> frames = onto_report_rate();
  to_and_fro(frames, milliseconds(32), 2500);
  // Pressed and released within the burst of 640-704 ms.
  frames.push_back({milliseconds(645), 0, 0, 1});
  frames.push_back({milliseconds(675), 0, 0, 0});
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return a.at < b.at; });
  fifo.write_in_bursts(std::move(frames), milliseconds(64));
  ASSERT_TRUE(report_rate_opened()) << "the click opened Report Rate";
  measure();
  std::this_thread::sleep_for(milliseconds(1200));  // a pass may have begun before the list went
  std::set<std::string> shown = rates_shown(*s, milliseconds(8000));
  ASSERT_FALSE(shown.empty());
  for (const std::string& value : shown) EXPECT_NEAR(std::stoi(value), 125, 1) << value;
  quit();
}

// mtest stopped (SIGSTOP) for 300 ms while the mouse clicks for 30 ms: the click is seen, as
// the frames made meanwhile play at their stamps once it runs again.
TEST_F(FifoMouse, AClickWhileTheProgramIsStoppedIsSeen) {
  write_in_time();
  pointer_onto_report_rate();
  kill(s->pid(), SIGSTOP);
  std::this_thread::sleep_for(milliseconds(100));
  fifo.write_now(RecordingFifo::text({now(), 0, 0, 1}));
  std::this_thread::sleep_for(milliseconds(30));
  fifo.write_now(RecordingFifo::text({now(), 0, 0, 0}));
  std::this_thread::sleep_for(milliseconds(170));
  kill(s->pid(), SIGCONT);
  ASSERT_TRUE(report_rate_opened()) << "the click opened Report Rate";
  measure();
  quit();
}

// A host mouse's reports count in the second the device made them, however late the program
// reads them: mtest stopped for longer than a pass of the alarm method still reads the
// recording's 125 a second in every pass, the one it was stopped in too.
TEST_F(FifoMouse, ReportsCountInTheSecondTheyWereMadeWhenTheProgramIsStopped) {
  write_in_time();
  pointer_onto_report_rate();
  fifo.write_now(RecordingFifo::text({now(), 0, 0, 1}));
  ASSERT_TRUE(s->wait_for([&] { return s->view().cell(60, 12).bg == kRed; }));
  fifo.write_now(RecordingFifo::text({now(), 0, 0, 0}));
  ASSERT_TRUE(report_rate_opened());
  measure();
  // A frame every 8 ms from half a second on, for 12 seconds, written ahead as fast as it goes.
  std::vector<RecordingFifo::Frame> frames;
  to_and_fro(frames, now() + milliseconds(500), 1500);
  fifo.write_behind(RecordingFifo::text(frames));
  std::this_thread::sleep_for(milliseconds(3000));
  EXPECT_EQ(rates_shown(*s, milliseconds(1500)), std::set<std::string>{"125"});
  // Stopped for longer than a pass: at least one alarm falls in the time it does not run.
  kill(s->pid(), SIGSTOP);
  std::this_thread::sleep_for(milliseconds(1300));
  kill(s->pid(), SIGCONT);
  EXPECT_EQ(rates_shown(*s, milliseconds(1500)), std::set<std::string>{"125"})
      << "the pass the program was stopped in, and the next";
  quit();
}

}  // namespace
