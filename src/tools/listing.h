#pragma once

#include <string>

#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/model.h"

namespace menutool {

// Readable listings of the two menu files for `menutool dump`.
std::string list_compiled(const document::CompiledFile& file, std::size_t size);
std::string list_document(document::MenuDocument& doc);

}  // namespace menutool
