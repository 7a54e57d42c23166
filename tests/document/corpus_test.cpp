#include <gtest/gtest.h>

#include <filesystem>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/menu_files.h"
#include "menuedit/document/menu_text.h"
#include "test_documents.h"

namespace document {
namespace {

namespace fs = std::filesystem;

// The kept files (also the fuzzer's seeds): "damaged-*" must be refused; "ok-*" must load,
// save to a text file that reads back the same, and compile with every offset on its record.
TEST(KdsCorpus, EveryFileLoadsOrIsRefusedAsDamaged) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(KDS_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    MenuDocument doc;
    const Outcome outcome = load_menu_text(doc, entry.path());
    if (name.starts_with("damaged-")) {
      EXPECT_EQ(outcome.messages, std::vector<std::string>{MSG_KDS_DAMAGED});
      continue;
    }
    ASSERT_TRUE(outcome.ok);
    renumber_and_measure(doc);
    const std::string text = write_menu_text(doc);
    MenuDocument again;
    ASSERT_TRUE(read_menu_text(again, text).ok);
    renumber_and_measure(again);
    EXPECT_EQ(testing::outline(again), testing::outline(doc));
    EXPECT_EQ(write_menu_text(again), text);

    std::string image;
    ASSERT_TRUE(write_compiled_menu(doc, image).ok);
    const CompiledReadResult compiled = read_compiled_menu(image);
    EXPECT_TRUE(compiled.file) << compiled.error;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace document
