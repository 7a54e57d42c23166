/*
 * Builds the sample documents that the tests share and turns documents into text that can be
 * compared. The build functions start from an initial document and fill it with the add functions,
 * which use the model's own calls; every_test_document wraps builders, corpus files and generated
 * sizes as functions that do their work only when called. The outline replaces each reference by
 * its kind and position, so documents built separately can compare equal.
 */
#include "test_documents.h"

#include <algorithm>
#include <stdexcept>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/menu_files.h"

namespace document::testing {
namespace {

// Compares addresses, not titles, so records with the same title are told apart. The iteration
// leaves the blank out, so a reference to the blank record gives -1 as well.
template <class Record>
int position_of(const RecordList<Record>& list, const Record* target) {
  int position = 1;
  for (const Record& record : list) {
    if (&record == target) return position;
    ++position;
  }
  return -1;  // not in the list: a dangling link
}

std::string describe(const MenuDocument& doc, const ActionRef& ref) {
  if (ref.is_none()) return "none";
  if (ref.is_no_change()) return "no-change";
  if (const PopupMenu* menu = ref.menu())
    return "menu" + std::to_string(position_of(doc.menus, menu));
  return "macro" + std::to_string(position_of(doc.macros, ref.macro()));
}

std::string describe(const MenuDocument& doc, const ActionTable& table) {
  std::string text = "sen " + std::to_string(table.X_SEN) + "," + std::to_string(table.Y_SEN);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    text += std::string(" ") + SLOT_NAMES[slot] + "=" + describe(doc, table.slot[slot]);
  }
  return text;
}

std::string describe(const KeySequence& keys) {
  std::string text = "[";
  // Each code brings its own space, so -72 alone reads "[ -72 ]" and an empty sequence "[ ]".
  for (KeyCode code : keys.codes) text += ' ' + std::to_string(code);
  return text + " ]";
}

}  // namespace

Macro& add_macro(MenuDocument& doc, const std::string& title, std::vector<KeyCode> codes) {
  // The title has to be on the blank record before the call that makes it an entry; afterwards
  // blank() is another record.
  doc.macros.blank()->title = title;
  Macro& macro = name_blank_macro(doc);
  macro.keys.codes = std::move(codes);
  return macro;
}

PopupMenu& add_menu(MenuDocument& doc, const std::string& title) {
  doc.menus.blank()->title = title;
  return name_blank_menu(doc);
}

MenuOption& add_option(PopupMenu& menu, const std::string& title, std::vector<KeyCode> codes) {
  // Above the blank is the end of the list, so options keep the order of the calls.
  MenuOption& option = insert_option(menu, *menu.options.blank(), true, title);
  option.keys.codes = std::move(codes);
  return option;
}

void build_edit_copy(MenuDocument& doc) {
  make_initial_document(doc);
  PopupMenu& edit = add_menu(doc, "Edit");
  add_option(edit, "Copy", {3});
  doc.actions.slot[Lt_Btn] = &edit;
}

void build_every_kind(MenuDocument& doc) {
  build_edit_copy(doc);
  PopupMenu& second = add_menu(doc, "Second menu");
  Macro& extra = add_macro(doc, "Extra", {-132, -59, 13, 'x', 127});
  MenuOption& follows = add_option(second, "follows a menu", {-72, -80});
  // The head is "Edit" from build_edit_copy, so this option leads to another menu, while Rt_Btn
  // below refers to the menu that holds its option.
  follows.follow = doc.menus.head();
  MenuOption& changes = add_option(second, "changes", {9});
  changes.follow = &extra;
  changes.mouse_state.slot[Rt_Btn] = &second;
  changes.mouse_state.slot[Lt_Active] = &extra;
  changes.mouse_state.X_SEN = 3;
  doc.actions.slot[Mid_Btn] = &extra;
}

void build_hidden_blanks(MenuDocument& doc) {
  make_initial_document(doc);
  // Nine characters, three of them trailing blanks, against at most three in an option's title.
  PopupMenu& menu = add_menu(doc, "Blanks   ");
  add_option(menu, " a", {'a'});
  add_option(menu, "", {});
  add_option(menu, "odd", {-1, -255, 1, 127});
  doc.actions.slot[Rt_Btn] = &menu;
}

