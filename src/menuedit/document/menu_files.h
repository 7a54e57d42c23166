#pragma once

#include <filesystem>
#include <string_view>

#include "menuedit/document/model.h"
#include "menuedit/document/outcome.h"

namespace document {

enum class ReplaceResult { replaced, not_created, not_written };

// Replaces `target` with `bytes` only once they are complete on disk: they are written
// to a temporary file beside it, which is then renamed over it. On failure the old file
// is left as it was and the temporary file is removed.
ReplaceResult replace_file(const std::filesystem::path& target, std::string_view bytes);

// Load: replaces the document with the menu text file at `path`; on failure the
// document is the initial one.
Outcome load_menu_text(MenuDocument& doc, const std::filesystem::path& path);

// Save: run the pre-pass, then write one file. A failure leaves the old file intact.
Outcome save_compiled_menu(MenuDocument& doc, const std::filesystem::path& path);
Outcome save_menu_text(MenuDocument& doc, const std::filesystem::path& path);

// The editor's save: NAME.KDB, then (only when that succeeded) NAME.KDS.
Outcome save_menu_files(MenuDocument& doc, const std::filesystem::path& kdb,
                        const std::filesystem::path& kds);

}  // namespace document
