#include <cstdio>
#include <cstring>

#include "kit/text.h"
#include "menuedit/ui/editor.h"

namespace menuedit {

namespace {

struct AreaSpec {
  int col, width;
};
constexpr AreaSpec kMessageArea = {9, 42};
constexpr AreaSpec kDetailArea = {55, 25};
constexpr int kStatusRow = 24;

constexpr int kTextMax = 25;
constexpr int kDigitsMax = 5;
constexpr int kDeleteKey = -83;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

}  // namespace

FieldText FieldText::of(const document::ActionRef& ref) {
  if (ref.is_no_change()) return no_change();
  if (const auto* menu = ref.menu()) return of(menu->title);
  if (const auto* macro = ref.macro()) return of(macro->title);
  return {};
}

void Editor::driver_call(uint16_t function) {
  m1 = function;
  services.mouse_call(&m1, &m2, &m3, &m4);
}

void Editor::poll_pointer() {
  driver_call(3);
  EditorState& s = editor_state;
  s.pointer_col = int16_t(int16_t(m3) / 8);
  s.pointer_row = int16_t(int16_t(m4) / 8);
  auto follow = [](int8_t& state, bool down) {
    if (state == BUTTON_RELEASED) state = BUTTON_IDLE;
    if (down) {
      state = BUTTON_HELD;
    } else if (state == BUTTON_HELD) {
      state = BUTTON_RELEASED;
    }
  };
  follow(s.left_state, m2 & 1);
  follow(s.right_state, m2 & 2);
  s.middle_down = m2 & 4;
}

void Editor::confine_pointer(int left, int top, int right, int bottom, int col, int row) {
  show_hint_nothing();
  m1 = 8;
  m3 = uint16_t(top * 8);
  m4 = uint16_t(bottom * 8 + 7);
  services.mouse_call(&m1, &m2, &m3, &m4);
  m1 = 7;
  m3 = uint16_t(left * 8);
  m4 = uint16_t(right * 8 + 7);
  services.mouse_call(&m1, &m2, &m3, &m4);
  m1 = 4;
  m3 = uint16_t(col * 8);
  m4 = uint16_t(row * 8);
  services.mouse_call(&m1, &m2, &m3, &m4);
}

void Editor::show_hint(int col, int row, int width, const char* message, const char* detail) {
  show_message(message, Area::message);
  show_message(detail, Area::detail);
  CellRun wanted{col, row, width};
  CellRun& current = editor_state.current_highlight;
  if (wanted == current) return;
  invert(current);
  invert(wanted);
  current = wanted;
}

void Editor::show_message(const char* text, Area area) {
  const AreaSpec& a = area == Area::message ? kMessageArea : kDetailArea;
  uint8_t attr = area == Area::message ? scheme.attr_status : scheme.attr_detail;
  int length = text ? int(std::strlen(text)) : 0;
  if (length > a.width) length = a.width;
  char cells[kMessageArea.width + 1];
  std::snprintf(cells, sizeof cells, "%-*.*s", a.width, length, text ? text : "");
  screen.put_text(a.col, kStatusRow, cells, 1, attr);
}

void Editor::show_name_field(int col, int row, FieldText text, int width, int kind) {
  std::string shown;
  switch (text.kind) {
    case FieldText::Kind::none:
      shown = kind == 0 ? "" : "NO DEFINED";
      break;
    case FieldText::Kind::no_change:
      shown = "NO CHANGE ";
      break;
    case FieldText::Kind::title:
      shown = text.title.substr(0, size_t(width));
      break;
  }
  shown.resize(size_t(width), ' ');
  screen.put_text(col, row, shown.c_str(), 1, scheme.attr_name);
}

void Editor::beep_pause() {
  bell();
  services.empty_loop(32767);
}

void Editor::draw_entry_box(int col, int row, const char* label) {
  static const std::string lines[3] = {kit::cp437("╔══════════╗"), kit::cp437("║          ║"),
                                       kit::cp437("╚══════════╝")};
  for (int i = 0; i < 3; ++i) screen.put_text(col, row + i, lines[i].c_str(), 1, kEntryFrameAttr);
  screen.put_text(col + (12 - int(std::strlen(label))) / 2, row, label, 1, scheme.attr_entry_label);
}

void Editor::show_entry_text(int col, int row, const char* text) {
  show_message(text, Area::detail);
  screen.put_text(col + 1, row + 1, " ", 10, kEntryTextAttr);
  int length = int(std::strlen(text));
  if (length == 0) return;
  if (length <= 10) {
    screen.put_text(col + 11 - length, row + 1, text, 1, kEntryTextAttr);
  } else {
    screen.put_text(col + 1, row + 1, text + length - 10, 1, kEntryTextAttr);
  }
}

int Editor::wait_key_or_click(WaitMode mode) {
  EditorState& s = editor_state;
  for (;;) {
    if (int key = services.read_key(); key != 0) return key;
    poll_pointer();
    if (mode == WaitMode::any_click) {
      if (s.left_state == BUTTON_RELEASED || s.right_state == BUTTON_RELEASED) return 0;
      continue;
    }
    if (s.left_state != BUTTON_IDLE || s.right_state != BUTTON_IDLE || s.middle_down) return 0;
    driver_call(11);
    s.motion_x = int16_t(s.motion_x + int16_t(m3));
    s.motion_y = int16_t(s.motion_y + int16_t(m4));
    s.pointer_col = int16_t(s.motion_x / 8);
    s.pointer_row = int16_t(s.motion_y / 8);
    if (s.pointer_col != 0 || s.pointer_row != 0) return 0;
  }
}

void Editor::enter_text(int col, int row, const char* label, std::string& buffer, EntryMode mode) {
  // The box is moved so that it fits on the screen.
  if (row > 21) row = 21;
  if (col > 68) col = 68;
  uint8_t saved[2 * 12 * 3];
  screen.save_rect(col, row, 12, 3, saved);
  draw_entry_box(col, row, label);
  if (mode == EntryMode::edit_existing) {
    if (buffer.size() > kTextMax) buffer.resize(kTextMax);
    show_entry_text(col, row, buffer.c_str());
  } else {
    buffer.clear();
  }
  services.flush_keyboard();
  EditorState& s = editor_state;
  for (;;) {
    int k = wait_key_or_click(WaitMode::any_click);
    if (k == kEnter || s.right_state == BUTTON_RELEASED || s.left_state == BUTTON_RELEASED) break;
    if (k == kBackspace || k == kDeleteKey) {
      if (!buffer.empty()) buffer.pop_back();
    } else if (k >= ' ' && k <= 'z') {
      buffer += char(k);
    } else {
      services.print("\a");
      continue;
    }
    if (buffer.size() > kTextMax) {
      show_message("Too Long ( Max. 25 )", Area::message);
      beep_pause();
      show_message(nullptr, Area::message);
      buffer.resize(kTextMax);
    }
    show_entry_text(col, row, buffer.c_str());
  }
  if (s.right_state == BUTTON_RELEASED) buffer.clear();
  show_hint_nothing();
  screen.restore_rect(col, row, 12, 3, saved);
}

int Editor::enter_number(int col, int row, const char* label, int maximum, int minimum) {
  uint8_t saved[2 * 12 * 3];
  screen.save_rect(col, row, 12, 3, saved);
  draw_entry_box(col, row, label);
  services.flush_keyboard();
  std::string digits;
  char complaint[43] = {};
  EditorState& s = editor_state;
  auto value_of = [&] { return digits.empty() ? 0LL : std::stoll(digits); };
  int result;
  for (;;) {
    if (complaint[0] != '\0') {
      show_message(complaint, Area::message);
      beep_pause();
      digits.clear();
      show_message(nullptr, Area::detail);
      draw_entry_box(col, row, label);
      show_entry_text(col, row, "");
      complaint[0] = '\0';
    }
    int k = wait_key_or_click(WaitMode::any_click);
    if (k == kEnter || s.left_state == BUTTON_RELEASED || s.right_state == BUTTON_RELEASED) {
      long long value = value_of();
      if (value < minimum && !digits.empty()) {
        std::snprintf(complaint, sizeof complaint, "Too small ( Min=%5d )", minimum);
        continue;
      }
      result = s.right_state == BUTTON_RELEASED || digits.empty() ? -1 : int(value);
      break;
    }
    if (k == kBackspace || k == kDeleteKey) {
      if (!digits.empty()) digits.pop_back();
    } else if (k >= '0' && k <= '9') {
      digits += char(k);
    } else {
      services.print("\a");
      continue;
    }
    show_entry_text(col, row, digits.c_str());
    long long value = value_of();
    if ((value > maximum && !digits.empty()) || digits.size() > kDigitsMax || value < 0)
      std::snprintf(complaint, sizeof complaint, "Too Large ( Max=%5d )", maximum);
  }
  show_hint_nothing();
  screen.restore_rect(col, row, 12, 3, saved);
  return result;
}

bool Editor::wait_click() {
  EditorState& s = editor_state;
  for (;;) {
    poll_pointer();
    if (s.left_state == BUTTON_RELEASED) return true;
    if (s.right_state == BUTTON_RELEASED) return false;
  }
}

bool Editor::confirm(const char* question, Bell sound) {
  show_message(question, Area::message);
  if (sound == Bell::once) bell();
  if (sound == Bell::beep_pause) beep_pause();
  return wait_click();
}

}  // namespace menuedit
