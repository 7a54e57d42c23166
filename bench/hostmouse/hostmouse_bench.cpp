// A host mouse's frame to the screen, and what a long recording costs in memory.
//
// FrameReachesTerminal: a frame written to the FIFO mtest reads as its host mouse, stamped as it
// is made (a writer in time), until the terminal shows the pointer's new position: the whole
// path but the kernel's input device (read, playout, the emulated mouse's packet, controller,
// BIOS, driver, program, screen). DeviceFrameReachesTerminal: the same from a uinput mouse, the
// kernel's own path, where /dev/uinput may be written (root, modprobe uinput).
//
// RecordingMemory: mtest's resident memory a few seconds into a 200 MB recording, read from a
// file or piped into a FIFO by cat, beside mtest with no host mouse.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "pty_session.h"
#ifdef NORVANE_UINPUT
#include "uinput_mouse.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<PtySession> start_mtest(const std::string& host_mouse) {
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                  "COLORTERM=truecolor", "PATH=/usr/bin:/bin"};
  if (!host_mouse.empty()) env.push_back("NORVANE_HOST_MOUSE=" + host_mouse);
  return std::make_unique<PtySession>(std::vector<std::string>{MTEST_PATH}, env, 80, 25);
}

bool started(PtySession& s) {
  return s.wait_for([&] { return s.view().text(2, 23, 5) == "Press"; });
}

struct TempDir {
  std::filesystem::path dir;
  TempDir() {
    char name[] = "/tmp/hostmouse-bench-XXXXXX";
    dir = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(dir); }
};

// The stamp of an event made now, on CLOCK_MONOTONIC, as evemu-record writes it.
std::string stamp_now() {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
                .count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(us / 1000000),
                static_cast<long long>(us % 1000000));
  return text;
}

// Moves the pointer 8 pixels right and back by turns, `move` making each move of `counts`, and
// times each until the POSITION box shows it.
void time_moves(benchmark::State& state, PtySession& s,
                const std::function<void(int counts)>& move) {
  bool right = false;
  for (auto _ : state) {
    right = !right;
    const char* x = right ? "328" : "320";  // 8 mickeys: 8 pixels at the default ratio
    auto start = Clock::now();
    move(right ? 8 : -8);
    if (!s.wait_for([&] { return s.view().text(43, 19, 3) == x; })) {
      state.SkipWithError("mtest did not show the move");
      break;
    }
    std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
  }
}

void FrameReachesTerminal(benchmark::State& state) {
  TempDir tmp;
  std::filesystem::path fifo = tmp.dir / "mouse";
  mkfifo(fifo.c_str(), 0600);
  auto s = start_mtest(fifo);
  int writer = open(fifo.c_str(), O_WRONLY);
  auto write_line = [&](const std::string& line) {
    if (write(writer, line.data(), line.size()) != ssize_t(line.size())) std::abort();
  };
  if (!started(*s)) {
    state.SkipWithError("mtest did not start");
    return;
  }
  write_line("E: " + stamp_now() + " 0001 0110 0\nE: " + stamp_now() + " 0000 0000 0\n");
  time_moves(state, *s, [&](int counts) {
    std::string at = stamp_now();
    write_line("E: " + at + " 0002 0000 " + std::to_string(counts) + "\nE: " + at +
               " 0000 0000 0\n");
  });
  close(writer);
  s->send("q");
  s->wait_exit();
}
BENCHMARK(FrameReachesTerminal)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void DeviceFrameReachesTerminal(benchmark::State& state) {
#ifdef NORVANE_UINPUT
  if (access("/dev/uinput", W_OK) != 0) {
    state.SkipWithError("/dev/uinput cannot be written here (root, modprobe uinput)");
    return;
  }
  UinputMouse mouse("Norvane bench mouse");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto s = start_mtest(mouse.devnode());
  if (!started(*s)) {
    state.SkipWithError("mtest did not start");
    return;
  }
  time_moves(state, *s, [&](int counts) {
    mouse.play({{0, 0x02, 0x00, counts}, {0, 0x00, 0x00, 0}});
  });
  s->send("q");
  s->wait_exit();
#else
  state.SkipWithError("built without the uinput mouse of the guest tests");
#endif
}
BENCHMARK(DeviceFrameReachesTerminal)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// Kilobytes of the process's status line `field` (VmRSS, VmHWM).
double status_kb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
  return 0;
}

// A recording of about `bytes` of text: a 125 Hz mouse moving to and fro.
void write_recording(const std::filesystem::path& path, size_t bytes) {
  std::ofstream out(path);
  out << "# EVEMU 1.3\nN: Bench Mouse\nI: 0003 046d c077 0111\n";
  char line[96];
  for (long long i = 0; out.tellp() < std::streamoff(bytes); ++i) {
    long long us = 1000000 + i * 8000;
    std::snprintf(line, sizeof line, "E: %lld.%06lld 0002 0000 %d\nE: %lld.%06lld 0000 0000 0\n",
                  us / 1000000, us % 1000000, i % 2 ? -2 : 2, us / 1000000, us % 1000000);
    out << line;
  }
}

// Resident memory 6 s into the run (the peak too), beside mtest with no host mouse.
void RecordingMemory(benchmark::State& state) {
  const bool fifo = state.range(0) == 1;
  TempDir tmp;
  const std::filesystem::path file = tmp.dir / "long.events";
  write_recording(file, 200u << 20);
  auto measure = [&](const std::string& host_mouse, const std::function<void()>& feed) {
    auto s = start_mtest(host_mouse);
    feed();
    if (!started(*s)) return std::pair(0.0, 0.0);
    s->wait_for([] { return false; }, 6000);
    std::pair kb(status_kb(s->pid(), "VmRSS"), status_kb(s->pid(), "VmHWM"));
    s->send("q");
    s->wait_exit();
    return kb;
  };
  for (auto _ : state) {
    auto idle = measure("", [] {});
    std::pair<double, double> played;
    if (fifo) {
      const std::filesystem::path path = tmp.dir / "mouse";
      mkfifo(path.c_str(), 0600);
      pid_t cat = -1;
      played = measure(path, [&] {
        cat = fork();
        if (cat == 0) {
          execlp("sh", "sh", "-c",
                 ("cat '" + file.string() + "' > '" + path.string() + "'").c_str(), nullptr);
          _exit(127);
        }
      });
      kill(cat, SIGTERM);
      waitpid(cat, nullptr, 0);
    } else {
      played = measure(file, [] {});
    }
    state.counters["idle_rss_kb"] = idle.first;
    state.counters["rss_kb"] = played.first;
    state.counters["peak_rss_kb"] = played.second;
    state.counters["rss_over_idle_kb"] = played.first - idle.first;
  }
}
BENCHMARK(RecordingMemory)
    ->ArgName("fifo")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
