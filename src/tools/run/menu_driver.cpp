#include "tools/run/menu_driver.h"

#include <algorithm>
#include <utility>

#include "menuedit/document/compiled_menu.h"

namespace runtime {
namespace {

using document::Slot;

constexpr std::uint8_t kLeft = 1, kRight = 2, kMiddle = 4;

struct ButtonSlot {
  std::uint8_t button;
  Slot slot;
};
constexpr ButtonSlot kButtons[] = {
    {kLeft, document::Lt_Btn}, {kRight, document::Rt_Btn}, {kMiddle, document::Mid_Btn}};

}  // namespace

void Bindings::apply(const document::CompiledMouseState& state) {
  for (int i = 0; i < document::SLOT_COUNT; ++i) {
    if (state.slot[i] != document::NO_CHANGE_OFFSET) slot[i] = state.slot[i];
  }
  if (state.X_SEN != 0) X_SEN = state.X_SEN;
  if (state.Y_SEN != 0) Y_SEN = state.Y_SEN;
}

MenuDriver::MenuDriver(const document::CompiledFile& file) {
  for (const auto& menu : file.menus) menus_[menu.offset] = &menu;
  for (const auto& macro : file.macros) macros_[macro.offset] = &macro;
  bindings_.slot = file.slot;
  bindings_.X_SEN = file.X_SEN;
  bindings_.Y_SEN = file.Y_SEN;
}

void MenuDriver::set_screen(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
}

void MenuDriver::mouse(const MouseReport& report) {
  const bool moved = report.col != col_ || report.row != row_;
  col_ = report.col;
  row_ = report.row;
  if (!open_) {
    for (Slot slot : mickeys_.move(report.dx, report.dy, bindings_.X_SEN, bindings_.Y_SEN)) {
      act(bindings_.slot[slot]);
    }
  } else if (moved) {
    point(true);
    if (opener_) dragged_ = true;
  }
  const std::uint8_t pressed = report.buttons & ~buttons_;
  const std::uint8_t released = buttons_ & ~report.buttons;
  buttons_ = report.buttons;
  for (const ButtonSlot& b : kButtons) {
    if (released & pressed_in_menu_ & b.button) {
      pressed_in_menu_ &= std::uint8_t(~b.button);
      click(b.button);
    } else if (released & opener_ & b.button) {
      opener_ = 0;
      if (dragged_) end_drag();
    }
    if (pressed & b.button) {
      if (open_) {
        pressed_in_menu_ |= b.button;
      } else {
        act(bindings_.slot[b.slot]);
        if (open_) opener_ = b.button;
      }
    }
  }
}

void MenuDriver::place_pointer(int col, int row) {
  col_ = col;
  row_ = row;
  if (open_) point(false);
}

bool MenuDriver::key(MenuKey key) {
  if (!open_) return false;
  switch (key) {
    case MenuKey::up:
      move_highlight(-1);
      break;
    case MenuKey::down:
      move_highlight(1);
      break;
    case MenuKey::page_up:
      highlight(std::max(0, highlight_.value_or(0) - box().shown));
      break;
    case MenuKey::page_down:
      highlight(std::min(int(open_->options.size()) - 1, highlight_.value_or(-1) + box().shown));
      break;
    case MenuKey::home:
      highlight(0);
      break;
    case MenuKey::end:
      highlight(int(open_->options.size()) - 1);
      break;
    case MenuKey::enter:
      if (highlight_) choose(open_->options[size_t(*highlight_)]);
      break;
    case MenuKey::escape:
      close();
      break;
  }
  return true;
}

bool MenuDriver::wheel(int steps) {
  if (!open_) return false;
  move_highlight(steps);
  return true;
}

std::vector<document::KeyCode> MenuDriver::take_keys() {
  return std::exchange(keys_, {});
}

std::uint8_t MenuDriver::bound_buttons() const {
  std::uint8_t bound = 0;
  for (const ButtonSlot& b : kButtons) {
    if (bindings_.slot[b.slot] != 0) bound |= b.button;
  }
  return bound;
}

std::optional<MenuDriver::Shown> MenuDriver::shown() const {
  if (!open_) return std::nullopt;
  return Shown{open_, box(), highlight_};
}

Box MenuDriver::box() const {
  return place_menu(*open_, cols_, rows_, first_);
}

void MenuDriver::act(std::uint16_t offset) {
  if (auto menu = menus_.find(offset); menu != menus_.end()) {
    open_ = menu->second;
    first_ = 0;
    pressed_in_menu_ = opener_ = 0;
    dragged_ = false;
    mickeys_.clear();
    point(false);
  } else if (auto macro = macros_.find(offset); macro != macros_.end()) {
    keys_.insert(keys_.end(), macro->second->codes.begin(), macro->second->codes.end());
  }
}

void MenuDriver::click(std::uint8_t button) {
  const Box menu = box();
  const auto option = option_at(menu, col_, row_);
  if (button == kRight) {
    close();
  } else if (button == kLeft && option) {
    choose(open_->options[size_t(*option)]);
  } else if (button == kLeft && !menu.contains(col_, row_)) {
    close();
  }
}

void MenuDriver::end_drag() {
  const Box menu = box();
  if (const auto option = option_at(menu, col_, row_)) {
    choose(open_->options[size_t(*option)]);
  } else if (!menu.contains(col_, row_)) {
    close();
  }
}

void MenuDriver::choose(const document::CompiledOption& option) {
  close();
  keys_.insert(keys_.end(), option.keys.codes.begin(), option.keys.codes.end());
  if (option.mouse_state) bindings_.apply(*option.mouse_state);
  if (option.follow) act(*option.follow);
}

void MenuDriver::close() {
  open_ = nullptr;
  highlight_.reset();
  pressed_in_menu_ = opener_ = 0;
  mickeys_.clear();
}

void MenuDriver::point(bool scroll) {
  const Box menu = box();
  highlight_ = option_at(menu, col_, row_);
  if (highlight_ || !scroll || !menu.contains(col_, row_)) return;
  if (row_ == menu.separator_row() && menu.first > 0) {
    first_ = menu.first - 1;
    highlight_ = first_;
  } else if (row_ == menu.bottom_row() && menu.first + menu.shown < int(open_->options.size())) {
    first_ = menu.first + 1;
    highlight_ = first_ + menu.shown - 1;
  }
}

void MenuDriver::move_highlight(int by) {
  const int options = int(open_->options.size());
  const Box menu = box();
  const int at = highlight_ ? *highlight_ + by : by > 0 ? menu.first : menu.first + menu.shown - 1;
  if (options > 0) highlight((at % options + options) % options);
}

void MenuDriver::highlight(int option) {
  if (option < 0) return;  // a menu of no options
  const Box menu = box();
  highlight_ = option;
  first_ = std::clamp(menu.first, option - menu.shown + 1, option);
}

}  // namespace runtime
