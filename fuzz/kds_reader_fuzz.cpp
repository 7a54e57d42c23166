// Feeds arbitrary bytes to the menu text reader. Whatever it accepts must save to a text
// file that reads back to the same file, and compile to an image whose offsets all check.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/menu_text.h"

using namespace document;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MenuDocument doc;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!read_menu_text(doc, input).ok) return 0;

  renumber_and_measure(doc);
  const std::string text = write_menu_text(doc);
  MenuDocument again;
  if (!read_menu_text(again, text).ok) std::abort();
  renumber_and_measure(again);
  if (write_menu_text(again) != text) std::abort();

  std::string image;
  // Offsets are 16-bit: only an image that fits them can be checked.
  if (write_compiled_menu(doc, image).ok && image.size() <= 0x10000 &&
      !read_compiled_menu(image).file) {
    std::abort();
  }
  return 0;
}
