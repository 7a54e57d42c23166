// Recordings of a mouse: the text read, played at its own pace from a file or a FIFO, and the
// faults that keep a program from starting.
#include "hostmouse/recording.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostmouse/host_mouse.h"

namespace {

using hostmouse::kMillisecond;
using hostmouse::MouseFrame;

// As evemu-record writes it: a header, the description, then events with comments.
constexpr char kRecorded[] = R"(# EVEMU 1.3
# Kernel: 6.1.0-18-amd64
N: Test Mouse
I: 0003 046d c077 0111
P: 00 00 00 00 00 00 00 00
B: 00 0b 00 00 00 00 00 00 00
B: 02 03 01 00 00 00 00 00 00
################################
#      Waiting for events      #
################################
E: 12.500000 0002 0000 4	# EV_REL / REL_X                4
E: 12.500000 0002 0001 -2	# EV_REL / REL_Y                -2
E: 12.500000 0000 0000 0000	# ------------ SYN_REPORT (0) ---------- +0ms
E: 12.508000 0001 0110 1	# EV_KEY / BTN_LEFT             1
E: 12.508000 0000 0000 0000	# ------------ SYN_REPORT (0) ---------- +8ms
E: 12.516 0002 0000 -1
E: 12.516 0000 0000 0
)";

TEST(Recording, ReadsEvemuTextAndPlaysFromItsFirstEvent) {
  std::istringstream in(kRecorded);
  hostmouse::Recording r = hostmouse::read_recording(in);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.events.size(), 7u);
  EXPECT_EQ(r.events[3], (hostmouse::InputEvent{12508000, EV_KEY, BTN_LEFT, 1}));
  EXPECT_EQ(r.events[5].time, 12516000);
  EXPECT_EQ(hostmouse::recording_reports(r.events, 1000),
            (std::vector<MouseFrame>{{1000, 4, -2, 0}, {9000, 0, 0, 1}, {17000, -1, 0, 1}}));
}

TEST(Recording, ALineThatDoesNotParseIsNamed) {
  const std::pair<std::string, const char*> cases[] = {
      {"E: 1.0 0002 0000 4\nE: 1.0 0002 0000\n", "line 2: the value \"\" is not a number"},
      {"N: m\nX: 1\n", "line 2: not an event (E: SECONDS.MICROS TYPE CODE VALUE) nor a"},
      {"E: 1,5 0002 0000 4\n", "line 1: the time \"1,5\" is not SECONDS.MICROS"},
      {"E: -1.5 0002 0000 4\n", "line 1: the time \"-1.5\" is not SECONDS.MICROS"},
      {"E: 1.5 00g2 0000 4\n", "line 1: the type and code must be hexadecimal numbers of 16 bits"},
      {"E: 1.5 10000 0000 4\n", "line 1: the type and code must be hexadecimal numbers of 16 bits"},
      {"\n# a comment\nE: 1.5 0002 0000 4 5\n", "line 3: more than five fields"},
      {"E: 1.5 0002 0000 4x\n", "line 1: the value \"4x\" is not a number"},
      // What the program cannot hold is refused, not wrapped.
      {"E: 99999999999999.000000 0002 0000 4\n",
       "line 1: the time \"99999999999999.000000\" is beyond what the program can hold"},
      {"E: 1.5 0002 0000 2147483648\n", "line 1: the value \"2147483648\" does not fit in 32 bits"},
      {"# " + std::string(5000, 'x') + "\n", "line 1: longer than 4096 characters"},
  };
  for (const auto& [text, error] : cases) {
    std::istringstream in(text);
    hostmouse::Recording r = hostmouse::read_recording(in);
    EXPECT_EQ(r.error.rfind(error, 0), 0u) << r.error;
    EXPECT_TRUE(r.events.empty());
  }
  std::istringstream largest("E: 9223372036853.999999 0002 0000 -2147483648\n");
  EXPECT_EQ(hostmouse::read_recording(largest).events,
            (std::vector<hostmouse::InputEvent>{{9223372036853999999, 2, 0, -2147483648}}));
}

