#include "menuedit/document/decompile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/compiled_reader.h"
#include "menuedit/document/menu_files.h"
#include "menuedit/document/menu_text.h"
#include "test_documents.h"

namespace document {
namespace {

namespace fs = std::filesystem;

std::string compiled(MenuDocument& doc) {
  renumber_and_measure(doc);
  std::string image;
  EXPECT_TRUE(write_compiled_menu(doc, image).ok);
  return image;
}

// The document an image decompiles to, and what was made up; a failure's reason.
struct Result {
  Decompiled decompiled;
  MenuDocument doc;
};

void decompile(std::string_view image, Result& result) {
  const CompiledReadResult read = read_compiled_menu(image);
  ASSERT_TRUE(read.file) << read.error;
  result.decompiled = decompile_menu(*read.file, image, result.doc);
}

// The document `build` makes, kept in `doc`, compiled and decompiled.
void decompile_built(void (*build)(MenuDocument&), MenuDocument& doc, Result& result) {
  build(doc);
  decompile(compiled(doc), result);
  ASSERT_TRUE(result.decompiled.outcome.ok) << result.decompiled.outcome.reason;
}

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// For every document the tests make: its compiled file decompiles to a menu text file that
// compiles to the same bytes, and that the editor opens and saves unchanged.
TEST(Decompile, EveryTestDocumentComesBackByteForByte) {
  const fs::path dir = fs::temp_directory_path() / ("decompile_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const testing::NamedDocument& named : testing::every_test_document(KDS_CORPUS_DIR)) {
    SCOPED_TRACE(named.name);
    MenuDocument doc;
    named.build(doc);
    const std::string image = compiled(doc);
    Result result;
    decompile(image, result);
    ASSERT_TRUE(result.decompiled.outcome.ok) << result.decompiled.outcome.reason;
    EXPECT_EQ(compiled(result.doc), image);

    const std::string text = write_menu_text(result.doc);
    MenuDocument opened;
    ASSERT_TRUE(read_menu_text(opened, text).ok);
    ASSERT_TRUE(save_menu_files(opened, dir / "MENU.KDB", dir / "MENU.KDS").ok);
    EXPECT_EQ(contents(dir / "MENU.KDB"), image);
    EXPECT_EQ(contents(dir / "MENU.KDS"), text);
  }
  fs::remove_all(dir);
}

// What comes back is the document, but for the names of its macros.
TEST(Decompile, RebuildsTheRecordsAndNamesTheMacros) {
  MenuDocument doc;
  Result result;
  decompile_built(testing::build_every_kind, doc, result);
  int number = 0;
  for (Macro& macro : doc.macros) macro.title = "Macro " + std::to_string(++number);
  renumber_and_measure(result.doc);
  EXPECT_EQ(testing::outline(result.doc), testing::outline(doc));
  EXPECT_EQ(result.decompiled.made_up,
            std::vector<std::string>{
                "a compiled file holds no macro names: the macros are named \"Macro 1\" to "
                "\"Macro 5\""});
}

// Blanks a box does not show: the longest text gets those that keep the box's width, the
// others those that keep their place.
TEST(Decompile, TitlesTakeTheBlanksThatKeepTheBox) {
  MenuDocument doc;
  Result result;
  decompile_built(testing::build_hidden_blanks, doc, result);
  const PopupMenu& menu = *result.doc.menus.head();
  std::vector<std::string> titles = {menu.title};
  for (const MenuOption& option : menu.options) titles.push_back(option.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Blanks   ", "a", "", "odd"}));
  ASSERT_EQ(result.decompiled.made_up.size(), 2u);
  EXPECT_EQ(result.decompiled.made_up[1],
            "menu 1: \"Blanks   \" has the blanks that keep the box 13 cells wide");
}

// A compiled file the menu text file cannot keep as it is: refused, with the reason.
TEST(Decompile, RefusesWhatAMenuTextFileCannotKeep) {
  struct Case {
    const char* what;
    std::function<std::string()> image;
    std::string reason;
  };
  auto image_of = [](const std::function<void(MenuDocument&)>& build) {
    MenuDocument doc;
    make_initial_document(doc);
    build(doc);
    return compiled(doc);
  };
  auto edit_copy = [] {
    MenuDocument doc;
    testing::build_edit_copy(doc);
    return compiled(doc);
  };
  const Case cases[] = {
      {"a character above 127",
       [&] { return image_of([](MenuDocument& doc) { testing::add_macro(doc, "e", {130}); }); },
       "offset 34: the keystroke 130 (a character above 127) has no form in a menu text file"},
      {"scan code 0",
       [&] {
         std::string image = edit_copy();
         image[78] = 0;  // the first macro's scan code
         return image;
       },
       "offset 76: the keystroke 0 (scan code 0) has no form in a menu text file"},
      {"a title of 26 characters",
       [&] {
         return image_of([](MenuDocument& doc) { testing::add_menu(doc, std::string(26, 'w')); });
       },
       "offset 18: menu 1 holds a text of 26 characters, longer than a title's 25"},
      {"a TAB", [&] { return image_of([](MenuDocument& doc) { testing::add_menu(doc, "a\tb"); }); },
       "offset 18: menu 1 holds a text with a TAB, which ends a title"},
      {"a NUL",
       [&] {
         return image_of([](MenuDocument& doc) { testing::add_menu(doc, std::string("a\0b", 3)); });
       },
       "offset 18: menu 1 holds a text with a NUL byte, which ends a title"},
      {"no macros",
       [&] {
         return image_of([](MenuDocument& doc) {
           doc.macros.clear();
           reset_actions(doc);  // the motions were bound to them
         });
       },
       "the file has no macros: a menu text file without any loads with the editor's first "
       "four"},
      {"a corner the editor does not draw",
       [&] {
         std::string image = edit_copy();
         image[24] = '\xDA';
         return image;
       },
       "offset 24: the file holds there what a menu text file cannot keep"},
      {"a text in the margin",
       [&] {
         std::string image = edit_copy();
         image[24 + 8 + 1] = 'x';  // the title row's left margin
         return image;
       },
       "offset 32: menu 1 holds a text in the margin of its box"},
      {"a mouse state that changes nothing",
       [&] {
         MenuDocument doc;
         testing::build_edit_copy(doc);
         doc.menus.head()->options.head()->mouse_state.X_SEN = 1;
         std::string image = compiled(doc);
         image[75 + 1 + 14] = 0;  // X_SEN of the mouse state block at 75
         return image;
       },
       "offset 75: a mouse state that changes nothing, which the editor leaves out"},
      {"a macro chunk the editor would refuse",
       [&] {
         return image_of([](MenuDocument& doc) {
                  testing::add_macro(doc, "long", std::vector<KeyCode>(3900, 'a'));
                }) +
                "\x08" + std::string(100, 'b') + "\xFF";
       },
       "the editor could not save it again: MENU DATA TOO LARGE (>4K), CANNOT SAVE"},
      {"an image past what its offsets reach",
       [&] {
         return image_of([](MenuDocument& doc) { testing::grow_to_compiled_size(doc, 65535); }) +
                "\x08\x61\xFF";
       },
       "the editor could not save it again: MENU DATA TOO LARGE (>64K), CANNOT SAVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result result;
    decompile(c.image(), result);
    EXPECT_FALSE(result.decompiled.outcome.ok);
    EXPECT_EQ(result.decompiled.outcome.reason, c.reason);
    EXPECT_TRUE(result.decompiled.made_up.empty());
    EXPECT_EQ(result.doc.menu_count(), 0) << "the initial document";
    EXPECT_EQ(result.doc.macro_count(), 4);
  }
}

}  // namespace
}  // namespace document
