// What the terminal host sends and how fast: bytes per pointer move (beside the least a
// terminal must be sent) and per full screen, the time a move takes to reach the terminal (in
// mtest and menuedit, beside a raw cat that echoes it), the processor time while mtest waits
// and for a 1,000 Hz mouse (beside the raw cat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cpu_while_waiting.h"
#include "kit/screen.h"
#include "kit/services.h"
#include "menuedit/ui/editor.h"
#include "mtest/ps2/machine_hardware.h"
#include "mtest/shell.h"
#include "pc/host/frame_writer.h"
#include "pc/host/scripted_host.h"
#include "pc/machine.h"
#include "pty_session.h"

namespace {

// The screen before and after one move of the pointer, as the machine presents them.
struct Move {
  pc::Frame before, after;
};

template <typename Program>
Move scripted_move(int from_col, int from_row, int to_col, int to_row, Program run) {
  pc::ScriptedHost host;
  host.wait_ms(3000).move_to_cell(from_col, from_row).wait_ms(300).checkpoint("before");
  host.move_to_cell(to_col, to_row).wait_ms(300).checkpoint("after");
  pc::Settings settings;
  settings.drives = {{'C', std::filesystem::temp_directory_path()}};
  pc::Machine machine(settings, host);
  try {
    run(machine);
  } catch (const pc::ScriptEnded&) {
  }
  return {host.at("before").frame, host.at("after").frame};
}

void run_mtest(pc::Machine& machine) {
  kit::Screen screen(machine, kit::Variant::tester());
  kit::Services services(machine);
  mtest::MachineHardware hardware(machine);
  mtest::TestProgram(screen, services, hardware).run();
}

void run_menuedit(pc::Machine& machine) {
  kit::Screen screen(machine, kit::Variant::editor());
  kit::Services services(machine);
  menuedit::Editor(screen, services).run();
}

// mtest's main screen: the pointer one cell on over the grid, and the POSITION digits.
Move mtest_grid() {
  return scripted_move(20, 10, 21, 10, run_mtest);
}
// menuedit's main screen: the pointer alone, over a blank row.
Move menuedit_pointer() {
  return scripted_move(20, 3, 21, 3, run_menuedit);
}
// The File box: from Load to Save, the highlight and the status line's hint change.
Move menuedit_hover() {
  pc::ScriptedHost host;
  host.wait_ms(50).click_cell(58, 1).wait_ms(50).move_to_cell(62, 3).wait_ms(300);
  host.checkpoint("before").move_to_cell(62, 4).wait_ms(300).checkpoint("after");
  pc::Settings settings;
  settings.drives = {{'C', std::filesystem::temp_directory_path()}};
  pc::Machine machine(settings, host);
  try {
    run_menuedit(machine);
  } catch (const pc::ScriptEnded&) {
  }
  return {host.at("before").frame, host.at("after").frame};
}

// The least a terminal must be sent for a change, the measure the writer is held to: for
// each run of changed cells the cheapest plain cursor motion, an SGR with only the colours
// that change, and the characters.
class Bound {
 public:
  explicit Bound(bool truecolor) : truecolor_(truecolor) {}

  size_t bytes(const pc::Frame& from, const pc::Frame& to) {
    size_t total = 0;
    for (int row = 0; row < pc::kRows; ++row) {
      for (int col = 0; col < pc::kColumns; ++col) {
        uint16_t word = to.shown_at(col, row);
        if (word == from.shown_at(col, row)) continue;
        if (col != col_ || row != row_) total += motion(col, row);
        total += sgr(word >> 8) + term::glyph(uint8_t(word & 0xFF), true).size();
        col_ = col + 1;
        row_ = row;
      }
    }
    return total;
  }

