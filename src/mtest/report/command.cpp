// mtest --report: a line-mode command that reads the mouse's raw events, shows a running
// status line on standard error and prints the summary on standard output.
#include "mtest/report/command.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hostmouse/choice.h"
#include "hostmouse/event_source.h"
#include "mtest/report/summary.h"
#include "term/screen_writer.h"
#include "term/tty.h"

namespace mtest::report {

namespace {

using timing::kForever;

// Takes the whole text or nothing: from_chars skips no leading space, and the end check refuses
// "5s". The test is written as !(value > 0) so that NaN, which compares false with everything, is
// refused along with 0 and negatives; isfinite then refuses "inf".
std::optional<double> positive_number(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Status, prompts and faults go through here to standard error, so that standard output carries
// the results alone and can be redirected.
void say(const std::string& text) {
  term::write_fully(STDERR_FILENO, text);
}

// The running status on standard error: one line rewritten in place on a terminal, at most
// four times a second; elsewhere a plain line a second.
class StatusLine {
 public:
  StatusLine() : terminal_(isatty(STDERR_FILENO)), every_(terminal_ ? kSecond / 4 : kSecond) {}

  // When the next status is due; Run's loop sleeps no longer than this.
  Micros due() const { return next_; }
  void start(Micros now) { next_ = now + every_; }
  void show(const std::string& line, Micros now) {
    next_ = now + every_;
    if (!terminal_) return say(line + "\n");
    // Kept within the terminal's width, so that the carriage return reaches its start.
    auto size = term::Tty::size_of(STDERR_FILENO);
    // One column is left free, and 79 stands in where the size is not known. The erase after the
    // text removes the tail of a longer line shown before.
    say('\r' + fitted(line, size ? size->cols - 1 : 79) + "\x1b[K");
    shown_ = true;
  }
  // Takes the line away before other text, or at the end.
  void clear() {
    // Nothing was shown in place when standard error is no terminal, so a log gets no escape
    // sequences.
    if (shown_) say("\r\x1b[K");
    shown_ = false;
  }

 private:
  // The first `cols` characters of a UTF-8 line.
  static std::string fitted(const std::string& line, int cols) {
    // UTF-8 continuation bytes are 10xxxxxx. Each goes with the byte before it, so "µs" counts as
    // two characters though it takes three bytes, and the cut falls between characters.
    auto continues = [&](size_t at) {
      return at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80;
    };
    size_t end = 0;
    for (int n = 0; end < line.size() && n < cols; ++n) {
      ++end;
      while (continues(end)) ++end;
    }
    return line.substr(0, end);
  }

  // Declared before every_, whose initialiser reads it.
  bool terminal_;
  Micros every_;
  Micros next_ = 0;
  bool shown_ = false;
};

// One run of the report, from the source's first event to the summary.
class Run {
 public:
  // Takes over csv, which may be null and which finish_csv() closes. The initialisers follow the
  // order of the members: live_ reads source_, so source_ has to be declared first.
  Run(const Options& options, std::unique_ptr<hostmouse::EventSource> source, std::FILE* csv,
      TextStyle style)
      : options_(options),
        source_(std::move(source)),
        live_(source_->fd() >= 0),
        csv_(csv),
        style_(style),
        analysis_(options.chatter) {
    // Buttons the device has but that are not pressed in this run get their row in the summary
    // too.
    for (int i = 0; i < kButtonCount; ++i)
      if (source_->has_code(EV_KEY, kButtons[i].code)) analysis_.declare_buttons(uint8_t(1u << i));
    // Three tries, as the help text promises.
    if (options.cpi_millimetres) cpi_.emplace(*options.cpi_millimetres, 3);
  }

  // Each turn of the loop waits, looks at the keys, drains the source and only then asks whether
  // it ended, so the last events of a source are counted before the summary.
  int run() {
    std::optional<term::Tty> tty;
    if (isatty(STDIN_FILENO)) tty.emplace("", "", term::Tty::Mode::line);
    const Micros start = timing::monotonic_now();
    status_.start(start);
    if (cpi_)
      say(cpi_prompt(*cpi_));
    else if (live_)
      say("Measuring " + source_->path() + ": move the mouse; Enter or q ends.\n");
    // Wall time limits a live source only. A file is read faster than it was recorded, so its
    // limit is kept by the stamps, in take().
    const Micros deadline = options_.seconds && live_ ? start + *options_.seconds : kForever;
    while (!stopped_) {
      const Micros now = timing::monotonic_now();
      if (now >= deadline) break;
      // A file is never waited for; a live source sleeps until events, a key, the next status or
      // the deadline.
      if (live_) wait(tty, std::min(deadline, status_.due()) - now);
      if (tty && take_keys(*tty)) break;
      bool read = false;
      while (!stopped_) {
        std::optional<InputEvent> e = source_->next();
        if (!e) break;
        take(*e);
        last_stamp_ = e->time;
        read = true;
      }
      // Taken once the batch is through; show_status() measures from here how long the stream has
      // been silent.
      if (read) last_read_ = timing::monotonic_now();
      if (source_->ended()) break;
      if (timing::monotonic_now() >= status_.due()) show_status();
    }
    status_.clear();
    return finish();
  }

 private:
  void wait(const std::optional<term::Tty>& tty, Micros timeout) {
    pollfd fds[3];
    nfds_t n = 0;
    if (source_->fd() >= 0) fds[n++] = {source_->fd(), POLLIN, 0};
    if (tty) {
      fds[n++] = {tty->input(), POLLIN, 0};
      fds[n++] = {tty->wake_fd(), POLLIN, 0};
    }
    // Rounded up, as 400 µs cut to 0 ms would make the loop spin until the time came; 1500 µs
    // become 2 ms. The lower clamp matters when the status is overdue: poll takes a negative
    // timeout as no limit at all.
    const Micros ms = std::clamp<Micros>((timeout + 999) / 1000, 0, 1000);
    // The result is not needed: the caller tries the keys and the source after every wait, and a
    // wait cut short by a signal is just another turn.
    poll(fds, n, int(ms));
  }

  // Enter, q or Ctrl+D end it, as do SIGINT, SIGTERM and SIGHUP.
  bool take_keys(term::Tty& tty) {
    if (tty.take_notices().ended) return true;
    char keys[64];
    for (ssize_t n; (n = read(tty.input(), keys, sizeof keys)) > 0;)
      for (ssize_t i = 0; i < n; ++i)
        if (keys[i] == '\n' || keys[i] == '\r' || keys[i] == 'q' || keys[i] == 'Q' || keys[i] == 4)
          return true;
    return false;
  }

  // Every event passes here in order: the time limit first, then the analysis, and a frame it
  // completes goes on to the CSV file and the measure of counts per inch.
  void take(const InputEvent& e) {
    if (!first_stamp_) first_stamp_ = e.time;
    // An event exactly at the limit still counts; the first one past it is left out of the figures
    // and ends the run.
    if (options_.seconds && e.time - *first_stamp_ > *options_.seconds) {
      stopped_ = true;  // a recording's --seconds are its own
      return;
    }
    std::optional<Frame> frame = analysis_.add(e);
    if (!frame) return;
    // Times in the file start from the first frame, whose row reads 0. After a failed write the
    // run goes on, and the first errno is kept for finish_csv().
    if (csv_) {
      if (!first_frame_) first_frame_ = frame->time;
      if (std::fputs(csv_line(*frame, *first_frame_).c_str(), csv_) < 0 && !csv_error_)
        csv_error_ = errno;
    }
    if (cpi_) take_try(*frame);
  }

  // At most one of the two holds for a frame, since add() returns no try when it notes a hold
  // without motion. nothing_moved() clears its note as it is read, so it is asked once, after
  // add().
  void take_try(const Frame& frame) {
    const bool done = cpi_->add(frame).has_value();
    const bool still = cpi_->nothing_moved();
    if (!done && !still) return;
    status_.clear();
    if (still) say("The mouse did not move while the button was held; again.\n");
    if (done) say(cpi_try_line(*cpi_, cpi_->done().size() - 1));
    if (cpi_->finished()) {
      stopped_ = true;
    } else {
      say(cpi_prompt(*cpi_));
    }
  }

  void show_status() {
    // The stream's own clock: its last stamp, and the time since it was read.
    const Micros now =
        last_stamp_ + (live_ && last_read_ ? timing::monotonic_now() - last_read_ : 0);
    status_.show(status_line(analysis_, now, style_), timing::monotonic_now());
  }

  // A fault of the source makes the exit status 1 but does not suppress the results: what was
  // measured until then is still printed.
  int finish() {
    int status = 0;
    if (!source_->fault().empty()) {
      say("mtest: " + source_->fault() + "\n");
      status = 1;
    }
    const MouseIdentity mouse{source_->name(), source_->path(), source_->ids().bus,
                              source_->ids().vendor, source_->ids().product};
    if (cpi_) {
      if (!cpi_->done().empty())
        std::fputs(cpi_result(*cpi_, analysis_, mouse, style_).c_str(), stdout);
      // Ended early, by a key or the end of the events, say: the tries made are printed above, but
      // the status tells scripts that some are lacking.
      if (!cpi_->finished()) {
        say("mtest: --cpi: " + std::to_string(cpi_->done().size()) + " of " +
            std::to_string(cpi_->tries()) + " tries done\n");
        status = 1;
      }
    } else {
      std::fputs(summary(analysis_, mouse, style_).c_str(), stdout);
    }
    // finish_csv() stands in the condition so that the file is closed whatever the status is
    // already.
    if (csv_ && finish_csv() != 0) status = 1;
    std::fflush(stdout);
    return status;
  }

  // A full disk, say: the first write that failed, or the last when the file is closed.
  int finish_csv() {
    int error = csv_error_;
    // Closing writes out what is still buffered, so an error may show only here. An earlier one
    // wins, as it is nearer the cause.
    if (std::fclose(csv_) != 0 && !error) error = errno;
    if (!error) return 0;
    say("mtest: " + *options_.csv + ": not written whole: " + std::strerror(error) + "\n");
    return 1;
  }

  // A reference: the options must outlive the run.
  const Options& options_;
  std::unique_ptr<hostmouse::EventSource> source_;
  bool live_;  // its events come as they happen: a device or a FIFO
  std::FILE* csv_;
  int csv_error_ = 0;
  TextStyle style_;
  Analysis analysis_;
  std::optional<CpiMeasure> cpi_;
  StatusLine status_;
  // Set by the time limit in take() or by the last try; ends both loops of run().
  bool stopped_ = false;
  std::optional<Micros> first_stamp_, first_frame_;
  // The first is on the events' clock, the second on the monotonic one; they are not to be
  // compared. 0 in last_read_ means that nothing was read yet.
  Micros last_stamp_ = 0, last_read_ = 0;
};

}  // namespace

// Stops at the first error. An option given twice keeps its last value, while a second mouse is an
// error.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value =
        arg == "--seconds" || arg == "--chatter" || arg == "--cpi" || arg == "--csv";
    if (takes_value && i + 1 == args.size()) {
      r.error = arg + " needs a value";
      return r;
    }
    if (!takes_value) {
      // A lone "-" is no option and is kept as the mouse's name.
      if (arg.starts_with("-") && arg != "-") {
        r.error = "unknown option \"" + arg + "\"";
        return r;
      }
      if (o.mouse) {
        r.error = "one mouse at a time: \"" + *o.mouse + "\" and \"" + arg + "\"";
        return r;
      }
      o.mouse = arg;
      continue;
    }
    // The next argument is the value whatever it looks like: in "--seconds --csv", "--csv" is the
    // value and fails as a number.
    const std::string& value = args[++i];
    std::optional<double> number = positive_number(value);
    if (arg == "--csv") {
      o.csv = value;
    } else if (!number) {
      r.error = arg + ": \"" + value + "\" is not a number above 0";
      return r;
    } else if (arg == "--seconds") {
      // Rounded to whole microseconds: 1.5 gives 1,500,000.
      o.seconds = Micros(std::llround(*number * double(kSecond)));
    } else if (arg == "--chatter") {
      o.chatter = Micros(std::llround(*number * double(kMillisecond)));
    } else {
      o.cpi_millimetres = *number;
    }
  }
  return r;
}

