#include "menuedit/document/decompile.h"

#include <algorithm>
#include <map>
#include <optional>

#include "menuedit/document/compiled_menu.h"
#include "menuedit/document/menu_text.h"

namespace document {
namespace {

constexpr char BLANK = ' ';

std::string at(std::size_t offset) {
  return "offset " + std::to_string(offset) + ": ";
}

// The text of a box row of `width` that build_menu_line puts where it stands: what the row
// shows, with the fewest blanks around it that centre it there; nothing when it stands in a
// margin, where no text goes.
std::optional<std::string> row_text(std::string_view row, int width) {
  const std::string_view inside = row.substr(1, static_cast<std::size_t>(width) + 2);
  const std::size_t first = inside.find_first_not_of(BLANK);
  if (first == std::string_view::npos) return std::string();
  const std::string_view shown = inside.substr(first, inside.find_last_not_of(BLANK) - first + 1);
  const int start = static_cast<int>(first) + 1;  // in the row
  const int length = static_cast<int>(shown.size());
  for (int total = length; total <= width; ++total) {
    const int before = start - 2 - ((width - total) >> 1);
    if (before >= 0 && before + length <= total) {
      return std::string(static_cast<std::size_t>(before), BLANK) + std::string(shown) +
             std::string(static_cast<std::size_t>(total - before - length), BLANK);
    }
  }
  return std::nullopt;
}

// Why a text cannot be a title of a menu text file, if so.
std::string title_problem(const std::string& text) {
  if (text.size() > TITLE_MAX) {
    return "a text of " + std::to_string(text.size()) + " characters, longer than a title's 25";
  }
  if (text.find('\t') != std::string::npos) return "a text with a TAB, which ends a title";
  if (text.find('\0') != std::string::npos) return "a text with a NUL byte, which ends a title";
  return {};
}

// The menu text file keeps a code of one byte up to 127 and an extended key of any scan
// code but 0.
bool text_file_keeps(KeyCode code) {
  return code != 0 && code <= 127;
}

class Rebuilder {
 public:
  Rebuilder(const CompiledFile& file, MenuDocument& doc) : file_(file), doc_(doc) {}

  // The document's records, then what they hold; false with `problem_` set on failure.
  bool rebuild() {
    doc_.actions = ActionTable();  // first: it points into the lists
    doc_.menus.clear();
    doc_.macros.clear();
    for (const CompiledKeys& keys : file_.macros) {
      doc_.macros.blank()->title = "Macro " + std::to_string(doc_.macro_count() + 1);
      targets_[keys.offset] = &name_blank_macro(doc_);
    }
    for (const CompiledMenu& compiled : file_.menus) {
      targets_[compiled.offset] = &name_blank_menu(doc_);
    }
    auto compiled_keys = file_.macros.begin();
    for (Macro& macro : doc_.macros) {
      if (!keys(*compiled_keys++, macro.keys)) return false;
    }
    std::size_t number = 0;
    for (PopupMenu& menu : doc_.menus) {
      if (!rebuild_menu(file_.menus[number], menu, number + 1)) return false;
      ++number;
    }
    for (int slot = 0; slot < SLOT_COUNT; ++slot) doc_.actions.slot[slot] = ref(file_.slot[slot]);
    doc_.actions.X_SEN = file_.X_SEN;
    doc_.actions.Y_SEN = file_.Y_SEN;
    return true;
  }

  const std::string& problem() const { return problem_; }
  std::vector<std::string>& made_up() { return made_up_; }

 private:
  bool fail(std::size_t offset, const std::string& why) {
    problem_ = at(offset) + why;
    return false;
  }

  ActionRef ref(std::uint16_t offset) const {
    if (offset == NO_CHANGE_OFFSET) return ActionRef::no_change();
    const auto target = targets_.find(offset);
    return target == targets_.end() ? ActionRef() : target->second;
  }

  bool keys(const CompiledKeys& compiled, KeySequence& keys) {
    for (KeyCode code : compiled.codes) {
      if (!text_file_keeps(code)) {
        return fail(compiled.offset, "the keystroke " + std::to_string(code) + " (" +
                                         (code > 0 ? "a character above 127" : "scan code 0") +
                                         ") has no form in a menu text file");
      }
    }
    keys.codes = compiled.codes;
    return true;
  }

