// A full-screen program that overflows its stack: it takes the terminal as the programs do,
// says "taken", and on the first key recurses until the stack runs out.
#include <unistd.h>

#include <cstdio>

#include "term/tty.h"

namespace {

// Each call keeps a page of its own alive past the next call, so that the recursion can be
// neither folded into a loop nor kept in registers.
int deeper(int depth) {
  if (depth < 0) return 0;  // never: the stack runs out first
  volatile char page[4096];
  page[depth % sizeof page] = char(depth);
  return deeper(depth + 1) + page[0];
}

}  // namespace

int main() {
  term::ScreenModes modes = term::mouse_screen_modes(false, std::nullopt);
  term::Tty tty(modes.enter, modes.leave);
  tty.write("taken\r\n");
  char key;
  while (read(tty.input(), &key, 1) != 1) usleep(10000);
  std::printf("%d\n", deeper(0));
}