int run_report(const std::vector<std::string>& args,
               const std::function<const char*(const char*)>& getenv) {
  // Help is given only when it is asked for alone; beside other arguments -h is an unknown option.
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::printf("%s\n%s", kUsage, kHelp);
    return 0;
  }
  ParsedOptions parsed = parse_options(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "mtest: %s\n%s", parsed.error.c_str(), kUsage);
    return 2;
  }
  const Options& options = parsed.options;
  hostmouse::ChoiceResult choice = hostmouse::choice_from_environment(getenv);
  if (!choice.error.empty()) {
    std::fprintf(stderr, "mtest: %s\n", choice.error.c_str());
    return 2;
  }
  // A mouse named here, else the setting; the terminal's mouse has no events to read.
  hostmouse::Choice& mouse = choice.choice;
  std::string setting;  // where a message says the mouse was named
  if (options.mouse) {
    mouse.source = *options.mouse == "auto" ? hostmouse::Choice::Source::automatic
                                            : hostmouse::Choice::Source::path;
    mouse.path = *options.mouse;
  } else if (mouse.source == hostmouse::Choice::Source::terminal) {
    mouse.source = hostmouse::Choice::Source::automatic;
  } else {
    setting = "NORVANE_HOST_MOUSE=" + mouse.setting() + ": ";
  }
  // Opened before the CSV file, whose opening empties it: a mouse that cannot be read leaves an
  // earlier file as it was.
  hostmouse::EventSourceOpening opened = hostmouse::open_event_source(mouse);
  if (!opened.error.empty()) {
    std::fprintf(stderr, "mtest: %s%s\n", setting.c_str(), opened.error.c_str());
    return 2;
  }
  std::FILE* csv = nullptr;
  if (options.csv) {
    csv = std::fopen(options.csv->c_str(), "w");
    if (!csv) {
      std::fprintf(stderr, "mtest: %s: %s\n", options.csv->c_str(), std::strerror(errno));
      return 2;
    }
    std::fputs(kCsvHeader, csv);
  }
  // The run borrows options from parsed, which lives until this function returns.
  return Run(options, std::move(opened.source), csv, {term::screen_options(getenv).utf8}).run();
}

}  // namespace mtest::report
