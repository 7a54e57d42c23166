// A program's output read by menutool run's screen in two pieces cut anywhere, drawn, and
// written by the screen writer from the screen after the first piece to the one after both,
// with the scrolls between: no crash, no hang, nothing out of bounds. (That the screen is
// libvterm's own screen for any output is the unit tests' to check: libvterm's own reading of
// damaged text depends on where its writes are cut, and it overflows or runs away on some.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "term/screen_writer.h"
#include "tools/run/child_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cut = data[0] % size;
  const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
  runtime::ChildScreen screen(24, 8, true);
  term::Grid first, last;
  screen.write(output.substr(0, cut));
  screen.draw(first);
  screen.take_scrolls();
  screen.write(output.substr(cut));
  screen.draw(last);
  term::ScreenWriter writer(term::ScreenOptions(true, false, {true, true, true}));
  std::string out;
  writer.render(first, out);
  writer.render(last, out, nullptr, screen.take_scrolls());
  screen.transcript({});
  screen.take_for_terminal();
  screen.take_replies();
  return 0;
}
