/*
 * Lists a menu file as indented text, either from its compiled form or from the editable document.
 * The two differ in how they refer to menus and macros: the compiled form by byte offset, which
 * CompiledLister translates through a map of labels built beforehand, the document by ActionRef,
 * which leads to the menu or macro itself. Both end in the same helpers for keys, tables, boxes
 * and places, so the two listings read alike. Text from the menus is converted from code page 437
 * as it is put out.
 */
#include "tools/listing.h"

#include <array>
#include <map>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/key_names.h"
#include "pctext/cp437.h"

namespace menutool {
namespace {

using namespace document;

// Separates the keys by spaces. A code that has no name is shown as its number: 200 would give
// <200>.
std::string keys_text(const std::vector<KeyCode>& codes) {
  if (codes.empty()) return "(none)";
  std::string text;
  for (KeyCode code : codes) {
    if (!text.empty()) text += ' ';
    const std::optional<std::string> name = key_name(code);
    text += name ? pctext::cp437_to_utf8(*name) : '<' + std::to_string(code) + ">";
  }
  return text;
}

// The seven slots and the sensitivities, one line each, slot names aligned.
void put_table(std::string& out, const std::string& indent,
               const std::array<std::string, SLOT_COUNT>& targets, int x_sen, int y_sen) {
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    std::string name = SLOT_NAMES[slot];
    // Pads the name to 11 characters so that the targets line up; a longer name would be cut.
    name.resize(11, ' ');
    out += indent + name + targets[slot] + "\n";
  }
  out += indent + "X_SEN " + std::to_string(x_sen) + ", Y_SEN " + std::to_string(y_sen) + "\n";
}

// The rows arrive in code page 437, so each byte of a row becomes one character of the box.
void put_box(std::string& out, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) out += "    " + pctext::cp437_to_utf8(row) + "\n";
}

std::string place_text(int x, int y, int video) {
  return "column " + std::to_string(x) + ", row " + std::to_string(y) + ", attribute " +
         std::to_string(video);
}

// ---- compiled file ----

class CompiledLister {
 public:
  // Labels every menu and macro before anything is listed, as a slot may point to one that comes
  // later in the file. Numbers count from 1, separately for menus and macros.
  explicit CompiledLister(const CompiledFile& file) : file_(file) {
    for (std::size_t i = 0; i < file.menus.size(); ++i) {
      labels_[file.menus[i].offset] = "menu " + std::to_string(i + 1);
    }
    for (std::size_t i = 0; i < file.macros.size(); ++i) {
      labels_[file.macros[i].offset] = "macro " + std::to_string(i + 1);
    }
  }

  // `size` is only printed in the heading; nothing is checked against it.
  std::string list(std::size_t size) const {
    std::string out = "Compiled menu file, " + std::to_string(size) + " bytes\nBindings\n";
    put_table(out, "  ", targets(file_.slot), file_.X_SEN, file_.Y_SEN);
    for (std::size_t i = 0; i < file_.menus.size(); ++i) put_menu(out, i);
    for (std::size_t i = 0; i < file_.macros.size(); ++i) {
      const CompiledKeys& macro = file_.macros[i];
      out += "Macro " + std::to_string(i + 1) + " @" + std::to_string(macro.offset) + ": " +
             keys_text(macro.codes) + "\n";
    }
    return out;
  }

 private:
  // The two special values are sorted out before the lookup. Any other offset must be the start of
  // a menu or macro in this file, or at() throws std::out_of_range. If the second menu starts at
  // 120, then 120 gives "menu 2 @120".
  std::string target(std::uint16_t offset) const {
    if (offset == 0) return "none";
    if (offset == NO_CHANGE_OFFSET) return "no change";
    return labels_.at(offset) + " @" + std::to_string(offset);
  }

