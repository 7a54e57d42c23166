#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "timing/micros.h"

namespace mtest::report {

// What `mtest --report` was asked for.
struct Options {
  std::optional<std::string> mouse;       // a device, `auto` or a recording; else the setting
  std::optional<timing::Micros> seconds;  // --seconds: how long at most
  timing::Micros chatter = 30 * timing::kMillisecond;  // --chatter
  std::optional<double> cpi_millimetres;               // --cpi: measure the counts per inch instead
  std::optional<std::string> csv;                      // --csv: every frame to this file
};

struct ParsedOptions {
  Options options;
  std::string error;  // what is wrong with the arguments, empty when nothing is
};

// The arguments after --report.
ParsedOptions parse_options(const std::vector<std::string>& args);

inline constexpr char kUsage[] =
    "Usage: mtest --report [--seconds N] [--chatter MS] [--cpi MM] [--csv FILE] "
    "[DEVICE-OR-RECORDING]\n";

// The whole of `mtest --report ARGS`: the mouse measured until Enter, q, Ctrl+C, the end of the
// recording or --seconds, then the summary on standard output. Its exit status: 0, 1 when the
// CSV file could not be written whole or --cpi ended before its tries, 2 for what keeps it
// from starting.
int run_report(const std::vector<std::string>& args,
               const std::function<const char*(const char*)>& getenv);

}  // namespace mtest::report
