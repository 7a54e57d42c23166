#pragma once
#include <cstdint>

#include "kit/variant.h"

namespace pc {
class Machine;
}

namespace kit {

// The text-screen primitives: direct writes into video memory, the BIOS video services for
// mode and cursor, and rectangles saved and restored. Column, row, character, attribute and
// count are taken as their low 8 bits.
class Screen {
 public:
  Screen(pc::Machine& machine, Variant variant) : machine_(machine), variant_(variant) {}

  int init_screen();
  void set_text_mode();
  void hide_text_cursor();
  void show_text_cursor();
  void set_cursor_pos(int col, int row);
  void put_char_attr(int ch, int attr);
  void put_text(int col, int row, const char* text, int count, int attr);
  void fill_attr(int col, int row, int count, int attr);
  void invert_attr(int col, int row, int count);
  void save_rect(int col, int row, int width, int height, uint8_t* buffer);
  void restore_rect(int col, int row, int width, int height, const uint8_t* buffer);
  void wait_retrace();
  void busy_delay(int n);

  uint16_t video_segment() const { return video_segment_; }

 private:
  void cell_address(int col, int row);
  void video_int(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);
  void pointer_hide_show(uint16_t function);
  uint8_t read_byte(uint16_t offset);
  void write_byte(uint16_t offset, uint8_t value);
  template <typename Change>
  void change_attrs(int col, int row, int count, Change change);

  pc::Machine& machine_;
  Variant variant_;
  uint16_t video_segment_ = 0;
  uint16_t video_offset_ = 0;
};

}  // namespace kit
