// menutool run beside tmux and beside the command run directly, in one run, each in a
// pseudo-terminal whose output is read as fast as it comes: the wall and processor time of
// floods, and the bytes the outer terminal is sent for a program that scrolls and one that
// redraws. tmux runs with its status line off, so that the program has the same 80 x 24.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "menuedit/document/menu_files.h"
#include "test_documents.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCols = 80, kRows = 24;

// The processor time of a process that has ended and is not reaped yet: its own, and that of
// the children it reaped (the program a layer runs).
struct Cpu {
  double own = 0, children = 0;
};
Cpu ended_cpu(pid_t pid) {
  siginfo_t info{};
  waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks[4] = {};
  for (int i = 3; i <= 17 && fields >> field; ++i) {
    if (i >= 14) ticks[i - 14] = std::stod(field);
  }
  const double tick = double(sysconf(_SC_CLK_TCK));
  return {(ticks[0] + ticks[1]) / tick, (ticks[2] + ticks[3]) / tick};
}

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Where the files of a run go: a menu file, a tmux configuration and socket, the floods.
const fs::path& workspace() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("layers-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    document::MenuDocument doc;
    document::testing::build_edit_copy(doc);
    document::save_compiled_menu(doc, d / "EDIT.KDB");
    std::ofstream(d / "tmux.conf") << "set -g status off\n";
    std::atexit([] { fs::remove_all(workspace()); });
    return d;
  }();
  return dir;
}

// A file of text lines as a log or a listing has them, `megabytes` long.
fs::path text_file(int megabytes) {
  fs::path path = workspace() / ("text-" + std::to_string(megabytes) + ".txt");
  if (fs::exists(path)) return path;
  std::ofstream out(path);
  std::mt19937 random(1);
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyz0123456789 ,.;:-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string line;
  for (size_t size = 0; size < size_t(megabytes) << 20;) {
    line.assign(20 + random() % 60, ' ');
    for (char& c : line) c = letters[random() % letters.size()];
    out << line << '\n';
    size += line.size() + 1;
  }
  return path;
}

