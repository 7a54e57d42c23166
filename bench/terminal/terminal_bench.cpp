// What the terminal host sends and how fast: bytes per pointer move and per full screen,
// the time a move takes to reach the terminal, the processor time while mtest waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cpu_while_waiting.h"
#include "kit/screen.h"
#include "kit/services.h"
#include "mtest/ps2/machine_hardware.h"
#include "mtest/shell.h"
#include "pc/host/scripted_host.h"
#include "pc/host/terminal_screen.h"
#include "pc/machine.h"
#include "pty_session.h"

namespace {

// mtest's main screen as the machine presents it, pointer included.
pc::Frame main_screen() {
  pc::ScriptedHost host;
  host.wait_ms(10000).checkpoint("main");
  pc::Settings settings;
  settings.drives = {{'C', "."}};
  pc::Machine machine(settings, host);
  kit::Screen screen(machine, kit::Variant::tester());
  kit::Services services(machine);
  mtest::MachineHardware hardware(machine);
  mtest::TestProgram program(screen, services, hardware);
  try {
    program.run();
  } catch (const pc::ScriptEnded&) {
  }
  return host.at("main").frame;
}

void PointerMoveOneCell(benchmark::State& state) {
  pc::term::ScreenWriter writer({true, state.range(0) != 0});
  pc::Frame frame = main_screen();
  frame.pointer->row = 10;
  std::string out;
  writer.render(frame, out);
  size_t bytes = 0;
  for (auto _ : state) {
    frame.pointer->col = frame.pointer->col == 20 ? 21 : 20;
    out.clear();
    writer.render(frame, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_move"] = double(bytes) / double(state.iterations());
}
BENCHMARK(PointerMoveOneCell)->ArgName("truecolor")->Arg(0)->Arg(1);

void FullScreen(benchmark::State& state) {
  pc::term::ScreenWriter writer({true, state.range(0) != 0});
  pc::Frame frame = main_screen();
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

std::unique_ptr<PtySession> mtest_at_main_screen() {
  auto session = std::make_unique<PtySession>(
      std::vector<std::string>{MTEST_PATH},
      std::vector<std::string>{"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                               "COLORTERM=truecolor", "PATH=/usr/bin:/bin"},
      80, 25);
  session->wait_for([&] { return session->view().text(2, 23, 5) == "Press"; });
  return session;
}

// From the SGR report written to the terminal to the new position shown by mtest (the
// pointer cell comes in the same write).
void MoveReachesTerminal(benchmark::State& state) {
  auto s = mtest_at_main_screen();
  int col = 20;
  size_t bytes = 0;
  for (auto _ : state) {
    col = col == 20 ? 21 : 20;
    std::string x = std::to_string(col * 8);
    size_t before = s->output().size();
    auto start = std::chrono::steady_clock::now();
    s->send("\x1b[<35;" + std::to_string(col + 1) + ";11M");
    if (!s->wait_for([&] { return s->view().text(43, 19, 3) == x; })) {
      state.SkipWithError("mtest did not show the move");
      return;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    bytes += s->output().size() - before;
  }
  state.counters["bytes_per_move"] = double(bytes) / double(state.iterations());
}
BENCHMARK(MoveReachesTerminal)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void CpuWhileWaitingAtMainScreen(benchmark::State& state) {
  measure_cpu_while_waiting(state, *mtest_at_main_screen());
}
BENCHMARK(CpuWhileWaitingAtMainScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
