#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "pty_session.h"

// Nanoseconds the process has run on a processor.
inline double cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns;
}

// The share of one processor the program takes while nothing happens for five seconds.
inline void measure_cpu_while_waiting(benchmark::State& state, PtySession& s) {
  for (auto _ : state) {
    double before = cpu_ns(s.pid());
    auto start = std::chrono::steady_clock::now();
    s.wait_for([] { return false; }, 5000);
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(wall.count());
    state.counters["cpu_percent"] = 100 * (cpu_ns(s.pid()) - before) / (wall.count() * 1e9);
  }
}
