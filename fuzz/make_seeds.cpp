// Writes the fuzzers' large seeds into DIR/kds, DIR/kdb and DIR/keys: documents near the
// chunk limit and the 64K image limit, which small hand-made files never reach.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/key_names.h"
#include "menuedit/document/menu_text.h"
#include "test_documents.h"

namespace {

namespace fs = std::filesystem;
using namespace document;

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Seed {
  const char* name;
  void (*build)(MenuDocument&);
};

const Seed SEEDS[] = {
    {"every-kind", testing::build_every_kind},
    {"chunk-full",
     [](MenuDocument& doc) {
       make_initial_document(doc);
       testing::add_macro(doc, "full", std::vector<KeyCode>(3980, 'a'));
     }},
    {"chunk-over",
     [](MenuDocument& doc) {
       make_initial_document(doc);
       testing::add_macro(doc, "over", std::vector<KeyCode>(4000, -59));
     }},
    {"image-65535",
     [](MenuDocument& doc) {
       make_initial_document(doc);
       testing::grow_to_compiled_size(doc, 65535);
     }},
    {"image-65536",
     [](MenuDocument& doc) {
       make_initial_document(doc);
       testing::grow_to_compiled_size(doc, 65536);
     }},
    {"text-120k",
     [](MenuDocument& doc) {
       testing::build_every_kind(doc);
       for (int i = 0; i < 40; ++i) {
         testing::add_macro(doc, "macro " + std::to_string(i), std::vector<KeyCode>(3000, 'm'));
       }
     }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  for (const char* kind : {"kds", "kdb", "keys"}) fs::create_directories(dir / kind);
  for (const Seed& seed : SEEDS) {
    MenuDocument doc;
    seed.build(doc);
    renumber_and_measure(doc);
    put(dir / "kds" / (std::string(seed.name) + ".KDS"), write_menu_text(doc));
    std::string image;
    if (write_compiled_menu(doc, image).ok) {
      put(dir / "kdb" / (std::string(seed.name) + ".KDB"), image);
    }
  }
  // The file that once made the compiled reader fail without a reason: an option whose
  // mouse state has no offset.
  MenuDocument example;
  testing::build_edit_copy(example);
  renumber_and_measure(example);
  std::string unannounced;
  write_compiled_menu(example, unannounced);
  unannounced.resize(74);
  unannounced[73] = static_cast<char>(TAG_MOUSE_STATE);
  put(dir / "kdb" / "mouse-state-without-offset.KDB", unannounced);

  // Every code with a name, as the little-endian words the key fuzzer reads.
  std::string named;
  for (int code = -32768; code <= 32767; ++code) {
    if (!key_name(static_cast<KeyCode>(code))) continue;
    named += static_cast<char>(code & 0xFF);
    named += static_cast<char>((code >> 8) & 0xFF);
  }
  put(dir / "keys" / "named-codes", named);
  return 0;
}
