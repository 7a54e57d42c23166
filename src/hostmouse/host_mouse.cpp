#include "hostmouse/host_mouse.h"

#include <algorithm>

#include "hostmouse/psmouse.h"

namespace hostmouse {

namespace {
// How far ahead a recording is read: until a report due this long after now, or this many
// reports (stamps alike come a microsecond apart); and again once half of them have played.
constexpr Micros kReadAhead = 200 * kMillisecond;
constexpr size_t kMostAhead = 4096;
// The rates a PS/2 mouse takes, highest first.
constexpr int kPs2Rates[] = {200, 100, 80, 60, 40, 20, 10};
}  // namespace

HostMouse::HostMouse(std::unique_ptr<EventSource> source)
    : source_(std::move(source)), playout_(source_->stamped_on_host_clock()) {}

int HostMouse::fd() const {
  return read_again_ == kForever ? source_->fd() : -1;
}

Micros HostMouse::next_due() const {
  return std::min(due_.empty() ? kForever : due_.front().time, read_again_);
}

void HostMouse::read(Micros now, Micros played, std::vector<MouseFrame>& out) {
  read_again_ = kForever;
  while (!source_->ended()) {
    if (!due_.empty() && (due_.back().time > now + kReadAhead || due_.size() >= kMostAhead)) {
      read_again_ = due_[due_.size() / 2].time;
      break;
    }
    auto event = source_->next();
    if (!event) break;
    if (auto frame = frames_.add(*event)) {
      frame->time = playout_.place(frame->time, now, played);
      due_.push_back(*frame);
    }
  }
  while (!due_.empty() && due_.front().time <= now) {
    out.push_back(due_.front());
    due_.pop_front();
  }
}

void HostMouse::set_rate(int samples_per_second) {
  PsmouseAttributes* ps = source_->psmouse();
  if (ps) ps->set_rate(samples_per_second);
}

void HostMouse::set_resolution(int code) {
  PsmouseAttributes* ps = source_->psmouse();
  if (ps) ps->set_resolution(dots_per_inch(code));
}

std::optional<HostMouse::Ps2Values> HostMouse::ps2_values() const {
  const PsmouseAttributes* ps = source_->psmouse();
  if (!ps) return std::nullopt;
  // psmouse keeps a rate it was given; the mouse runs at the highest of its own not above it.
  const int* rate = std::find_if(std::begin(kPs2Rates), std::end(kPs2Rates) - 1,
                                 [&](int r) { return r <= ps->rate(); });
  return Ps2Values{*rate, resolution_code(ps->resolution())};
}

HostMouseOpening open_host_mouse(const Choice& choice) {
  EventSourceOpening opened = open_event_source(choice);
  if (!opened.source) return {nullptr, opened.error};
  return {std::make_unique<HostMouse>(std::move(opened.source)), ""};
}

}  // namespace hostmouse
