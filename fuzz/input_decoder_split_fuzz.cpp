// Feeds terminal input to the input decoder whole and cut into reads at the places the input
// names: the events and the pieces must be the same however the reads fall.
//   byte 0: bit 0 UTF-8, bit 1 the terminal's own key strings learnt; byte 1: the number of
//   cuts (at most 15), then a byte for each cut; the rest is the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "term/input_decoder.h"

using namespace term;

namespace {

struct Decoded {
  std::vector<TermEvent> events;
  std::vector<InputDecoder::Piece> pieces;
};

bool same(const Decoded& a, const Decoded& b) {
  if (a.events != b.events || a.pieces.size() != b.pieces.size()) return false;
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    const auto &x = a.pieces[i], &y = b.pieces[i];
    if (x.bytes != y.bytes || x.events != y.events || x.reply != y.reply) return false;
  }
  return true;
}

Decoded decode(std::string_view input, const std::vector<size_t>& cuts, uint8_t flags) {
  InputDecoder decoder(flags & 1);
  if (flags & 2) {  // as xterm's terminfo entry gives them
    decoder.learn("\x1bOA", TermKey{Key::up});
    decoder.learn("\x1b[3~", TermKey{Key::del});
    decoder.learn("\x1b[1;2D", TermKey{Key::left, 0, kShift});
    decoder.learn("\x7f", TermKey{Key::backspace});
    decoder.learn("\x1bOP", TermKey{Key::f1});
  }
  Decoded out;
  size_t at = 0;
  for (size_t cut : cuts) {
    decoder.feed(input.substr(at, cut - at), 0, out.events, &out.pieces);
    at = cut;
  }
  decoder.feed(input.substr(at), 0, out.events, &out.pieces);
  decoder.expire(InputDecoder::kEscTimeout, out.events, &out.pieces);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t count = std::min<size_t>(data[1] & 15, size - 2);
  const std::string_view input(reinterpret_cast<const char*>(data) + 2 + count, size - 2 - count);
  std::vector<size_t> cuts;
  for (size_t i = 0; i < count && !input.empty(); ++i) cuts.push_back(data[2 + i] % input.size());
  std::sort(cuts.begin(), cuts.end());
  if (!same(decode(input, cuts, flags), decode(input, {}, flags))) std::abort();
  return 0;
}
