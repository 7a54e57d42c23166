#include "menuedit/document/model.h"

#include <algorithm>

namespace document {
namespace {

void add_macro(MenuDocument& doc, const char* title, KeyCode code) {
  doc.macros.blank()->title = title;
  name_blank_macro(doc).keys.codes = {code};
}

void notify_actions_changed(const MenuDocument& doc) {
  if (doc.observer != nullptr) doc.observer->actions_changed();
}

// Clears every option link to `target`: the follow and the mouse-state slots.
void unbind_from_options(const MenuDocument& doc, const ActionRef& target) {
  for (PopupMenu& menu : doc.menus) {
    for (MenuOption& option : menu.options) {
      if (option.follow == target) option.follow = ActionRef();
      for (ActionRef& slot : option.mouse_state.slot) {
        if (slot == target) slot = ActionRef();
      }
    }
  }
}

}  // namespace

char ActionRef::kind() const {
  switch (type_) {
    case Type::menu:
      return '1';
    case Type::macro:
      return '2';
    default:
      return '0';
  }
}

ActionTable ActionTable::all_no_change() {
  ActionTable table;
  table.slot.fill(ActionRef::no_change());
  return table;
}

void make_initial_document(MenuDocument& doc) {
  doc.macro_scroll = 0;
  doc.menu_scroll = 0;
  add_macro(doc, "Up", -72);
  add_macro(doc, "Down", -80);
  add_macro(doc, "Left", -75);
  add_macro(doc, "Right", -77);
  reset_actions(doc);
}

void discard_document(MenuDocument& doc) {
  // Bindings first: they point into the lists about to be freed.
  doc.actions = ActionTable();
  doc.menus.clear();
  doc.macros.clear();
  make_initial_document(doc);
}

void reset_actions(MenuDocument& doc) {
  ActionTable& actions = doc.actions;
  actions.slot[Lt_Btn] = actions.slot[Mid_Btn] = actions.slot[Rt_Btn] = ActionRef();
  Macro* macro = doc.macros.head();
  for (int slot = Up_Active; slot <= Rt_Active; ++slot) {
    actions.slot[slot] = macro->next != nullptr ? ActionRef(macro) : ActionRef();
    if (macro->next != nullptr) macro = macro->next;
  }
  actions.X_SEN = 5;
  actions.Y_SEN = 10;
  notify_actions_changed(doc);
}

Macro& name_blank_macro(MenuDocument& doc) {
  return *doc.macros.name_blank();
}

PopupMenu& name_blank_menu(MenuDocument& doc) {
  PopupMenu& named = *doc.menus.name_blank();
  named.X_Loc = 30;
  named.Y_Loc = 12;
  named.Video = 7;
  named.width = static_cast<std::int16_t>(named.title.size());
  return named;
}

MenuOption& insert_option(PopupMenu& menu, MenuOption& reference, bool above,
                          std::string_view title) {
  MenuOption* option = above || &reference == menu.options.blank()
                           ? menu.options.insert_before(&reference)
                           : menu.options.insert_after(&reference);
  option->title = title;
  return *option;
}

void unbind_target(MenuDocument& doc, const ActionRef& target, bool clear) {
  bool matched = false;
  for (ActionRef& slot : doc.actions.slot) {
    if (slot != target) continue;
    matched = true;
    if (clear) slot = ActionRef();
  }
  if (clear) unbind_from_options(doc, target);
  if (matched) notify_actions_changed(doc);
}

void erase_macro(MenuDocument& doc, Macro& macro) {
  if (&macro == doc.macros.blank()) return;
  unbind_target(doc, ActionRef(&macro), true);
  doc.macros.erase(&macro);
}

void erase_menu(MenuDocument& doc, PopupMenu& menu) {
  if (&menu == doc.menus.blank()) return;
  unbind_target(doc, ActionRef(&menu), true);
  doc.menus.erase(&menu);
}

void erase_option(PopupMenu& menu, MenuOption& option) {
  menu.options.erase(&option);
}

bool is_reserved_macro(int index) {
  return index < RESERVED_MACROS;
}

std::int16_t menu_width(const PopupMenu& menu) {
  std::size_t width = menu.title.size();
  for (const MenuOption& option : menu.options) width = std::max(width, option.title.size());
  return static_cast<std::int16_t>(width);
}

RecordIndex::RecordIndex(const MenuDocument& doc) {
  for (PopupMenu& menu : doc.menus) menus.push_back(&menu);
  for (Macro& macro : doc.macros) macros.push_back(&macro);
}

ActionRef resolve_ref(const RecordIndex& index, char kind, int number) {
  if (number == -1 || (kind == '0' && number == 1)) return ActionRef::no_change();
  if (number < 1) return ActionRef();
  const auto position = static_cast<std::size_t>(number - 1);
  if (kind == '1' && position < index.menus.size()) return ActionRef(index.menus[position]);
  if (kind == '2' && position < index.macros.size()) return ActionRef(index.macros[position]);
  return ActionRef();
}

}  // namespace document
