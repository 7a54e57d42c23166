// The key table of the runtime against the key map of the programs: every PC code a terminal
// key gives turns into bytes that the programs' decoder and key map read as that code again.
#include "tools/run/key_bytes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pc/host/pc_keys.h"
#include "pctext/cp437.h"
#include "term/input_decoder.h"

namespace runtime {
namespace {

using document::KeyCode;
using term::Key;
using term::TermKey;

KeyCode code_of(const pc::KeyEvent& pc) {
  return pc.ch != 0 ? KeyCode(pc.ch) : KeyCode(-pc.scan);
}

// Every code the key map gives for some key of a terminal.
std::set<KeyCode> key_map_codes() {
  std::vector<char32_t> characters;
  for (char32_t c = 0; c < 0x80; ++c) characters.push_back(c);
  for (size_t code = 0x80; code < 0x100; ++code) characters.push_back(pctext::kCp437[code]);
  std::set<KeyCode> codes;
  for (int key = int(Key::character); key <= int(Key::f12); ++key) {
    for (uint8_t mods = 0; mods < 8; ++mods) {
      for (char32_t c : key == int(Key::character) ? characters : std::vector<char32_t>{0}) {
        if (auto pc = pc::pc_key(TermKey{Key(key), c, mods})) codes.insert(code_of(*pc));
      }
    }
  }
  return codes;
}

// The codes the programs read from `bytes` once nothing more comes.
std::vector<KeyCode> read_back(const std::string& bytes, bool utf8) {
  term::InputDecoder decoder(utf8);
  std::vector<term::TermEvent> events;
  decoder.feed(bytes, 0, events);
  decoder.expire(timing::kSecond, events);
  std::vector<KeyCode> codes;
  for (const auto& event : events) {
    const auto* key = std::get_if<TermKey>(&event);
    auto pc = key ? pc::pc_key(*key) : std::nullopt;
    codes.push_back(pc ? code_of(*pc) : 0);
  }
  return codes;
}

std::string shown(KeyCode code) {
  std::string text = std::to_string(code);
  if (auto name = document::key_name(code)) text.append(" ").append(pctext::cp437_to_utf8(*name));
  return text;
}

TEST(KeyBytes, EveryCodeOfTheKeyMapReadsBackAsItself) {
  const std::set<KeyCode> key_map = key_map_codes();
  for (bool application : {false, true}) {
    for (int code = -255; code <= 255; ++code) {
      if (code == 0) continue;
      SCOPED_TRACE(shown(KeyCode(code)) + (application ? ", application cursor keys" : ""));
      auto bytes = key_bytes(KeyCode(code), {application, true});
      ASSERT_EQ(bytes.has_value(), key_map.count(KeyCode(code)) > 0);
      if (!bytes) continue;
      // Ctrl+Backspace sends what Ctrl+H sends, which the key map takes for Ctrl+H.
      KeyCode expected = code == 127 ? 8 : KeyCode(code);
      EXPECT_EQ(read_back(*bytes, true), std::vector<KeyCode>{expected});
    }
  }
}

TEST(KeyBytes, WithoutUtf8TheCharactersOfLatin1ReadBackAndTheRestHaveNone) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    SCOPED_TRACE(code);
    auto bytes = key_bytes(KeyCode(code), {false, false});
    ASSERT_EQ(bytes.has_value(), pctext::kCp437[size_t(code)] <= 0xFF);
    if (bytes) {
      EXPECT_EQ(read_back(*bytes, false), std::vector<KeyCode>{KeyCode(code)});
    }
  }
}

TEST(KeyBytes, SendsWhatAnXtermSends) {
  struct Case {
    KeyCode code;
    const char* normal;
    const char* application;
  };
  const Case cases[] = {
      {13, "\r", "\r"},
      {27, "\x1b", "\x1b"},
      {9, "\t", "\t"},
      {8, "\x7f", "\x7f"},
      {3, "\x03", "\x03"},
      {-72, "\x1b[A", "\x1bOA"},
      {-80, "\x1b[B", "\x1bOB"},
      {-71, "\x1b[H", "\x1bOH"},
      {-141, "\x1b[1;5A", "\x1b[1;5A"},
      {-73, "\x1b[5~", "\x1b[5~"},
      {-59, "\x1bOP", "\x1bOP"},
      {-84, "\x1b[1;2P", "\x1b[1;2P"},
      {-63, "\x1b[15~", "\x1b[15~"},
      {-103, "\x1b[21;5~", "\x1b[21;5~"},
      {-140, "\x1b[24;3~", "\x1b[24;3~"},
      {-16, "\x1bq", "\x1bq"},
      {-131, "\x1b=", "\x1b="},
      {-15, "\x1b[Z", "\x1b[Z"},
      {0x82, "\xc3\xa9", "\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.code));
    EXPECT_EQ(key_bytes(c.code, {false, true}), c.normal);
    EXPECT_EQ(key_bytes(c.code, {true, true}), c.application);
  }
  // ^PRTSC has a name but no terminal sends it.
  EXPECT_EQ(key_bytes(-114, {}), std::nullopt);
  EXPECT_EQ(key_bytes(0, {}), std::nullopt);
}

}  // namespace
}  // namespace runtime
