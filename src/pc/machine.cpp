#include "pc/machine.h"

#include <algorithm>

#include "pc/serial_mouse.h"

namespace pc {

namespace {
// A program that polls with nothing new sleeps until something happens, but its first sleep
// lasts at most this long and each one after twice as long as the last: a program that reads
// its input twice outside a loop is only slowed, and one waiting at a quiet screen wakes a
// few times in all and then hardly ever.
constexpr Micros kFirstIdleWait = 100 * kMillisecond;
constexpr int kLongestIdleDoubling = 40;
constexpr uint16_t kRoutineSegment = 0x2000;
constexpr uint16_t kCrtStatusPort = 0x3DA;
constexpr uint16_t kKbcDataPort = 0x60;
constexpr uint16_t kKbcStatusPort = 0x64;
constexpr uint16_t kSlaveMaskPort = 0xA1;
// Port accesses are spent as machine time in batches of this many microseconds.
constexpr uint64_t kBusBatch = 1000;
// A driver call takes the time of one on a PC (the INT, the driver's work, the IRET), so that
// a run of calls spans time the DOS clock can measure.
constexpr Micros kDriverCall = 50;

constexpr uint32_t physical(uint16_t seg, uint16_t off) {
  return (uint32_t(seg) << 4) + off;
}
constexpr uint32_t poll_kind(uint8_t vector, uint16_t ax, uint16_t bx) {
  return uint32_t(vector) << 24 ^ uint32_t(ax) << 8 ^ bx;
}

uint8_t driver_buttons(MouseKind kind) {
  return kind == MouseKind::microsoft ? 2 : 3;
}
}  // namespace

Machine::Machine(const Settings& settings, Host& host)
    : settings_(settings),
      host_(host),
      now_(host.now()),
      video_(settings.mono, host),
      kbc_([this] { service_irqs(); }),
      rtc_([this] {
        alarm_pending_ = true;
        service_irqs();
      }),
      input_([this](const HostEvent& event) { deliver(event); }),
      typed_(kbc_),
      bios_(*this),
      dos_(*this, settings),
      time_of_day_at_start_(host.local_time_of_day() - now_) {
  // At the same time the host's input comes first, the clock's alarm last: a report made as
  // the alarm rings is still counted.
  schedule_.add(input_);
  schedule_.add(typed_);
  if (settings.mouse != MouseKind::none) {
    FarPtr ps2_handler;
    if (settings.mouse == MouseKind::ps2) {
      auto mouse = std::make_unique<Ps2Mouse>(
          kbc_, [this] { return now_; }, settings.ps2_model);
      ps2_mouse_ = mouse.get();
      kbc_.attach(ps2_mouse_);
      // A host mouse that can be set (a PS/2 mouse of the host's kernel) follows the settings.
      ps2_mouse_->on_set([this](Ps2Mouse::Setting setting, uint8_t value) {
        if (setting == Ps2Mouse::Setting::sample_rate) host_.mouse_rate_set(value);
        if (setting == Ps2Mouse::Setting::resolution) host_.mouse_resolution_set(value);
      });
      pointing_ = std::move(mouse);
      // The driver's handler for the BIOS: status, X and Y of each package in AX, BX, CX.
      ps2_handler = register_routine([this](Regs& r) {
        if (!driver_) return;
        // The pointer follows a host pointer; a host mouse that counts moves it by the mickeys.
        auto pointer = host_counts_ ? std::nullopt
                                    : std::optional(std::pair(host_pointer_.x, host_pointer_.y));
        driver_->ps2_package(r.al(), r.bl(), r.cl(), pointer);
      });
    }
    driver_ = std::make_unique<MouseDriver>(
        settings.driver_mode(), settings.driver_version, driver_buttons(settings.mouse),
        [this](FarPtr where, Regs& r) { far_call(where, r); },
        [this](uint8_t vector, Regs& r) { interrupt(vector, r); }, ps2_handler, settings.ps2_setup);
    if (settings.mouse != MouseKind::ps2) {
      pointing_ = std::make_unique<SerialMouse>(*driver_, settings.mouse == MouseKind::microsoft
                                                              ? SerialProtocol::microsoft
                                                              : SerialProtocol::mouse_systems);
    }
    schedule_.add(*pointing_);
  }
  schedule_.add(rtc_);
}

Machine::~Machine() = default;

void Machine::deliver(const HostEvent& event) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    typed_.add(*key, now_);
  } else if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
    host_pointer_ = *pointer;
    if (pointing_) pointing_->host_pointer(*pointer, now_);
    if (driver_ && pointing_ && pointing_->tracking() && !host_counts_)
      driver_->follow_host(pointer->x, pointer->y);
  } else if (const auto* frame = std::get_if<MotionEvent>(&event)) {
    host_counts_ = true;
    if (pointing_) pointing_->host_frame(*frame, now_);
  }
}

