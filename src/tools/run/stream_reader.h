#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// How many bytes at the end of `bytes` begin a UTF-8 character they do not finish.
size_t unfinished_character(std::string_view bytes);

// Reads the program's output beside libvterm, for what its state layer does not give or does
// slowly: faint (SGR 2), which it does not know, and plain text, which it takes a character at
// a time. It follows the sequences as they come, also split between writes, and the few modes
// that decide whether text is plain: insert mode, side margins, the character sets.
class StreamReader {
 public:
  explicit StreamReader(bool utf8) : utf8_(utf8) {}

  // What to do with the bytes that come next, in order.
  struct Step {
    size_t feed = 0;            // so many bytes for libvterm
    std::optional<bool> faint;  // then faint is on or off
    size_t text = 0;            // then printable ASCII that may be written as it is
    // Or then the final byte of a REP (CSI n b), which libvterm 0.1.4 can run away with: the
    // sequence to be ended otherwise and the last character repeated so many times instead.
    size_t repeat = 0;
    // Or then a CSI with more parameters than libvterm 0.1.4 keeps without overflowing: it is
    // cancelled (CAN) for libvterm, and so many bytes of it go nowhere.
    bool cancel = false;
    size_t skip = 0;
  };
  // `faint` is the pen's now. A step takes at least one byte of a non-empty `bytes`.
  Step next(std::string_view bytes, bool faint);
  // libvterm was given something the reader did not foresee: text goes through it from now on.
  void lose_track() { damaged_ = true; }

 private:
  enum class State {
    text,
    escape,
    escape_intermediate,
    designate,
    csi,
    dropped_csi,  // the rest of a CSI libvterm is not given
    string,
    string_escape
  };
  void byte(unsigned char c, bool faint, std::optional<bool>& changed);
  void escape(unsigned char c);
  void utf8_byte(unsigned char c);
  void end_csi(unsigned char final_byte, bool faint, std::optional<bool>& changed);
  void reset();
  bool plain() const;

  bool utf8_;
  State state_ = State::text;
  std::string parameters_;  // of the CSI being read
  bool private_ = false, intermediate_ = false;
  char intermediate_byte_ = 0;
  int designating_ = 0;  // the set an ESC ( ) * + names
  // Continuation bytes still to come of a UTF-8 character; what the text so far leaves libvterm
  // holding.
  int utf8_expected_ = 0;
  bool damaged_ = false;  // damaged text or a damaged sequence came: until a reset
  // The modes text depends on.
  bool insert_ = false, side_margins_ = false;
  std::array<bool, 4> ascii_set_{true, true, true, true};  // G0..G3 are ASCII
  int left_set_ = 0;                                       // the set in GL
  bool sets_known_ = true;  // false after a restore that may have brought back other sets
  bool other_sets_used_ = false;
};

}  // namespace runtime
