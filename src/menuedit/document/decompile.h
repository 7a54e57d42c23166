#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/model.h"
#include "menuedit/document/outcome.h"

namespace document {

struct Decompiled {
  // A failure's reason says what the compiled file holds that a menu text file cannot keep.
  Outcome outcome;
  // What the compiled file does not hold and was made up, one line each.
  std::vector<std::string> made_up;
};

// Rebuilds in `doc` the document that the compiled image `image` (read into `file`) was
// compiled from: compiling it, or the menu text file it saves once that is loaded again,
// gives `image` byte for byte. The macros' names, which a compiled file does not hold, are
// made up. On failure `doc` is the initial document.
Decompiled decompile_menu(const CompiledFile& file, std::string_view image, MenuDocument& doc);

}  // namespace document