namespace {

// Measures by compiling into memory. It renumbers and measures the records on the way, so doc
// cannot be const.
std::size_t compiled_size(MenuDocument& doc) {
  renumber_and_measure(doc);
  std::string image;
  write_compiled_menu(doc, image);
  return image.size();
}

}  // namespace

void grow_to_compiled_size(MenuDocument& doc, std::size_t size) {
  // Each menu of 20 options of 100 codes takes about 3,500 bytes, within its chunk's limit;
  // what is left goes into the macros' chunk, which holds at most 3,900 of it.
  while (compiled_size(doc) + 3900 < size) {
    // A menu is added only while more than 3,900 bytes are missing, so it does not overshoot: with
    // 4,000 missing, about 500 are left for the macro.
    PopupMenu& menu = add_menu(doc, "Menu " + std::to_string(doc.menu_count() + 1));
    for (int i = 0; i < OPTION_MAX; ++i) {
      const KeyCode code = i % 2 ? 'k' : -59;
      MenuOption& option =
          add_option(menu, "Option " + std::to_string(i + 1), std::vector<KeyCode>(100, code));
      // If the document had no menus, the first one added is its own head and leads to itself.
      if (i == 0) option.follow = doc.menus.head();
      if (i == 1) option.mouse_state.slot[Up_Active] = doc.macros.head();
    }
  }
  const std::size_t now = compiled_size(doc);
  // The macro costs 2 bytes plus one for each of these codes: growing from 400 to 1,000 bytes
  // takes 598 codes. The subtraction is unsigned, so a size below now + 2 would wrap to a huge
  // count.
  add_macro(doc, "filler", std::vector<KeyCode>(size - now - 2, 'f'));
}

std::vector<NamedDocument> every_test_document(const std::filesystem::path& corpus) {
  std::vector<NamedDocument> documents = {
      {"initial", make_initial_document},
      {"worked_example", build_edit_copy},
      {"every_kind", build_every_kind},
      {"hidden_blanks", build_hidden_blanks},
  };
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().filename().string().starts_with("ok-")) files.push_back(entry.path());
  }
  // A directory is read in no specified order; sorting gives the same list on each run.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    // The path is captured by value because the function is called after this loop and the list of
    // files are gone.
    documents.push_back({file.stem().string(), [file](MenuDocument& doc) {
                           if (!load_menu_text(doc, file).ok) {
                             throw std::runtime_error("cannot load " + file.string());
                           }
                         }});
  }
  for (std::size_t size : {1000, 4096, 8192, 16384, 32768, 49152, 65535}) {
    documents.push_back({"compiled_" + std::to_string(size), [size](MenuDocument& doc) {
                           make_initial_document(doc);
                           grow_to_compiled_size(doc, size);
                         }});
  }
  return documents;
}

std::string outline(const MenuDocument& doc) {
  std::string text = "actions " + describe(doc, doc.actions) + "\n";
  for (const Macro& macro : doc.macros) {
    text += "macro '" + macro.title + "' " + describe(macro.keys) + "\n";
  }
  for (const PopupMenu& menu : doc.menus) {
    text += "menu '" + menu.title + "' video " + std::to_string(menu.Video) + " at " +
            std::to_string(menu.X_Loc) + "," + std::to_string(menu.Y_Loc) + " width " +
            std::to_string(menu.width) + "\n";
    for (const MenuOption& option : menu.options) {
      text += "  option '" + option.title + "' " + describe(option.keys) + " follow " +
              describe(doc, option.follow) + " state " +
              std::to_string(static_cast<int>(option.mouse_state_flag)) + " " +
              describe(doc, option.mouse_state) + "\n";
    }
  }
  return text;
}

std::vector<std::string> file_names(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  // One character for each value, so a 0 is kept as a byte and does not end the text.
  for (int value : values) text += static_cast<char>(value);
  return text;
}

}  // namespace document::testing
