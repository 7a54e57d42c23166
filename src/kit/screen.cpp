#include "kit/screen.h"

#include "pc/machine.h"

namespace kit {

namespace {
constexpr uint16_t kCrtStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
}  // namespace

void Screen::video_int(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  machine_.interrupt(0x10, r);
}

int Screen::init_screen() {
  set_text_mode();
  pc::Regs r;
  r.ax = 0x0F00;
  machine_.interrupt(0x10, r);
  bool mono = r.al() == 7;
  video_segment_ = mono ? 0xB000 : 0xB800;
  hide_text_cursor();
  return mono ? variant_.mono_result : 1 - variant_.mono_result;
}

void Screen::set_text_mode() {
  video_int(0x0003);
}
void Screen::hide_text_cursor() {
  video_int(0x0100, 0, variant_.hidden_cursor_shape);
}
void Screen::show_text_cursor() {
  video_int(0x0100, 0, 0x0607);
}

void Screen::set_cursor_pos(int col, int row) {
  video_int(0x0200, 0, 0, uint16_t(uint8_t(row) << 8 | uint8_t(col)));
}

void Screen::put_char_attr(int ch, int attr) {
  video_int(uint16_t(0x0900 | uint8_t(ch)), uint8_t(attr), 1);
}

void Screen::wait_retrace() {
  while (!(machine_.in(kCrtStatus)&kVerticalRetrace)) machine_.idle();
}

void Screen::cell_address(int col, int row) {
  // The row product from an 8-bit row, the column doubled in 8 bits.
  video_offset_ = uint16_t(uint8_t(row) * 160 + uint8_t(uint8_t(col) * 2));
  wait_retrace();
}

uint8_t Screen::read_byte(uint16_t offset) {
  return machine_.peek(video_segment_, offset);
}
void Screen::write_byte(uint16_t offset, uint8_t value) {
  machine_.poke(video_segment_, offset, value);
}

void Screen::put_text(int col, int row, const char* text, int count, int attr) {
  cell_address(col, row);
  if (text[0] == '\0') return;
  uint16_t at = video_offset_;
  auto put = [&](char ch) {
    write_byte(at++, uint8_t(ch));
    write_byte(at++, uint8_t(attr));
  };
  for (int n = uint8_t(count); n > 0; --n) put(text[0]);
  for (const char* p = text + 1; *p; ++p) put(*p);
}

void Screen::pointer_hide_show(uint16_t function) {
  pc::Regs r;
  r.ax = function;
  machine_.interrupt(0x33, r);
}

template <typename Change>
void Screen::change_attrs(int col, int row, int count, Change change) {
  pointer_hide_show(2);
  if (uint8_t(count) != 0) {
    cell_address(col, row);
    for (int n = 0; n < uint8_t(count); ++n) {
      uint16_t attr_at = uint16_t(video_offset_ + 2 * n + 1);
      write_byte(attr_at, change(read_byte(attr_at)));
    }
  }
  pointer_hide_show(1);
}

void Screen::fill_attr(int col, int row, int count, int attr) {
  change_attrs(col, row, count, [&](uint8_t) { return uint8_t(attr); });
}

void Screen::invert_attr(int col, int row, int count) {
  change_attrs(col, row, count, [](uint8_t a) { return uint8_t(a ^ 0x77); });
}

void Screen::save_rect(int col, int row, int width, int height, uint8_t* buffer) {
  pointer_hide_show(2);
  for (int y = 0; y < height; ++y) {
    cell_address(col, row + y);
    for (int i = 0; i < 2 * width; ++i) *buffer++ = read_byte(uint16_t(video_offset_ + i));
  }
  pointer_hide_show(1);
}

void Screen::restore_rect(int col, int row, int width, int height, const uint8_t* buffer) {
  pointer_hide_show(2);
  for (int y = 0; y < height; ++y) {
    cell_address(col, row + y);
    for (int i = 0; i < 2 * width; ++i) write_byte(uint16_t(video_offset_ + i), *buffer++);
  }
  pointer_hide_show(1);
}

void Screen::busy_delay(int n) {
  // 4 x n passes (in 16 bits) of a LOOP through all 65,536 counts.
  machine_.cpu_loops(uint64_t(uint16_t(4 * n)) * 65536);
}

}  // namespace kit
