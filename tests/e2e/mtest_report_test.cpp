// mtest --report as a user runs it: on recordings, with its options, its outputs kept apart
// (the summary and --csv on their own, messages on standard error), and bad input refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

struct TempDir {
  std::filesystem::path dir;
  TempDir() {
    char name[] = "/tmp/mtest-report-XXXXXX";
    dir = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(dir); }
  std::string write(const char* name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  std::string read(const char* name) const {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Runs `mtest --report ARGS` with no terminal: standard input empty, the outputs to files.
Result report(const TempDir& tmp, const std::string& args, const std::string& env = "") {
  const std::string out = tmp.dir / "stdout", err = tmp.dir / "stderr";
  const std::string command = "env -i LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH=/usr/bin:/bin " + env +
                              " " MTEST_PATH " --report " + args + " </dev/null >" + out + " 2>" +
                              err;
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tmp.read("stdout"), tmp.read("stderr")};
}

// A hand on a 125 Hz mouse for two seconds, a report skipped at 1 s; then a click, a click
// 12 ms after it, and the wheel up, down, up; as evemu-record writes it.
std::string recording() {
  std::string text =
      "# EVEMU 1.3\nN: Norvane Test Mouse\nI: 0003 046d c077 0111\n"
      "B: 01 00 00 00 00 00 00 00 00\n";
  char line[80];
  auto event = [&](long t, int type, int code, int value) {
    std::snprintf(line, sizeof line, "E: %ld.%06ld %04x %04x %d\n", t / 1000000, t % 1000000, type,
                  code, value);
    text += line;
  };
  const long start = 1000000;
  for (int i = 0; i <= 250; ++i) {
    if (i == 125) continue;
    const long t = start + i * 8000;
    event(t, 2, 0, 3);
    event(t, 2, 1, -1);
    event(t, 0, 0, 0);
  }
  long t = 3200000;
  for (auto [held, gap] : {std::pair<long, long>{80000, 12000}, {70000, 400000}}) {
    event(t, 1, 0x110, 1);
    event(t, 0, 0, 0);
    event(t += held, 1, 0x110, 0);
    event(t, 0, 0, 0);
    t += gap;
  }
  for (int v : {1, -1, 1}) {
    event(t += 20000, 2, 8, v);
    event(t, 0, 0, 0);
  }
  return text;
}

TEST(Report, ARecordingGivesTheSameReportEveryTime) {
  TempDir tmp;
  const std::string path = tmp.write("hand.events", recording());
  Result first = report(tmp, path);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.rfind("mtest --report: Norvane Test Mouse (" + path + ")\n", 0), 0u);
  EXPECT_NE(first.out.find("  frames              250 in 1 stretch, 249 intervals\n"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("  median interval     8000 µs (125.0 a second)\n"), std::string::npos);
  EXPECT_NE(first.out.find("  skipped reports     1 interval of 1.5 medians or more\n"),
            std::string::npos);
  EXPECT_NE(first.out.find("  left           2      70.000 ms  1 (50.0 %)    12.000 ms\n"),
            std::string::npos);
  EXPECT_NE(first.out.find("  vertical   2 up, 1 down, 1 reversal\n"), std::string::npos);
  EXPECT_EQ(first.err, "") << "a file is read at once: no status, no message";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(report(tmp, path).out, first.out);
}

// A public recording of a PS/2 mouse moved by hand: the report's figures are those its stamps
// give, worked out here from the E: lines alone.
TEST(Report, APublicPs2RecordingGivesTheRateItsStampsGive) {
  const std::string path = std::string(TEST_DATA_DIR) + "/ps2-generic-mouse.events";
  std::ifstream in(path);
  std::vector<long> frames;
  bool moved = false;
  for (std::string line; std::getline(in, line);) {
    long s = 0, us = 0;
    unsigned type = 0, code = 0;
    if (std::sscanf(line.c_str(), "E: %ld.%ld %x %x", &s, &us, &type, &code) != 4) continue;
    if (type == 2) moved = true;
    if (type == 0 && moved) frames.push_back(s * 1000000 + us);
    if (type == 0) moved = false;
  }
  std::vector<long> intervals;
  for (size_t i = 1; i < frames.size(); ++i) intervals.push_back(frames[i] - frames[i - 1]);
  ASSERT_EQ(intervals.size(), 180u);
  ASSERT_LE(*std::max_element(intervals.begin(), intervals.end()), 100000) << "one stretch";
  std::vector<long> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  const long twice_median = sorted[n / 2 - 1] + sorted[n / 2];
  const long total = frames.back() - frames.front();
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "  frames              %zu in 1 stretch, %zu intervals\n"
                "  mean rate           %.1f reports a second\n"
                "  median interval     %ld%s µs (%.1f a second)\n"
                "  1st, 99th pct       %ld, %ld µs\n",
                frames.size(), n, double(n) * 1e6 / double(total), twice_median / 2,
                twice_median % 2 ? ".5" : "", 2e6 / double(twice_median),
                sorted[(n + 99) / 100 - 1], sorted[(99 * n + 99) / 100 - 1]);
  TempDir tmp;
  Result r = report(tmp, "'" + path + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  EXPECT_NE(r.out.find("  longest interval    " + std::to_string(sorted.back()) + " µs\n"),
            std::string::npos);
}

TEST(Report, SecondsChatterAndCsv) {
  TempDir tmp;
  const std::string path = tmp.write("hand.events", recording());
  const std::string csv = tmp.dir / "frames.csv";
  Result r = report(tmp, "--seconds 0.5 --chatter 10 --csv " + csv + " " + path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  frames              63 in 1 stretch, 62 intervals\n"), std::string::npos)
      << "0 to 496 ms: " << r.out;
  const std::string frames = tmp.read("frames.csv");
  EXPECT_EQ(frames.rfind("time_us,dx,dy,wheel,buttons\n0,3,-1,0,0\n8000,3,-1,0,0\n", 0), 0u);
  EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 1 + 63);
  EXPECT_TRUE(frames.ends_with("\n496000,3,-1,0,0\n"));
  EXPECT_EQ(r.out.find("time_us"), std::string::npos) << "the frames go to their file alone";

  r = report(tmp, "--csv /dev/full " + path);
  EXPECT_EQ(r.status, 1) << "a full disk";
  EXPECT_EQ(r.err, "mtest: /dev/full: not written whole: No space left on device\n");
  EXPECT_NE(r.out.find("  frames              250 in 1 stretch"), std::string::npos)
      << "the summary all the same";

  r = report(tmp, "--chatter 10 " + path);
  EXPECT_NE(r.out.find("(chatter: a press less than 10 ms after"), std::string::npos);
  EXPECT_NE(r.out.find("  left           2      70.000 ms  0 (0.0 %)     12.000 ms\n"),
            std::string::npos)
      << "12 ms apart is not less than 10";
}

TEST(Report, CountsPerInchFromThreeHoldsOfTheLeftButton) {
  // Three moves of 127 mm (5 inches) at 125 a second: 4000, 4100 and 3900 counts.
  std::string text = "N: Norvane Test Mouse\nI: 0003 046d c077 0111\n";
  long t = 0;
  char line[80];
  auto event = [&](int type, int code, int value) {
    std::snprintf(line, sizeof line, "E: %ld.%06ld %04x %04x %d\n", t / 1000000, t % 1000000, type,
                  code, value);
    text += line;
  };
  for (int counts : {4000, 4100, 3900}) {
    event(1, 0x110, 1);
    event(0, 0, 0);
    for (int i = 0; i < 100; ++i) {
      t += 8000;
      event(2, 0, counts / 100);
      event(0, 0, 0);
    }
    t += 8000;
    event(1, 0x110, 0);
    event(0, 0, 0);
    t += 2000000;
  }
  TempDir tmp;
  Result r = report(tmp, "--cpi 127 " + tmp.write("cpi.events", text));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Try 1 of 3: hold the left button, move the mouse 127 mm"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("  try 2  4100 counts (x +4100, y +0): 820 counts per inch\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  mean 800 counts per inch, spread 16.3 (2.0 %) over 3 tries\n"),
            std::string::npos);
  EXPECT_TRUE(
      r.out.ends_with("\nmouse:usb:v046dpc077:name:Norvane Test Mouse:\n MOUSE_DPI=800@125\n"))
      << "named by the recording's N: and I: lines: " << r.out;
}

TEST(Report, BadInputIsSaidAndExitsWithTwo) {
  TempDir tmp;
  const std::string good = tmp.write("good.events", "E: 1.0 0002 0000 1\nE: 1.0 0000 0000 0\n");
  const std::string bad = tmp.write("bad.events", "E: 1.0 0002 0000 1\nE: 1.O 0000 0000 0\n");
  const std::pair<std::string, std::string> cases[] = {
      {tmp.dir / "none.events", "none.events: No such file or directory"},
      {bad, "bad.events does not parse: line 2: the time \"1.O\" is not SECONDS.MICROS"},
      {"--seconds 0 " + good,
       "mtest: --seconds: \"0\" is not a number above 0\nUsage: mtest --report"},
      {"--chatter x " + good, "mtest: --chatter: \"x\" is not a number above 0"},
      {"--cpi", "mtest: --cpi needs a value"},
      {"--frobnicate " + good, "mtest: unknown option \"--frobnicate\""},
      {good + " " + good, "mtest: one mouse at a time"},
      {"/dev/null", "mtest: /dev/null is not an input device\n"},
      {tmp.dir.string(), " is neither an input device nor a recording\n"},
      {"--csv " + (tmp.dir / "no/such/dir.csv").string() + " " + good,
       "dir.csv: No such file or directory"},
  };
  for (const auto& [args, message] : cases) {
    Result r = report(tmp, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
  Result r = report(tmp, "", "NORVANE_HOST_MOUSE=" + bad);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("mtest: NORVANE_HOST_MOUSE=" + bad + ": the recording", 0), 0u) << r.err;
}

// A mouse behind a FIFO: a frame of motion every 2 ms, stamped as it is written, until told to
// stop.
class FifoMouse {
 public:
  explicit FifoMouse(const TempDir& tmp) : path_(tmp.dir / "mouse") {
    mkfifo(path_.c_str(), 0600);
    signal(SIGPIPE, SIG_IGN);  // the reader going away is a failed write here
  }
  ~FifoMouse() { stop(); }
  const std::string& path() const { return path_; }
  void start() {
    writer_ = std::thread([this] {
      int fd = open(path_.c_str(), O_WRONLY);
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; !stop_; ++i) {
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(2 * i));
        char line[96];
        const long t = 2000 * i;
        int n =
            std::snprintf(line, sizeof line, "E: %ld.%06ld 0002 0000 1\nE: %ld.%06ld 0000 0000 0\n",
                          t / 1000000, t % 1000000, t / 1000000, t % 1000000);
        if (write(fd, line, size_t(n)) != n) break;  // the reader has gone
      }
      close(fd);
    });
  }
  void stop() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
  }

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

