// uinput-replay: plays a recording (evemu-record's text, or E: lines alone) through a mouse
// made with uinput, for trying the programs with a mouse that moves by itself.
//   uinput-replay RECORDING [SECONDS]   wait SECONDS (default 1) after making the mouse
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "hostmouse/recording.h"
#include "uinput_mouse.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: uinput-replay RECORDING [SECONDS]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::perror(argv[1]);
    return 2;
  }
  hostmouse::Recording recording = hostmouse::read_recording(in);
  if (!recording.error.empty()) {
    std::fprintf(stderr, "uinput-replay: %s: %s\n", argv[1], recording.error.c_str());
    return 2;
  }
  try {
    UinputMouse mouse("Norvane replay mouse");
    std::printf("%s\n", mouse.devnode().c_str());
    std::fflush(stdout);
    sleep(unsigned(argc == 3 ? std::atoi(argv[2]) : 1));  // time to start a program on it
    mouse.play(recording.events);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uinput-replay: %s\n", e.what());
    return 1;
  }
  return 0;
}