// The text taken in pieces as a FIFO gives it, however it is cut, reads as the whole does.
TEST(Recording, InPiecesItReadsAsItDoesWhole) {
  const std::string texts[] = {kRecorded, "E: 1.0 0002 0000 4\r\nE: 1.0 0000 0000 0\nE: 2.0 0002",
                               std::string("N: m\nE: 1.0 0002 0000 4\nE: x\nE: 1.0 0000 0000 0\n"),
                               "E: 1.0 0002 0000 4\n# " + std::string(4100, 'y')};
  for (const std::string& text : texts) {
    std::istringstream in(text);
    const hostmouse::Recording whole = hostmouse::read_recording(in);
    for (size_t size : {size_t(1), size_t(7), size_t(4096), text.size()}) {
      hostmouse::RecordingText pieces;
      std::vector<hostmouse::InputEvent> events;
      for (size_t at = 0; at < text.size(); at += size) {
        pieces.feed(std::string_view(text).substr(at, size));
        while (auto e = pieces.next()) events.push_back(*e);
      }
      pieces.finish();
      while (auto e = pieces.next()) events.push_back(*e);
      EXPECT_EQ(pieces.error(), whole.error) << size;
      if (whole.error.empty()) {
        EXPECT_EQ(events, whole.events) << size;
      }
    }
  }
}

struct TempDir {
  std::filesystem::path dir;
  TempDir() {
    char name[] = "/tmp/hostmouse-XXXXXX";
    dir = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(dir); }
  std::string write(const char* name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return dir / name;
  }
};

hostmouse::Choice path_choice(const std::string& path) {
  return {hostmouse::Choice::Source::path, path, true};
}

// A host mouse opened on a FIFO that no writer has opened yet.
struct FifoMouse {
  TempDir tmp;
  std::string path = tmp.dir / "mouse";
  hostmouse::HostMouseOpening opened = mkfifo(path.c_str(), 0600) == 0
                                           ? hostmouse::open_host_mouse(path_choice(path))
                                           : hostmouse::HostMouseOpening{nullptr, "mkfifo failed"};
};

TEST(RecordedMouse, AFileIsDueAtItsOwnPace) {
  TempDir tmp;
  auto opened = hostmouse::open_host_mouse(path_choice(tmp.write("m.events", kRecorded)));
  ASSERT_EQ(opened.error, "");
  hostmouse::HostMouse& mouse = *opened.mouse;
  EXPECT_EQ(mouse.fd(), -1) << "nothing to wait on but the time";
  std::vector<MouseFrame> out;
  mouse.read(50000, out);
  EXPECT_EQ(out, (std::vector<MouseFrame>{{50000, 4, -2, 0}}));
  EXPECT_EQ(mouse.next_due(), 58000);
  out.clear();
  mouse.read(70000, out);
  EXPECT_EQ(out, (std::vector<MouseFrame>{{58000, 0, 0, 1}, {66000, -1, 0, 1}}));
  EXPECT_EQ(mouse.next_due(), hostmouse::kForever);
  EXPECT_EQ(mouse.ended(), "") << "a recording that is over is no fault";
}

