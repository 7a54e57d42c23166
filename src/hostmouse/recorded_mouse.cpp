// A recording played as a mouse: a file read whole before the screen is taken (so a fault is
// reported with its line at once), or a FIFO read as it is written.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>

#include "hostmouse/host_mouse.h"
#include "hostmouse/recording.h"

namespace hostmouse {

namespace {

class RecordedMouse : public HostMouse {
 public:
  RecordedMouse(std::string path, Micros start, int fifo)
      : path_(std::move(path)), start_(start), fifo_(fifo) {}
  ~RecordedMouse() override {
    if (fifo_ >= 0) close(fifo_);
  }

  // The reports of a whole recording, due from the start.
  void play(const std::vector<InputEvent>& events) {
    for (const MouseFrame& r : recording_reports(events, start_)) due_.push_back(r);
  }

  int fd() const override { return fifo_; }
  Micros next_due() const override { return due_.empty() ? kForever : due_.front().time; }

  void read(Micros now, std::vector<MouseFrame>& out) override {
    if (fifo_ >= 0) read_fifo(now);
    while (!due_.empty() && due_.front().time <= now) {
      out.push_back(due_.front());
      due_.pop_front();
    }
  }

 private:
  void read_fifo(Micros now) {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(fifo_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // No writer yet reads as the end too; only a hang-up after a writer is the end.
      pollfd p{fifo_, POLLIN, 0};
      if (n == 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLHUP)) {
        take_lines(now, true);
        if (fifo_ >= 0) finish("");  // the end of the recording, unless a fault ended it first
        return;
      }
      break;
    }
    take_lines(now, false);
  }

  void take_lines(Micros now, bool at_end) {
    size_t begin = 0;
    for (size_t nl; (nl = pending_.find('\n', begin)) != std::string::npos; begin = nl + 1)
      if (!take_line(std::string_view(pending_).substr(begin, nl - begin), now)) return;
    pending_.erase(0, begin);
    if (at_end && !pending_.empty()) take_line(pending_, now);
  }

  bool take_line(std::string_view text, Micros now) {
    auto e = reader_.line(text);
    if (!reader_.error().empty()) {
      finish("the recording " + path_ + " stopped at line " +
             std::to_string(reader_.line_number()) + ": " + reader_.error());
      return false;
    }
    if (!e) return true;
    if (!t0_) t0_ = e->time;
    e->time = start_ + (e->time - *t0_);
    // A line read after its time is delivered as soon as it is read.
    if (auto report = frames_.add(*e)) {
      report->time = std::max(report->time, now);
      due_.push_back(*report);
    }
    return true;
  }

  void finish(std::string why) {
    ended_ = std::move(why);
    close(fifo_);
    fifo_ = -1;
    pending_.clear();
  }

  std::string path_;
  Micros start_;
  int fifo_;
  std::deque<MouseFrame> due_;
  std::string pending_;  // a line not yet whole
  RecordingReader reader_;
  InputFrames frames_;
  std::optional<Micros> t0_;
};

}  // namespace

HostMouseOpening open_recording(const std::string& path, Micros now) {
  HostMouseOpening r;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      r.error = path + ": " + std::strerror(errno);
      return r;
    }
    r.mouse = std::make_unique<RecordedMouse>(path, now, fd);
    return r;
  }
  std::ifstream in(path);
  if (!in) {
    r.error = path + ": " + std::strerror(errno);
    return r;
  }
  Recording recording = read_recording(in);
  if (!recording.error.empty()) {
    r.error = "the recording " + path + " does not parse: " + recording.error;
    return r;
  }
  if (recording.events.empty()) {
    r.error = "the recording " + path + " holds no events (E: lines)";
    return r;
  }
  auto mouse = std::make_unique<RecordedMouse>(path, now, -1);
  mouse->play(recording.events);
  r.mouse = std::move(mouse);
  return r;
}

}  // namespace hostmouse
