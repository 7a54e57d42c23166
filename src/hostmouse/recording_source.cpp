#include "hostmouse/recording_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostmouse/recording.h"

namespace hostmouse {

namespace {

// What is read of the text at a time: a FIFO gives at most what its writer has written.
constexpr size_t kPiece = 16 * 1024;

class RecordingSource : public EventSource {
 public:
  RecordingSource(const std::string& path, int fd, bool fifo)
      : EventSource(path, ""), fd_(fd), fifo_(fifo) {}
  ~RecordingSource() override {
    if (fd_ >= 0) close(fd_);
  }

  int fd() const override { return fifo_ ? fd_ : -1; }
  bool stamped_on_host_clock() const override { return false; }

  std::optional<InputEvent> next() override {
    for (;;) {
      if (auto e = text_.next()) {
        // The description comes before the events.
        if (!described_) describe(text_.reader().name(), text_.reader().ids());
        described_ = true;
        return e;
      }
      if (!text_.error().empty()) {
        finish("the recording " + path() + " stopped at " + text_.error());
        return std::nullopt;
      }
      if (at_end_) {
        finish("");
        return std::nullopt;
      }
      if (fd_ < 0 || !read_piece()) return std::nullopt;
    }
  }

  // "line N: why", when a line did not parse.
  const std::string& parse_error() const { return text_.error(); }

 private:
  // More of the text, when there is more now; false when there is none yet, or at the end.
  bool read_piece() {
    char piece[kPiece];
    for (;;) {
      ssize_t n = ::read(fd_, piece, sizeof piece);
      if (n > 0) {
        text_.feed(std::string_view(piece, size_t(n)));
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        finish("the recording " + path() + " could not be read: " + std::strerror(errno));
        return false;
      }
      // A FIFO that no writer has opened yet reads as ended too; only a hang-up after a writer
      // is the end.
      pollfd p{fd_, POLLIN, 0};
      if (n == 0 && (!fifo_ || (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP)))) {
        text_.finish();
        at_end_ = true;
        return true;
      }
      return false;
    }
  }

  void finish(std::string fault) {
    end(std::move(fault));
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_;
  bool fifo_;
  bool at_end_ = false;
  bool described_ = false;
  RecordingText text_;
};

// The recording at `path`, or nothing and why.
std::unique_ptr<RecordingSource> open_source(const std::string& path, bool fifo,
                                             std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<RecordingSource>(path, fd, fifo);
}

// A file's fault, or that it holds no events, read through to its end.
std::string check_file(const std::string& path) {
  std::string error;
  std::unique_ptr<RecordingSource> source = open_source(path, false, error);
  if (!source) return error;
  size_t events = 0;
  while (source->next()) ++events;
  if (!source->parse_error().empty())
    return "the recording " + path + " does not parse: " + source->parse_error();
  if (!source->fault().empty()) return source->fault();
  if (events == 0) return "the recording " + path + " holds no events (E: lines)";
  return "";
}

}  // namespace

EventSourceOpening open_recording(const std::string& path) {
  struct stat st {};
  const bool fifo = stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  EventSourceOpening r;
  if (!fifo) r.error = check_file(path);
  if (r.error.empty()) r.source = open_source(path, fifo, r.error);
  return r;
}

}  // namespace hostmouse