 private:
  static size_t digits(int n) { return std::to_string(n).size(); }
  size_t motion(int col, int row) const {
    size_t cup = 4 + digits(row + 1) + digits(col + 1);
    if (row != row_) return cup;
    size_t cha = 3 + digits(col + 1);
    int n = std::abs(col - col_);
    size_t relative = n == 1 ? 3 : 3 + digits(n);
    return std::min({cup, cha, relative});
  }
  // A colour's SGR parameter: 38;2;R;G;B or 48;2;R;G;B, else two digits.
  size_t colour(int c) const {
    if (!truecolor_) return 2;
    auto rgb = term::vga_colour(c);
    return 7 + digits(rgb[0]) + digits(rgb[1]) + digits(rgb[2]);
  }
  size_t sgr(int attr) {
    if (attr == pen_) return 0;
    size_t parts = 0, count = 0;
    if (pen_ < 0 || (attr & 15) != (pen_ & 15)) parts += colour(attr & 15), ++count;
    if (pen_ < 0 || (attr >> 4 & 7) != (pen_ >> 4 & 7)) parts += colour(attr >> 4 & 7), ++count;
    if (pen_ >= 0 && (attr & 0x80) != (pen_ & 0x80)) parts += attr & 0x80 ? 1 : 2, ++count;
    pen_ = attr;
    return count == 0 ? 0 : 3 + parts + (count - 1);
  }
  bool truecolor_;
  int col_ = -1, row_ = -1, pen_ = -1;
};

using Scene = Move (*)();
const Scene kScenes[] = {mtest_grid, menuedit_pointer, menuedit_hover};
const char* const kSceneNames[] = {"mtest_grid", "menuedit_pointer", "menuedit_hover"};

// Back and forth between the two screens of a move: the bytes the writer sends for each,
// beside the bound.
void OneMove(benchmark::State& state) {
  bool truecolor = state.range(1) != 0;
  Move move = kScenes[state.range(0)]();
  state.SetLabel(kSceneNames[state.range(0)]);
  // The bound of a move there and of the move back, once the pen and the cursor stand where
  // a move leaves them.
  Bound bound(truecolor);
  bound.bytes(pc::Frame{}, move.before);
  bound.bytes(move.before, move.after);
  bound.bytes(move.after, move.before);
  size_t there = bound.bytes(move.before, move.after), back = bound.bytes(move.after, move.before);
  pc::FrameWriter writer({true, truecolor});
  std::string out;
  writer.render(move.before, out);
  size_t bytes = 0;
  bool forth = true;
  for (auto _ : state) {
    out.clear();
    writer.render(forth ? move.after : move.before, out);
    bytes += out.size();
    forth = !forth;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_move"] = double(bytes) / double(state.iterations());
  state.counters["bound"] = double(there + back) / 2;
}
BENCHMARK(OneMove)->ArgNames({"scene", "truecolor"})->ArgsProduct({{0, 1, 2}, {0, 1}});

void FullScreen(benchmark::State& state) {
  pc::FrameWriter writer({true, state.range(0) != 0});
  pc::Frame frame = mtest_grid().before;
  std::string out;
  for (auto _ : state) {
    writer.invalidate();
    out.clear();
    writer.render(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
}
BENCHMARK(FullScreen)->ArgName("truecolor")->Arg(0)->Arg(1);

const std::vector<std::string> kEnvironment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                               "LC_ALL=C.UTF-8", "COLORTERM=truecolor",
                                               "PATH=/usr/bin:/bin"};

std::unique_ptr<PtySession> mtest_at_main_screen() {
  auto session =
      std::make_unique<PtySession>(std::vector<std::string>{MTEST_PATH}, kEnvironment, 80, 25);
  session->wait_for([&] { return session->view().text(2, 23, 5) == "Press"; });
  return session;
}

std::unique_ptr<PtySession> menuedit_at_main_screen() {
  auto session =
      std::make_unique<PtySession>(std::vector<std::string>{MENUEDIT_PATH}, kEnvironment, 80, 25);
  session->wait_for([&] { return session->view().text(58, 1, 4) == "File"; });
  return session;
}

// The terminal's own echo of what is typed, for the least a program can take: cat in raw mode.
std::unique_ptr<PtySession> raw_cat() {
  auto session = std::make_unique<PtySession>(
      std::vector<std::string>{"/bin/sh", "-c", "stty raw -echo && echo ready && exec cat"},
      kEnvironment, 80, 25);
  session->wait_for([&] { return session->output().find("ready") != std::string::npos; });
  return session;
}

// A move sent as soon as the last one shows: the time from the report written to the terminal
// to the screen that shows it, its median, and the bytes it costs.
void chase(benchmark::State& state, PtySession& s, int row,
           const std::function<bool(int col)>& shows) {
  int col = 20;
  size_t bytes = 0;
  std::vector<double> took;
  for (auto _ : state) {
    col = col == 20 ? 21 : 20;
    size_t before = s.output().size();
    auto start = std::chrono::steady_clock::now();
    s.send(motion_report(col, row));
    if (!s.wait_for([&] { return shows(col); })) {
      state.SkipWithError("the move did not show");
      return;
    }
    std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(t.count());
    took.push_back(t.count() * 1000);
    bytes += s.output().size() - before;
  }
  std::sort(took.begin(), took.end());
  state.counters["median_ms"] = took.empty() ? 0 : took[took.size() / 2];
  state.counters["bytes_per_move"] = double(bytes) / double(state.iterations());
}

// mtest: the POSITION box shows the pointer's X (the pointer cell comes in the same write).
void MoveReachesTerminal(benchmark::State& state) {
  auto s = mtest_at_main_screen();
  chase(state, *s, 10,
        [&](int col) { return s->view().text(43, 19, 3) == std::to_string(col * 8); });
}
BENCHMARK(MoveReachesTerminal)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// menuedit: the pointer's cell over a blank row, inverted.
void MenueditMoveReachesTerminal(benchmark::State& state) {
  auto s = menuedit_at_main_screen();
  chase(state, *s, 3, [&](int col) {
    const auto plain = s->view().cell(40, 3).bg;
    return s->view().cell(col, 3).bg != plain && s->view().cell(col == 20 ? 21 : 20, 3).bg == plain;
  });
}
BENCHMARK(MenueditMoveReachesTerminal)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

bool echoed(PtySession& s, int col, int row) {
  return s.output().ends_with(motion_report(col, row));
}

void RawCatMoveReachesTerminal(benchmark::State& state) {
  auto s = raw_cat();
  chase(state, *s, 10, [&](int col) { return echoed(*s, col, 10); });
}
BENCHMARK(RawCatMoveReachesTerminal)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void CpuWhileWaitingAtMainScreen(benchmark::State& state) {
  measure_cpu_while_waiting(state, *mtest_at_main_screen());
}
BENCHMARK(CpuWhileWaitingAtMainScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void ReportStreamAtMainScreen(benchmark::State& state) {
  auto s = mtest_at_main_screen();
  // The POSITION box shows the pointer's X.
  measure_report_stream(state, *s, 10, 20, 21, 22, [&](int col) {
    return s->view().text(43, 19, 3) == std::to_string(col * 8);
  });
}
BENCHMARK(ReportStreamAtMainScreen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void RawCatReportStream(benchmark::State& state) {
  auto s = raw_cat();
  measure_report_stream(state, *s, 10, 20, 21, 22, [&](int col) { return echoed(*s, col, 10); });
}
BENCHMARK(RawCatReportStream)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