std::unique_ptr<PtySession> start_in_terminal(const std::string& mouse) {
  return std::make_unique<PtySession>(
      std::vector<std::string>{MTEST_PATH, "--report", mouse},
      std::vector<std::string>{"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                               "PATH=/usr/bin:/bin"},
      100, 30);
}

// In a terminal: one status line rewritten in place, then what ends it (q, Enter, Ctrl+C)
// ends it with the summary, the terminal's modes as they were.
TEST(ReportInATerminal, TheStatusLineStaysInPlaceAndEachKeyEndsIt) {
  for (const char* key : {"q", "\r", "\x03"}) {
    TempDir tmp;
    FifoMouse mouse(tmp);
    auto s = start_in_terminal(mouse.path());
    mouse.start();
    ASSERT_TRUE(s->wait_for([&] {
      return s->view().text(0, 1, 40).find("a second now") != std::string::npos;
    })) << s->output();
    EXPECT_FALSE(s->terminal_is_cooked()) << "keys come one at a time while it runs";
    const auto shown = std::chrono::steady_clock::now();
    s->wait_for([] { return false; }, 1500);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count() + 0.25;
    s->send(key);
    auto status = s->wait_exit(10000);
    mouse.stop();
    ASSERT_TRUE(status.has_value()) << key;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << key;
    const std::string& out = s->output();
    size_t rewrites = 0;  // each ends in an erase to the end of the line
    for (size_t at = 0; (at = out.find("\x1b[K", at)) != std::string::npos; ++at) ++rewrites;
    EXPECT_LE(double(rewrites), 4 * seconds + 3) << "at most four times a second";
    EXPECT_GE(rewrites, 4u);
    EXPECT_NE(out.find(" a second now · median 2000 µs · 0 presses\x1b[K"), std::string::npos);
    EXPECT_NE(out.find("\r\x1b[Kmtest --report: "), std::string::npos)
        << "the status line is taken away first";
    EXPECT_TRUE(s->terminal_is_cooked()) << key;
  }
}

TEST(Report, WithoutATerminalTheStatusIsAPlainLineASecond) {
  TempDir tmp;
  FifoMouse mouse(tmp);
  mouse.start();
  Result r = report(tmp, "--seconds 2.5 " + mouse.path());
  mouse.stop();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
  EXPECT_NE(r.err.find("Measuring " + mouse.path() + ": move the mouse; Enter or q ends.\n"),
            std::string::npos);
  const size_t lines = size_t(std::count(r.err.begin(), r.err.end(), '\n'));
  EXPECT_GE(lines, 2u) << r.err;
  EXPECT_LE(lines, 4u) << r.err;
  EXPECT_NE(r.out.find("  median interval     2000 µs (500.0 a second)\n"), std::string::npos)
      << r.out;
}

}  // namespace