  bool rebuild_menu(const CompiledMenu& compiled, PopupMenu& menu, std::size_t number) {
    menu.X_Loc = compiled.X_Loc;
    menu.Y_Loc = compiled.Y_Loc;
    menu.Video = compiled.Video;
    const int width = compiled.box_width - 4;
    // The title row, then the option rows, between the separator and the bottom border.
    std::vector<std::string> texts;
    for (std::size_t row = 1; row + 1 < compiled.rows.size(); row += row == 1 ? 2 : 1) {
      std::optional<std::string> text = row_text(compiled.rows[row], width);
      if (!text) {
        return fail(compiled.offset + 6 + row * compiled.box_width,
                    "menu " + std::to_string(number) + " holds a text in the margin of its box");
      }
      texts.push_back(std::move(*text));
    }
    keep_width(compiled, texts, width, number);
    for (const std::string& text : texts) {
      if (const std::string problem = title_problem(text); !problem.empty()) {
        return fail(compiled.offset, "menu " + std::to_string(number) + " holds " + problem);
      }
    }
    menu.title = texts[0];
    for (std::size_t i = 0; i < compiled.options.size(); ++i) {
      MenuOption& option = insert_option(menu, *menu.options.blank(), true, texts[i + 1]);
      if (!rebuild_option(compiled.options[i], option)) return false;
    }
    return true;
  }

  // A box wider than its texts had a title with blanks that cannot be seen: the longest text
  // gets them, so that the box keeps its width.
  void keep_width(const CompiledMenu& compiled, std::vector<std::string>& texts, int width,
                  std::size_t number) {
    const auto longest = std::max_element(texts.begin(), texts.end(),
                                          [](auto& a, auto& b) { return a.size() < b.size(); });
    if (static_cast<int>(longest->size()) >= width) return;
    const std::size_t row = longest == texts.begin() ? 1 : 2 + (longest - texts.begin());
    *longest = compiled.rows[row].substr(2, static_cast<std::size_t>(width));
    made_up_.push_back("menu " + std::to_string(number) + ": \"" + *longest +
                       "\" has the blanks that keep the box " + std::to_string(width + 4) +
                       " cells wide");
  }

  bool rebuild_option(const CompiledOption& compiled, MenuOption& option) {
    if (!keys(compiled.keys, option.keys)) return false;
    if (compiled.follow) option.follow = ref(*compiled.follow);
    if (const auto& state = compiled.mouse_state) {
      if (state->X_SEN == 0 && state->Y_SEN == 0 &&
          std::all_of(state->slot.begin(), state->slot.end(),
                      [](std::uint16_t slot) { return slot == NO_CHANGE_OFFSET; })) {
        return fail(state->offset,
                    "a mouse state that changes nothing, which the editor leaves out");
      }
      for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        option.mouse_state.slot[slot] = ref(state->slot[slot]);
      }
      option.mouse_state.X_SEN = state->X_SEN;
      option.mouse_state.Y_SEN = state->Y_SEN;
    }
    return true;
  }

  const CompiledFile& file_;
  MenuDocument& doc_;
  std::map<std::uint16_t, ActionRef> targets_;  // the records by their offsets
  std::string problem_;
  std::vector<std::string> made_up_;
};

// Where two images first differ.
std::size_t first_difference(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}

// Why the menu text file of `doc`, loaded again, does not compile to `image`, if so.
std::string round_trip_problem(MenuDocument& doc, std::string_view image) {
  renumber_and_measure(doc);
  MenuDocument loaded;
  if (const Outcome read = read_menu_text(loaded, write_menu_text(doc)); !read.ok) {
    return "its menu text file would not load: " + read.reason;
  }
  renumber_and_measure(loaded);
  std::string again;
  if (const Outcome compiled = write_compiled_menu(loaded, again); !compiled.ok) {
    return "the editor could not save it again: " + compiled.messages.front();
  }
  if (again == image) return {};
  return at(first_difference(image, again)) +
         "the file holds there what a menu text file cannot keep";
}

}  // namespace

Decompiled decompile_menu(const CompiledFile& file, std::string_view image, MenuDocument& doc) {
  Decompiled result;
  // A menu text file without macros loads with the editor's initial four.
  if (file.macros.empty()) {
    result.outcome = Outcome::failure(
        {},
        "the file has no macros: a menu text file without any loads with the editor's first four");
  } else {
    Rebuilder rebuilder(file, doc);
    if (!rebuilder.rebuild()) {
      result.outcome = Outcome::failure({}, rebuilder.problem());
    } else if (std::string problem = round_trip_problem(doc, image); !problem.empty()) {
      result.outcome = Outcome::failure({}, std::move(problem));
    } else {
      const int count = doc.macro_count();
      result.made_up.push_back(
          std::string("a compiled file holds no macro names: the macros are named \"Macro 1\"") +
          (count > 1 ? " to \"Macro " + std::to_string(count) + "\"" : ""));
      for (std::string& note : rebuilder.made_up()) result.made_up.push_back(std::move(note));
      return result;
    }
  }
  discard_document(doc);
  return result;
}

}  // namespace document