Micros Machine::take_input() {
  arrived_.clear();
  Micros taken_by = host_.take_events(arrived_);
  for (const TimedEvent& e : arrived_) input_.add(e, now_);
  return taken_by;
}

void Machine::sync() {
  take_input();
  while (run_next(now_)) {
  }
}

bool Machine::run_next(Micros limit) {
  Timed* item = schedule_.due_by(limit);
  if (!item) return false;
  now_ = std::max(now_, item->next_due());
  item->act(now_);
  polls_since_change_.clear();
  idle_waits_ = 0;
  return true;
}

void Machine::pass_until(Micros end, bool show) {
  for (;;) {
    Micros input_by = take_input();
    while (run_next(std::min(end, input_by))) {
    }
    if (end <= input_by) break;
    now_ = std::max(now_, input_by);
    if (show) show_screen();
    host_.wait(std::min(end, schedule_.next_due()), WaitKind::timed);
  }
  now_ = std::max(now_, end);
}

void Machine::set_interrupts(bool enabled) {
  interrupts_enabled_ = enabled;
  service_irqs();
}

void Machine::service_irqs() {
  if (!interrupts_enabled_ || in_irq_) return;
  // A handler runs with interrupts off, as through an interrupt gate; the order is the
  // interrupt controllers' priority: IRQ1, then the slave's IRQ8 and IRQ12.
  in_irq_ = true;
  interrupts_enabled_ = false;
  for (;;) {
    Kbc::Irq irq = kbc_.pending_irq();
    if (irq == Kbc::Irq::keyboard) {
      bios_.keyboard_irq();
    } else if (alarm_pending_ && !(slave_mask_ & 0x01)) {
      alarm_pending_ = false;
      bios_.alarm_irq();
    } else if (irq == Kbc::Irq::aux && !(slave_mask_ & 0x10)) {
      bios_.aux_irq();
    } else {
      break;
    }
  }
  interrupts_enabled_ = true;
  in_irq_ = false;
}

bool Machine::catch_up() {
  Micros input_by = take_input();
  if (run_next(input_by)) return true;
  now_ = std::max(now_, input_by);
  return false;
}

void Machine::show_screen() {
  // A screen the host has already been shown is neither built nor compared again.
  std::optional<PointerOverlay> pointer = driver_ ? driver_->overlay() : std::nullopt;
  if (shown_ && shown_->video == video_.changes() && shown_->pointer == pointer) return;
  host_.present(frame());
  shown_ = Shown{video_.changes(), pointer};
}

void Machine::idle_wait() {
  if (catch_up()) return;
  // A device about to act (a mouse with a packet due) makes this a pause, not an idle wait:
  // what the host sent last still reaches the program.
  Micros due = schedule_.next_due();
  Micros bound = now_ + (kFirstIdleWait << std::min(idle_waits_++, kLongestIdleDoubling));
  show_screen();
  host_.wait(std::min(due, bound), due <= bound ? WaitKind::timed : WaitKind::idle);
  catch_up();
}

void Machine::poll_point(uint32_t kind) {
  sync();
  auto seen = [&] {
    return std::find(polls_since_change_.begin(), polls_since_change_.end(), kind) !=
           polls_since_change_.end();
  };
  if (!seen()) {
    polls_since_change_.push_back(kind);
    return;
  }
  idle_wait();
  if (!seen()) polls_since_change_.push_back(kind);
}

void Machine::idle() {
  poll_point(0);
}

void Machine::cpu_loops(uint64_t passes) {
  pass_until(now_ + Micros(passes), true);
}

void Machine::spend(Micros length) {
  pass_until(now_ + length, false);
}

std::optional<KeyEvent> Machine::take_key(bool wait) {
  sync();
  while (wait && keyboard_.empty()) idle_wait();
  return keyboard_.pop();
}

