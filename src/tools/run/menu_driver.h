#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "menuedit/document/compiled_reader.h"
#include "tools/run/mickeys.h"
#include "tools/run/popup.h"

namespace runtime {

// The bindings in force: each slot a record's offset in the file (0 for none), and the
// sensitivities.
struct Bindings {
  std::array<std::uint16_t, document::SLOT_COUNT> slot{};
  std::int16_t X_SEN = 0, Y_SEN = 0;

  // An option's mouse state, from then on: every slot that is not no change replaces that
  // binding, and every sensitivity that is not 0 replaces that sensitivity.
  void apply(const document::CompiledMouseState& state);
};

// A report of the mouse: the mickeys it moved since the last (+y down), the buttons held after
// it (bit 0 left, 1 right, 2 middle) and the cell under the pointer.
struct MouseReport {
  int dx = 0, dy = 0;
  std::uint8_t buttons = 0;
  int col = 0, row = 0;
};

// The keys that work a menu while it is up.
enum class MenuKey : std::uint8_t { up, down, page_up, page_down, home, end, enter, escape };

// What a compiled menu file makes of the mouse: presses and motion fire the bound menus and
// macros, a menu pops up and is chosen from or closed, by the mouse, the wheel or the keys. It
// knows no terminal: it is told the mouse and the screen's size, and gives the keys to type
// and the menu to show.
class MenuDriver {
 public:
  // The file must outlive the driver.
  explicit MenuDriver(const document::CompiledFile& file);

  void set_screen(int cols, int rows);
  void mouse(const MouseReport& report);
  // The pointer put at a cell by the runtime, not moved by the mouse: no drag.
  void place_pointer(int col, int row);
  // A key while a menu is up: Up and Down move the highlight (round from the last option to
  // the first), PgUp and PgDn a boxful of options, Home and End to the first and the last;
  // Enter chooses the option highlighted, Esc closes the menu. False when no menu is up: the
  // key is the program's.
  bool key(MenuKey key);
  // Steps of the wheel over an open menu move the highlight as Up (-1) and Down (+1) do;
  // false when no menu is up.
  bool wheel(int steps);
  // The keystrokes to type, in order, since the last call.
  std::vector<document::KeyCode> take_keys();
  // The buttons (PC bits) whose press fires a menu or a macro.
  std::uint8_t bound_buttons() const;

  struct Shown {
    const document::CompiledMenu* menu = nullptr;
    Box box;
    std::optional<int> highlighted;  // the option under the pointer, or chosen by the keys
  };
  std::optional<Shown> shown() const;
  const Bindings& bindings() const { return bindings_; }

 private:
  void act(std::uint16_t offset);
  void click(std::uint8_t button);
  // The release of the press that opened the menu, after a drag: chooses the option under
  // the pointer, or closes the menu away from it.
  void end_drag();
  void choose(const document::CompiledOption& option);
  void close();
  // The highlight on the option under the pointer; on an arrow of a menu that scrolls, one
  // more option that way.
  void point(bool scroll);
  void move_highlight(int by);
  // The highlight on an option, the options shown moved as far as it takes to show it.
  void highlight(int option);
  Box box() const;

  std::map<std::uint16_t, const document::CompiledMenu*> menus_;
  std::map<std::uint16_t, const document::CompiledKeys*> macros_;
  Bindings bindings_;
  MickeyCounter mickeys_;
  const document::CompiledMenu* open_ = nullptr;
  int first_ = 0;  // the first option shown, where the screen is too short for the menu
  std::optional<int> highlight_;
  std::uint8_t buttons_ = 0;
  // Buttons pressed while the open menu was up: their release is a click on it.
  std::uint8_t pressed_in_menu_ = 0;
  // The button whose press opened the menu, while it is held, and whether the pointer has
  // left the cell of that press: a drag, whose release chooses.
  std::uint8_t opener_ = 0;
  bool dragged_ = false;
  int cols_ = 80, rows_ = 25;
  int col_ = 0, row_ = 0;
  std::vector<document::KeyCode> keys_;
};

}  // namespace runtime
