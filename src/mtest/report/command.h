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
inline constexpr char kHelp[] =
    "Measures a mouse of Linux from its input events, with their kernel stamps: a status line\n"
    "while it runs (on standard error), then a summary on standard output. Enter, q or\n"
    "Ctrl+C ends it, as do the end of a recording and --seconds.\n"
    "\n"
    "  DEVICE-OR-RECORDING  an input device (/dev/input/eventN), auto (the first mouse of\n"
    "               mtest --list-mice) or a recording (a file or FIFO of evemu-record's\n"
    "               text); by default NORVANE_HOST_MOUSE, and auto where that is terminal\n"
    "  --seconds N  end after N seconds (of the recording's own time for a file)\n"
    "  --chatter MS a press less than MS milliseconds after the button's release is\n"
    "               chatter (30 by default)\n"
    "  --cpi MM     measure the counts per inch instead: hold the left button, move the\n"
    "               mouse MM millimetres along a ruler and release, three times; prints\n"
    "               the tries, their mean and spread, and an entry for the hwdb\n"
    "  --csv FILE   write every frame to FILE: time_us,dx,dy,wheel,buttons\n"
    "\n"
    "NORVANE_HOST_MOUSE_GRAB=0 leaves the device to the desktop meanwhile.\n";

// The whole of `mtest --report ARGS`: the mouse measured until Enter, q, Ctrl+C, the end of the
// recording or --seconds, then the summary on standard output. Its exit status: 0, 1 when the
// CSV file could not be written whole or --cpi ended before its tries, 2 for what keeps it
// from starting.
int run_report(const std::vector<std::string>& args,
               const std::function<const char*(const char*)>& getenv);

}  // namespace mtest::report