  std::array<std::string, SLOT_COUNT> targets(
      const std::array<std::uint16_t, SLOT_COUNT>& slots) const {
    std::array<std::string, SLOT_COUNT> texts;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) texts[slot] = target(slots[slot]);
    return texts;
  }

  void put_menu(std::string& out, std::size_t index) const {
    const CompiledMenu& menu = file_.menus[index];
    out += "Menu " + std::to_string(index + 1) + " @" + std::to_string(menu.offset) + ": " +
           place_text(menu.X_Loc, menu.Y_Loc, menu.Video) + ", box " +
           std::to_string(menu.box_width) + " x " + std::to_string(menu.box_height) + "\n";
    put_box(out, menu.rows);
    for (std::size_t i = 0; i < menu.options.size(); ++i) {
      const CompiledOption& option = menu.options[i];
      out += "  Option " + std::to_string(i + 1) + " @" + std::to_string(option.offset) +
             ": keys " + keys_text(option.keys.codes) + "\n";
      // An option without a follow offset and one whose offset is 0 both read "none".
      out += "    follow: " + (option.follow ? target(*option.follow) : "none") + "\n";
      // Without a mouse state of its own the option has no table to print.
      if (!option.mouse_state) {
        out += "    mouse state: unchanged\n";
        continue;
      }
      out += "    mouse state @" + std::to_string(option.mouse_state->offset) + ":\n";
      put_table(out, "      ", targets(option.mouse_state->slot), option.mouse_state->X_SEN,
                option.mouse_state->Y_SEN);
    }
  }

  // Only a reference: the file must outlive the lister.
  const CompiledFile& file_;
  std::map<std::uint16_t, std::string> labels_;
};

// ---- menu text file ----

std::string quoted(const std::string& title) {
  return '"' + pctext::cp437_to_utf8(title) + "\"";
}

// Tries the menu, then the macro; a reference to neither is "no change" or "none". The numbers are
// those stored in the objects, so they must be up to date, as list_document sees to.
std::string ref_text(const ActionRef& ref) {
  if (const PopupMenu* menu = ref.menu()) {
    return "menu " + std::to_string(menu->number) + " " + quoted(menu->title);
  }
  if (const Macro* macro = ref.macro()) {
    return "macro " + std::to_string(macro->number) + " " + quoted(macro->title);
  }
  return ref.is_no_change() ? "no change" : "none";
}

// Puts the references into words and hands them to the overload above, which fixes the layout for
// both kinds of file.
void put_table(std::string& out, const std::string& indent, const ActionTable& table) {
  std::array<std::string, SLOT_COUNT> targets;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) targets[slot] = ref_text(table.slot[slot]);
  put_table(out, indent, targets, table.X_SEN, table.Y_SEN);
}

void put_menu(std::string& out, const PopupMenu& menu) {
  out += "Menu " + std::to_string(menu.number) + " " + quoted(menu.title) + ": " +
         place_text(menu.X_Loc, menu.Y_Loc, menu.Video) + "\n";
  // The document has no finished rows as the compiled menu does, so the box is built here.
  put_box(out, build_menu_box(menu));
  int number = 0;
  for (const MenuOption& option : menu.options) {
    out += "  Option " + std::to_string(++number) + " " + quoted(option.title) + ": keys " +
           keys_text(option.keys.codes) + "\n";
    out += "    follow: " + ref_text(option.follow) + "\n";
    // The flag decides, whatever the option's table holds: unless it says `present`, the table is
    // not shown.
    if (option.mouse_state_flag != MouseStateFlag::present) {
      out += "    mouse state: unchanged\n";
      continue;
    }
    out += "    mouse state:\n";
    put_table(out, "      ", option.mouse_state);
  }
}

}  // namespace

std::string list_compiled(const CompiledFile& file, std::size_t size) {
  // The lister lives just for this expression, well within the life of `file`.
  return CompiledLister(file).list(size);
}

std::string list_document(MenuDocument& doc) {
  // Comes before any output, because it changes the document (hence the non-const reference) and
  // the listing prints the numbers found in it afterwards.
  renumber_and_measure(doc);
  std::string out = "Menu text file: " + std::to_string(doc.menu_count()) + " menus, " +
                    std::to_string(doc.macro_count()) + " macros\nBindings\n";
  put_table(out, "  ", doc.actions);
  for (const Macro& macro : doc.macros) {
    out += "Macro " + std::to_string(macro.number) + " " + quoted(macro.title) + ": " +
           keys_text(macro.keys.codes) + "\n";
  }
  for (const PopupMenu& menu : doc.menus) put_menu(out, menu);
  return out;
}

}  // namespace menutool
