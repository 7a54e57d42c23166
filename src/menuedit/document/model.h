#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menuedit/document/key_names.h"
#include "menuedit/document/record_list.h"

namespace document {

inline constexpr std::size_t TITLE_MAX = 25;  // characters of any title
inline constexpr int OPTION_MAX = 20;         // options of one pop-up menu
inline constexpr int RESERVED_MACROS = 4;     // the first macros cannot be erased

struct Macro;
struct PopupMenu;

// The keystrokes a macro or an option types.
struct KeySequence {
  std::vector<KeyCode> codes;

  int count() const { return static_cast<int>(codes.size()); }
};

// What a binding slot or a Follow Action refers to: none, no change (option mouse
// states only), a pop-up menu or a macro. Files write the kind as '1' menu, '2' macro.
class ActionRef {
 public:
  ActionRef() = default;  // none
  ActionRef(PopupMenu* menu) : type_(menu ? Type::menu : Type::none), target_(menu) {}
  ActionRef(Macro* macro) : type_(macro ? Type::macro : Type::none), target_(macro) {}
  static ActionRef no_change() {
    ActionRef ref;
    ref.type_ = Type::no_change;
    return ref;
  }

  bool is_none() const { return type_ == Type::none; }
  bool is_no_change() const { return type_ == Type::no_change; }
  bool is_record() const { return target_ != nullptr; }
  PopupMenu* menu() const {
    return type_ == Type::menu ? static_cast<PopupMenu*>(target_) : nullptr;
  }
  Macro* macro() const { return type_ == Type::macro ? static_cast<Macro*>(target_) : nullptr; }
  // '1' for a menu, '2' for a macro, '0' otherwise.
  char kind() const;

  bool operator==(const ActionRef&) const = default;

 private:
  enum class Type : std::uint8_t { none, no_change, menu, macro };
  Type type_ = Type::none;
  void* target_ = nullptr;
};

enum Slot : int { Lt_Btn, Mid_Btn, Rt_Btn, Up_Active, Dn_Active, Lt_Active, Rt_Active };
inline constexpr int SLOT_COUNT = 7;
inline constexpr std::array<const char*, SLOT_COUNT> SLOT_NAMES = {
    "Lt_Btn", "Mid_Btn", "Rt_Btn", "Up_Active", "Dn_Active", "Lt_Active", "Rt_Active"};
inline constexpr int BUTTON_SLOTS = 3;  // the slots that may hold a menu

// Bindings of the seven mouse events and the movement sensitivities: the document's
// global table, or the changes an option makes to it.
struct ActionTable {
  std::array<ActionRef, SLOT_COUNT> slot;
  std::int16_t X_SEN = 0;
  std::int16_t Y_SEN = 0;

  static ActionTable all_no_change();
  bool operator==(const ActionTable&) const = default;
};

struct Macro {
  std::string title;
  std::int16_t number = 0;
  std::uint16_t compiled_offset = 0;
  KeySequence keys;
  Macro* prev = nullptr;
  Macro* next = nullptr;
};

// Whether an option's mouse state goes into the files; decided by the save pre-pass.
enum class MouseStateFlag : std::uint8_t { undecided = 0, present = 1, absent = 0xFF };

struct MenuOption {
  std::string title;
  KeySequence keys;
  std::uint16_t compiled_offset = 0;
  MouseStateFlag mouse_state_flag = MouseStateFlag::undecided;
  ActionRef follow;  // kind '1' menu or '2' macro: follow.kind()
  ActionTable mouse_state = ActionTable::all_no_change();
  MenuOption* next = nullptr;
  MenuOption* prev = nullptr;
};

struct PopupMenu {
  std::string title;
  std::int16_t number = 0;
  std::uint16_t compiled_offset = 0;
  std::int16_t X_Loc = 30;
  std::int16_t Y_Loc = 12;
  std::int16_t Video = 7;
  RecordList<MenuOption> options;
  std::int16_t width = 0;
  PopupMenu* next = nullptr;
  PopupMenu* prev = nullptr;

  int option_count() const { return options.count(); }
};

// Told when the global bindings change, so that the action panel is redrawn.
class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  virtual void actions_changed() = 0;
};

struct MenuDocument {
  RecordList<Macro> macros;
  RecordList<PopupMenu> menus;
  ActionTable actions;
  std::int16_t macro_scroll = 0;
  std::int16_t menu_scroll = 0;
  DocumentObserver* observer = nullptr;

  int macro_count() const { return macros.count(); }
  int menu_count() const { return menus.count(); }
};

// Fills an empty document with the four reserved macros and the initial bindings.
void make_initial_document(MenuDocument& doc);
// Frees every record and builds the initial document again.
void discard_document(MenuDocument& doc);
// The initial bindings: buttons unbound, motions on the first four macros, 5 and 10.
void reset_actions(MenuDocument& doc);

// The blank macro (or menu), its title already filled in, becomes an entry.
Macro& name_blank_macro(MenuDocument& doc);
PopupMenu& name_blank_menu(MenuDocument& doc);

// A new option with no keys, no follow and no mouse-state change, linked above or
// below `reference`; below the blank option means at the end.
MenuOption& insert_option(PopupMenu& menu, MenuOption& reference, bool above,
                          std::string_view title);

// Sets to none (when `clear`) the global slots that link to `target` and, when clearing,
// every option's follow and mouse-state slot too, so no freed record stays reachable.
// The observer is told when a global slot linked to it.
void unbind_target(MenuDocument& doc, const ActionRef& target, bool clear);

// Erasing unlinks, unbinds and frees the record; blank records are never erased.
void erase_macro(MenuDocument& doc, Macro& macro);
void erase_menu(MenuDocument& doc, PopupMenu& menu);
void erase_option(PopupMenu& menu, MenuOption& option);

bool is_reserved_macro(int index);

// The longest of the menu's title and its option titles.
std::int16_t menu_width(const PopupMenu& menu);

// The records of a document by position, for resolving file references.
struct RecordIndex {
  explicit RecordIndex(const MenuDocument& doc);
  std::vector<PopupMenu*> menus;
  std::vector<Macro*> macros;
};

// The reference a file's (kind, number) pair stands for: '0' with 1, or any kind with
// -1, is no change; '1' the number-th menu, '2' the number-th macro; anything else,
// and a number past the end of its list, is none.
ActionRef resolve_ref(const RecordIndex& index, char kind, int number);

}  // namespace document
