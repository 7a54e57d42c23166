// Feeds arbitrary bytes to the compiled-file reader, as `menutool dump` and `decompile` do. A
// refusal must say why; a file it accepts must list, every reference naming a record it
// read, and decompile to a document that compiles to the same bytes, or say why not.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/decompile.h"
#include "tools/listing.h"

using namespace document;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  const CompiledReadResult read = read_compiled_menu(image);
  if (!read.file) {
    if (read.error.empty()) std::abort();
    return 0;
  }
  // The listing looks every reference up; one that names no record throws.
  (void)menutool::list_compiled(*read.file, size);

  MenuDocument doc;
  const Decompiled decompiled = decompile_menu(*read.file, image, doc);
  if (!decompiled.outcome.ok) {
    if (decompiled.outcome.reason.empty()) std::abort();
    return 0;
  }
  renumber_and_measure(doc);
  std::string again;
  if (!write_compiled_menu(doc, again).ok || again != image) std::abort();
  return 0;
}
