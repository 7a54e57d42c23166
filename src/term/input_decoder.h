#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/keys.h"
#include "timing/micros.h"

namespace term {

using timing::kForever;
using timing::kMillisecond;
using timing::kSecond;
using timing::Micros;

// Turns the bytes a terminal sends into keys and mouse reports: xterm CSI and SS3 keys with
// modifier parameters, SGR (cell or pixel) and X10 mouse reports, Esc as a prefix for Alt,
// and the terminal's own key strings learnt from its description. A sequence may arrive in
// pieces, and where the reads end does not change what it gives. What the terminal sends of
// its own accord (cursor position and device attribute reports, mode reports, OSC and DCS
// strings, focus events) is recognised and dropped, as is a sequence that runs on past the
// longest a key or report can be.
class InputDecoder {
 public:
  // How long a lone Esc (or the start of a sequence) waits for the rest.
  static constexpr Micros kEscTimeout = 50 * kMillisecond;
  // The longest key or report sequence; anything longer is noise, dropped to its end.
  static constexpr size_t kLongestSequence = 64;
  // Numeric parameters stop growing here.
  static constexpr int kLargestParameter = 0xFFFF;
  // The DEC private mode of mouse reports in pixels: from its report on, SGR reports are
  // read as pixels while it says set.
  static constexpr int kPixelMouseMode = 1016;
  // Mode report values: set, reset, permanently set.
  static constexpr int kModeSet = 1, kModeReset = 2, kModeAlwaysSet = 3;

  explicit InputDecoder(bool utf8 = true) : utf8_(utf8) {}

  // A stretch of input as it was taken: its bytes and how many events they gave (none for
  // bytes that are nothing here, such as a sequence of no key). For a program that passes
  // the keys on as they came. What is dropped (the rest of a string, a sequence too long
  // for any key) is no piece.
  struct Piece {
    std::string bytes;
    size_t events = 0;
    bool reply = false;  // the terminal's own answer to a request (the rest of a string: no piece)
  };

  // A string the terminal sends for `key`; it wins over the built-in reading.
  void learn(const std::string& bytes, const TermKey& key);
  void feed(std::string_view bytes, Micros now, std::vector<TermEvent>& out,
            std::vector<Piece>* pieces = nullptr);
  // When the bytes held back are taken as they are if nothing follows; kForever if none are.
  Micros deadline() const;
  void expire(Micros now, std::vector<TermEvent>& out, std::vector<Piece>* pieces = nullptr);
  // The terminal answered that it knows mouse reports in pixels, and they are off.
  bool pixel_mode_known() const { return pixel_mode_report_ == kModeReset; }

 private:
  // What is being dropped up to its end: a control sequence that ran on too long (its
  // parameter and intermediate bytes, or an SS3 key's digits) or a string (OSC, DCS) up to its
  // terminator.
  enum class Skip : uint8_t { none, control, digits, string };

  // Decodes one event at the start of `s`; the bytes used, or 0 when `s` is the start of
  // something longer (never 0 when `last`, when nothing more will come).
  size_t decode(std::string_view s, bool last, std::vector<TermEvent>& out);
  size_t decode_csi(std::string_view s, bool last, std::vector<TermEvent>& out);
  size_t decode_ss3(std::string_view s, bool last, std::vector<TermEvent>& out);
  size_t decode_char(std::string_view s, bool last, std::vector<TermEvent>& out);
  size_t decode_learnt(std::string_view s, bool last, std::vector<TermEvent>& out);
  // The bytes of `s` that belong to what is being skipped; ends the skip at its end.
  size_t skip(std::string_view s);
  // Drops a sequence that has run on too long, the rest of it read as `rest`; all of `s` is
  // used.
  size_t overlong(std::string_view s, Skip rest);
  // `used` bytes that are dropped, no piece: a sequence too long for any key or report.
  size_t noise(size_t used);
  void mouse(int x, int y, int code, bool release, bool pixels, std::vector<TermEvent>& out);
  void drain(bool last, std::vector<TermEvent>& out, std::vector<Piece>* pieces);

  bool utf8_;
  std::map<std::string, TermKey, std::less<>> learnt_;
  std::string pending_;
  Micros pending_since_ = 0;
  Skip skip_ = Skip::none;
  uint8_t buttons_ = 0;
  bool pixel_reports_ = false;
  int pixel_mode_report_ = -1;  // the last answer about pixel reports, -1 none
  bool reply_ = false;          // what was just decoded is a reply
  bool noise_ = false;          // what was just decoded is dropped, not even a piece
};

}  // namespace term
