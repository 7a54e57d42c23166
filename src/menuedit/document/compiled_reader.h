#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menuedit/document/model.h"

namespace document {

// A compiled menu file taken apart, every offset checked against the record it names.

struct CompiledKeys {
  std::uint16_t offset = 0;
  std::vector<KeyCode> codes;
};

struct CompiledMouseState {
  std::uint16_t offset = 0;
  std::array<std::uint16_t, SLOT_COUNT> slot{};
  std::int16_t X_SEN = 0;
  std::int16_t Y_SEN = 0;
};

struct CompiledOption {
  std::uint16_t offset = 0;
  std::optional<std::uint16_t> follow;  // offset of a menu or macro record
  std::optional<CompiledMouseState> mouse_state;
  CompiledKeys keys;
};

struct CompiledMenu {
  std::uint16_t offset = 0;
  std::uint8_t X_Loc = 0;
  std::uint8_t Y_Loc = 0;
  std::uint8_t box_width = 0;
  std::uint8_t box_height = 0;
  std::uint8_t Video = 0;
  std::vector<std::string> rows;  // the box image, code page 437
  std::vector<CompiledOption> options;
};

struct CompiledFile {
  std::array<std::uint16_t, SLOT_COUNT> slot{};  // 0 none, else a record offset
  std::int16_t X_SEN = 0;
  std::int16_t Y_SEN = 0;
  std::vector<CompiledMenu> menus;
  std::vector<CompiledKeys> macros;
};

struct CompiledReadResult {
  std::optional<CompiledFile> file;
  std::string error;  // what is wrong, when there is no file
};

// Reads a compiled menu file and checks that every offset lands on the tag it must.
CompiledReadResult read_compiled_menu(std::string_view image);

}  // namespace document
