#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "menuedit/document/model.h"

namespace document::testing {

Macro& add_macro(MenuDocument& doc, const std::string& title, std::vector<KeyCode> codes = {});
PopupMenu& add_menu(MenuDocument& doc, const std::string& title);
MenuOption& add_option(PopupMenu& menu, const std::string& title, std::vector<KeyCode> codes = {});

// The worked example: the initial document with a menu "Edit" (at 30, 12, attribute 7)
// whose one option "Copy" types Ctrl+C, and Lt_Btn bound to that menu.
void build_edit_copy(MenuDocument& doc);

// Every kind of record: follows to menus and macros, mouse states, extended keys.
void build_every_kind(MenuDocument& doc);

// Titles whose blanks the box does not show: a menu whose longest title ends in blanks, an
// option that starts with one, an empty option.
void build_hidden_blanks(MenuDocument& doc);

// Adds full menus, then one macro, until the document compiles to exactly `size` bytes
// (at least what it compiles to now, plus 2). Menus with options, mouse states and follows,
// so that a large image has every kind of record.
void grow_to_compiled_size(MenuDocument& doc, std::size_t size);

// Every document the tests make, each with its name: the worked example, the documents
// above, every "ok-" file of the menu text corpus in `corpus` and generated documents of
// sizes up to the 65,535 bytes a compiled file may have.
struct NamedDocument {
  std::string name;
  std::function<void(MenuDocument&)> build;
};
std::vector<NamedDocument> every_test_document(const std::filesystem::path& corpus);

// A readable account of everything a document holds, references by list position.
std::string outline(const MenuDocument& doc);

// The names in a folder, sorted: to see what a save left there.
std::vector<std::string> file_names(const std::filesystem::path& dir);

// Bytes from numbers, for binary expectations.
std::string bytes(std::initializer_list<int> values);

}  // namespace document::testing
