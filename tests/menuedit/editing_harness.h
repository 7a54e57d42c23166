#pragma once
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "menuedit/document/model.h"

inline constexpr uint8_t kLeft = 1, kRight = 2;
inline constexpr uint8_t kLit = 0x77;  // a highlight inverts the attribute

// menuedit's main loop on a document that `setup` prepares before the screen is drawn.
struct EditingRun : EditorRun {
  std::function<void(document::MenuDocument&)> setup;

  void run_main() {
    run([&](menuedit::Editor& e) {
      if (setup) setup(e.document);
      e.draw_main_screen();
      while (e.editor_state.running) e.main_loop_step();
    });
  }
  // A click and the time for its packets to reach the program.
  EditingRun& click(int col, int row, uint8_t button = kLeft) {
    host.click_cell(col, row, button).wait_ms(50);
    return *this;
  }
  EditingRun& hover(int col, int row) {
    host.move_to_cell(col, row).wait_ms(30);
    return *this;
  }
  EditingRun& type(const std::string& text) {
    host.type(text).wait_ms(50);
    return *this;
  }
  EditingRun& checkpoint(const std::string& name) {
    host.checkpoint(name);
    return *this;
  }
  const pc::Frame& frame(const std::string& name) const { return host.at(name).frame; }
};

// A menu named `title` with options of the given titles.
inline document::PopupMenu& add_menu(document::MenuDocument& doc, const std::string& title,
                                     const std::vector<std::string>& options = {}) {
  doc.menus.blank()->title = title;
  document::PopupMenu& menu = document::name_blank_menu(doc);
  for (const std::string& option : options)
    document::insert_option(menu, *menu.options.blank(), true, option);
  return menu;
}

inline document::Macro& add_macro(document::MenuDocument& doc, const std::string& title) {
  doc.macros.blank()->title = title;
  return document::name_blank_macro(doc);
}

// Whether `width` cells from (col, row) are all lit over `attr`.
inline bool lit(const pc::Frame& f, int col, int row, int width, uint8_t attr) {
  for (int c = col; c < col + width; ++c) {
    if (f.attr_at(c, row) != (attr ^ kLit)) return false;
  }
  return f.attr_at(col - 1, row) != (attr ^ kLit) && f.attr_at(col + width, row) != (attr ^ kLit);
}