// Its time zero is when its first frame is read, however late the writer starts; a frame that
// comes after its time plays when it comes, and the frames after it keep their spacing.
TEST(RecordedMouse, AFifoPlaysFromItsFirstFrameAndALateFrameWhenItComes) {
  FifoMouse f;
  ASSERT_EQ(f.opened.error, "");
  hostmouse::HostMouse& mouse = *f.opened.mouse;
  std::vector<MouseFrame> out;
  mouse.read(0, out);
  EXPECT_TRUE(out.empty()) << "no writer yet is no end";
  EXPECT_GE(mouse.fd(), 0);

  int writer = open(f.path.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  auto write_text = [&](const std::string& text) {
    ASSERT_EQ(write(writer, text.data(), text.size()), ssize_t(text.size()));
  };
  write_text("E: 3.000000 0002 0000 2\nE: 3.000000 0000 0000 0\nE: 3.010000 0002 00");
  mouse.read(1000, out);
  EXPECT_EQ(out, (std::vector<MouseFrame>{{1000, 2, 0, 0}})) << "the first frame, when read";
  write_text("01 3\nE: 3.010000 0000 0000 0\n");
  out.clear();
  mouse.read(5000, out);
  EXPECT_TRUE(out.empty()) << "the second frame is due 10 ms after the first";
  EXPECT_EQ(mouse.next_due(), 11 * kMillisecond);
  mouse.read(12000, out);
  EXPECT_EQ(out, (std::vector<MouseFrame>{{11000, 0, 3, 0}}));

  // Due at 16 ms and 20 ms, read at 30 ms after frames played to 30 ms.
  write_text("E: 3.015000 0001 0110 1\nE: 3.015000 0000 0000 0\n");
  write_text("E: 3.019000 0001 0110 0\nE: 3.019000 0000 0000 0\n");
  out.clear();
  mouse.read(30000, 30000, out);
  EXPECT_EQ(out, (std::vector<MouseFrame>{{30000, 0, 0, 1}}));
  EXPECT_EQ(mouse.next_due(), 34000) << "4 ms later, as stamped";

  write_text("E: oops\n");
  close(writer);
  mouse.read(40000, out);
  EXPECT_EQ(mouse.fd(), -1);
  EXPECT_NE(mouse.ended().find("stopped at line 9: the time \"oops\""), std::string::npos)
      << mouse.ended();
}

// What is due soon is taken, the rest stays with the writer (cat blocks on a full pipe): so a
// recording of hours takes no more memory than one of a second.
TEST(RecordedMouse, OnlyWhatIsDueSoonIsRead) {
  FifoMouse f;
  ASSERT_EQ(f.opened.error, "");
  hostmouse::HostMouse& mouse = *f.opened.mouse;
  int writer = open(f.path.c_str(), O_WRONLY), looker = open(f.path.c_str(), O_RDONLY | O_NONBLOCK);
  std::string text;
  for (int i = 0; text.size() < 40000; ++i) {  // 125 a second, as much as the pipe holds
    char frame[80];
    std::snprintf(frame, sizeof frame, "E: %d.%06d 0002 0000 1\nE: %d.%06d 0000 0000 0\n", i / 125,
                  i % 125 * 8000, i / 125, i % 125 * 8000);
    text += frame;
  }
  ASSERT_EQ(write(writer, text.data(), text.size()), ssize_t(text.size()));
  auto unread = [&] {
    int n = 0;
    ioctl(looker, FIONREAD, &n);
    return n;
  };
  std::vector<MouseFrame> out;
  mouse.read(0, out);
  EXPECT_EQ(out.size(), 1u);
  const int kPiece = 16384;  // read at a time
  EXPECT_GE(unread(), int(text.size()) - kPiece) << "most of it still with the writer";
  EXPECT_EQ(mouse.fd(), -1) << "not waiting for more while it is ahead";
  EXPECT_EQ(mouse.next_due(), 8 * kMillisecond);
  mouse.read(150 * kMillisecond, out);
  EXPECT_EQ(out.size(), 19u);
  EXPECT_GE(unread(), int(text.size()) - kPiece);
  close(looker);
  close(writer);
}

TEST(RecordedMouse, TheEndOfAFifoEndsItQuietly) {
  FifoMouse f;
  ASSERT_EQ(f.opened.error, "");
  int writer = open(f.path.c_str(), O_WRONLY);
  std::string last = "E: 0.5 0001 0110 1\nE: 0.5 0000 0000 0";  // no newline at the end
  ASSERT_EQ(write(writer, last.data(), last.size()), ssize_t(last.size()));
  close(writer);
  std::vector<MouseFrame> out;
  f.opened.mouse->read(100, out);
  EXPECT_EQ(out, (std::vector<MouseFrame>{{100, 0, 0, 1}}));
  EXPECT_EQ(f.opened.mouse->fd(), -1);
  EXPECT_EQ(f.opened.mouse->ended(), "");
}

TEST(HostMouse, WhatCannotBeUsedIsSaidBeforeAnythingStarts) {
  TempDir tmp;
  std::string empty = tmp.write("empty.events", "# nothing recorded\n");
  std::string broken = tmp.write("broken.events", "N: m\nE: 1.0 0002 0000\n");
  const std::pair<std::string, std::string> cases[] = {
      {tmp.dir / "missing", "missing: No such file or directory"},
      {tmp.dir, " is neither an input device nor a recording"},
      {"/dev/null", "/dev/null is not an input device"},
      {empty, "empty.events holds no events (E: lines)"},
      {broken, "broken.events does not parse: line 2: the value \"\" is not a number"},
  };
  for (const auto& [path, error] : cases) {
    auto opened = hostmouse::open_host_mouse(path_choice(path));
    EXPECT_FALSE(opened.mouse) << path;
    EXPECT_NE(opened.error.find(error), std::string::npos) << opened.error;
  }
  EXPECT_FALSE(hostmouse::open_host_mouse({}).mouse) << "the terminal's mouse needs no host mouse";
}

}  // namespace