bool Machine::key_waiting() {
  sync();
  // Only a test that finds nothing is a sign of waiting.
  if (keyboard_.empty()) poll_point(poll_kind(0x21, 0x0B00, 0));
  return !keyboard_.empty();
}

void Machine::console_out(uint8_t ch) {
  video_.teletype(ch);
  host_.standard_output(ch);
}

void Machine::int16(Regs& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10: {
      KeyEvent key = *take_key(true);
      r.ax = uint16_t(key.scan << 8 | key.ch);
      break;
    }
    case 0x01:
    case 0x11: {
      sync();
      if (keyboard_.empty()) poll_point(poll_kind(0x16, 0x0100, 0));
      auto key = keyboard_.peek();
      r.zero = !key;
      if (key) r.ax = uint16_t(key->scan << 8 | key->ch);
      break;
    }
    case 0x02:
      r.set_al(0);
      break;
    default:  // function FFh and others: no resident hook answers here
      break;
  }
}

void Machine::interrupt(uint8_t vector, Regs& r) {
  switch (vector) {
    case 0x10:
      video_.int10(r);
      break;
    case 0x15:
      bios_.int15(r);
      break;
    case 0x16:
      int16(r);
      break;
    case 0x1A:
      bios_.int1a(r);
      break;
    case 0x21:
      if (r.ah() == 0x06 && r.dl() == 0xFF) key_waiting();
      dos_.int21(r);
      // Setting the DOS time sets the real-time clock, and so moves its alarm.
      if (r.ah() == 0x2D && r.al() == 0) rtc_.clock_set(now(), dos_.time_of_day());
      break;
    case 0x33:
      if (!driver_) break;  // no driver: the vector leads to a bare return
      if (r.ax == 3 || r.ax == 5 || r.ax == 6) {
        // A read of the buttons or the position takes no time of its own: the first after
        // something happened gives the program what came at once, and one with nothing new
        // since the last is a wait, whose length is its time.
        poll_point(poll_kind(0x33, r.ax, r.bx));
      } else {
        // Every other call takes its time, the motion counters' too: reading them is sampling,
        // not waiting, and a loop of those alone spans the time of its calls.
        spend(kDriverCall);
        sync();
      }
      driver_->int33(r);
      break;
    default:
      break;
  }
}

void Machine::bus_cycle() {
  if (++bus_time_ < kBusBatch) return;
  bus_time_ = 0;
  cpu_loops(kBusBatch);
}

uint8_t Machine::in(uint16_t port) {
  bus_cycle();
  switch (port) {
    case kCrtStatusPort:
      return 0x09;  // always in vertical retrace
    case kKbcDataPort:
      return kbc_.read_data();
    case kKbcStatusPort:
      return kbc_.read_status();
    case kSlaveMaskPort:
      return slave_mask_;
    default:
      return 0xFF;
  }
}

void Machine::out(uint16_t port, uint8_t value) {
  bus_cycle();
  switch (port) {
    case kKbcDataPort:
      kbc_.write_data(value);
      break;
    case kKbcStatusPort:
      kbc_.write_command(value);
      break;
    case kSlaveMaskPort:
      slave_mask_ = value;
      service_irqs();
      break;
    default:
      break;
  }
}

uint8_t Machine::peek(uint16_t seg, uint16_t off) {
  uint32_t at = physical(seg, off);
  if (video_.holds(at)) return video_.read(at);
  if (bios_.holds(at)) return bios_.read(at);
  if (at == 0xFFFFE) return settings_.model_byte;
  return 0xFF;
}

void Machine::poke(uint16_t seg, uint16_t off, uint8_t value) {
  uint32_t at = physical(seg, off);
  if (video_.holds(at)) video_.write(at, value);
  if (bios_.holds(at)) bios_.write(at, value);
}

FarPtr Machine::register_routine(std::function<void(Regs&)> routine) {
  routines_.push_back(std::move(routine));
  return {kRoutineSegment, uint16_t(routines_.size() * 4)};
}

void Machine::far_call(FarPtr where, Regs& r) {
  if (where.seg != kRoutineSegment || where.off == 0 || where.off % 4 != 0) return;
  size_t index = where.off / 4 - 1;
  if (index < routines_.size()) routines_[index](r);
}

Frame Machine::frame() const {
  Frame f;
  video_.fill_frame(f);
  if (driver_) f.pointer = driver_->overlay();
  return f;
}

}  // namespace pc