// A program in a pseudo-terminal of 80 x 24 whose output is read and counted, not shown.
class Drained {
 public:
  explicit Drained(const std::vector<std::string>& argv) {
    winsize size{};
    size.ws_col = kCols;
    size.ws_row = kRows;
    start_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("TMUX");
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Drained() {
    if (!ended_) {
      kill(pid_, SIGKILL);
      finish();
    }
    close(master_);
  }

  void send(std::string_view bytes) {
    [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
  }
  // Reads until nothing has come for `quiet_ms` or `longest_ms` have gone by.
  void drain(int quiet_ms, int longest_ms = 5000) {
    auto end = Clock::now() + std::chrono::milliseconds(longest_ms);
    while (Clock::now() < end && read_some(quiet_ms)) {
    }
  }
  // Reads until the program's side closes and it ends; the wall time from the start.
  double finish() {
    while (read_some(1000) || !ended_now()) {
    }
    return std::chrono::duration<double>(Clock::now() - start_).count();
  }
  size_t bytes() const { return bytes_; }
  const Cpu& cpu() const { return cpu_; }

 private:
  // False when nothing came in `timeout_ms` or the side is closed.
  bool read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    bytes_ += size_t(n);
    return true;
  }
  bool ended_now() {
    siginfo_t info{};
    if (!ended_ && waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      cpu_ = ended_cpu(pid_);
      waitpid(pid_, nullptr, 0);
      ended_ = true;
    }
    return ended_;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  Cpu cpu_;
  size_t bytes_ = 0;
  Clock::time_point start_;
};

// A tmux server of its own, in the foreground, so that its processor time (and that of the
// program it runs, which it reaps) can be read when it ends.
class TmuxServer {
 public:
  TmuxServer() : socket_((workspace() / ("tmux-" + std::to_string(count_++))).string()) {
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      execlp("tmux", "tmux", "-D", "-S", socket_.c_str(), "-f", (workspace() / "tmux.conf").c_str(),
             nullptr);
      _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(socket_); ++i) usleep(10000);
  }
  ~TmuxServer() { stop(); }
  std::vector<std::string> client(const std::string& command) const {
    return {"tmux",
            "-S",
            socket_,
            "-f",
            (workspace() / "tmux.conf").string(),
            "new-session",
            "-x",
            std::to_string(kCols),
            "-y",
            std::to_string(kRows),
            command};
  }
  // Ends it; its processor time, and its program's.
  Cpu stop() {
    if (pid_ > 0) {
      std::system(("tmux -S " + socket_ + " kill-server >/dev/null 2>&1").c_str());
      cpu_ = ended_cpu(pid_);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      fs::remove(socket_);
    }
    return cpu_;
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
  pid_t pid_ = -1;
  Cpu cpu_;
};

// The command as a shell reads it, for tmux: each word quoted where it needs to be.
std::string joined(const std::vector<std::string>& command) {
  std::string out;
  for (const auto& word : command) {
    const bool plain = word.find_first_of(" ;'\"$") == std::string::npos;
    out += (out.empty() ? "" : " ") + (plain ? word : "'" + word + "'");
  }
  return out;
}

std::vector<std::string> under_menutool(const std::vector<std::string>& command) {
  std::vector<std::string> argv{MENUTOOL_PATH, "run", (workspace() / "EDIT.KDB").string(), "--"};
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

// The layer's own processor time (tmux: its server and its client), and the program's under it.
struct Outcome {
  double wall = 0, cpu = 0, program_cpu = 0;
  size_t bytes = 0;
};

// The command run directly, under tmux and under menutool run; `drive`, when given, plays the
// user and the run then ends when the command does.
enum Layer { kDirect, kTmux, kMenutool };
Outcome run_in(Layer layer, const std::vector<std::string>& command,
               const std::function<void(Drained&)>& drive = {}) {
  std::optional<TmuxServer> tmux;
  if (layer == kTmux) tmux.emplace();
  Drained run(layer == kDirect ? command
              : layer == kTmux ? tmux->client(joined(command))
                               : under_menutool(command));
  if (drive) drive(run);
  Outcome o;
  o.wall = run.finish();
  const Cpu server = tmux ? tmux->stop() : Cpu{};
  o.cpu = layer == kDirect ? 0 : run.cpu().own + server.own;
  o.program_cpu = layer == kDirect ? run.cpu().own : run.cpu().children + server.children;
  o.bytes = run.bytes();
  return o;
}

// A flood: the time it takes each way, averaged over the iterations, and the ratios the goals
// are set in.
void Flood(benchmark::State& state, const std::vector<std::string>& command) {
  const bool tmux = installed("tmux");
  Outcome direct, run, t;
  auto add = [](Outcome& sum, const Outcome& o) {
    sum.wall += o.wall;
    sum.cpu += o.cpu;
    sum.program_cpu += o.program_cpu;
    sum.bytes += o.bytes;
  };
  for (auto _ : state) {
    add(direct, run_in(kDirect, command));
    Outcome one = run_in(kMenutool, command);
    add(run, one);
    if (tmux) add(t, run_in(kTmux, command));
    state.SetIterationTime(one.wall);
  }
  const double n = double(state.iterations());
  auto counters = [&](const std::string& name, const Outcome& o) {
    state.counters[name + "_wall_s"] = o.wall / n;
    state.counters[name + "_program_cpu_s"] = o.program_cpu / n;
    if (name == "direct") return;
    state.counters[name + "_cpu_s"] = o.cpu / n;
    state.counters[name + "_bytes_out"] = double(o.bytes) / n;
  };
  counters("direct", direct);
  counters("menutool", run);
  if (tmux) {
    counters("tmux", t);
    state.counters["menutool_per_tmux_wall"] = run.wall / t.wall;
    state.counters["menutool_per_tmux_cpu"] = run.cpu / t.cpu;
    state.counters["tmux_per_direct_wall"] = t.wall / direct.wall;
  }
  state.SetLabel(tmux ? joined(command)
                      : joined(command) + " (tmux is not installed: not beside it)");
}

void CatFlood(benchmark::State& state) {
  Flood(state, {"cat", text_file(int(state.range(0))).string()});
}
BENCHMARK(CatFlood)
    ->ArgName("megabytes")
    ->Arg(20)
    ->Arg(50)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

void SeqFlood(benchmark::State& state) {
  Flood(state, {"seq", "1", "3000000"});
}
BENCHMARK(SeqFlood)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

// The bytes the outer terminal gets while the user does `steps` to a program, beside tmux.
// `started` waits for the program to have drawn its first screen.
void BytesOut(
    benchmark::State& state, const std::vector<std::string>& command,
    const std::function<void(Drained&)>& steps, const std::string& quit,
    const std::function<void(Drained&)>& started = [](Drained& d) { d.drain(500, 10000); }) {
  const bool tmux = installed("tmux");
  auto measured = [&](Layer layer) {
    size_t counted = 0;
    run_in(layer, command, [&](Drained& d) {
      started(d);
      const size_t before = d.bytes();
      steps(d);
      counted = d.bytes() - before;
      d.send(quit);
    });
    return counted;
  };
  for (auto _ : state) {
    const size_t run = measured(kMenutool);
    state.counters["menutool_bytes"] = double(run);
    if (tmux) {
      const size_t t = measured(kTmux);
      state.counters["tmux_bytes"] = double(t);
      state.counters["menutool_per_tmux"] = double(run) / double(t);
    }
  }
  state.SetLabel(tmux ? joined(command)
                      : joined(command) + " (tmux is not installed: not beside it)");
}

// vim scrolled one line at a time, 200 times (Ctrl+E), each step once the last has shown.
void VimScrollsALine(benchmark::State& state) {
  if (!installed("vim")) {
    state.SkipWithError("vim is not installed (apt-get install vim)");
    return;
  }
  fs::path file = workspace() / "lines.txt";
  {
    std::ofstream out(file);
    for (int i = 1; i <= 1000; ++i) out << "line " << i << " of a file to be scrolled in vim\n";
  }
  BytesOut(
      state, {"vim", "-u", "NONE", "-i", "NONE", "-N", file.string()},
      [](Drained& d) {
        for (int i = 0; i < 200; ++i) {
          d.send("\x05");
          d.drain(30, 1000);
        }
      },
      ":q!\r");
}
BENCHMARK(VimScrollsALine)->Iterations(1)->Unit(benchmark::kSecond);

// Lines printed, then `clear`: the screen blanked is erased, not written blank.
void TextThenClear(benchmark::State& state) {
  BytesOut(
      state, {"sh", "-c", "sleep 0.5; seq 1 20; sleep 0.5; clear; sleep 0.5"},
      [](Drained& d) { d.drain(2000, 1050); }, "", [](Drained& d) { d.drain(2000, 250); });
}
BENCHMARK(TextThenClear)->Iterations(1)->Unit(benchmark::kSecond);

// top redrawing five times a second, for five seconds.
void TopRedraws(benchmark::State& state) {
  BytesOut(
      state, {"top", "-d", "0.2"}, [](Drained& d) { d.drain(10000, 5000); }, "q");
}
BENCHMARK(TopRedraws)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
