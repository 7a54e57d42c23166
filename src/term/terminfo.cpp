#include "term/terminfo.h"

// term.h defines many short macros; only this file sees them. Its struct term would clash
// with our namespace of that name: here it goes by another (a tag, no part of the ABI).
#include <curses.h>
#define term ncurses_term
#include <term.h>
#undef term
#undef tab  // the capability's macro hides our key

namespace term {

std::vector<KeyString> terminfo_keys(const char* term) {
  struct Capability {
    const char* name;
    TermKey key;
  };
  static const Capability kCapabilities[] = {
      {"kcuu1", {Key::up}},
      {"kcud1", {Key::down}},
      {"kcub1", {Key::left}},
      {"kcuf1", {Key::right}},
      {"khome", {Key::home}},
      {"kend", {Key::end}},
      {"kpp", {Key::page_up}},
      {"knp", {Key::page_down}},
      {"kich1", {Key::insert}},
      {"kdch1", {Key::del}},
      {"kbs", {Key::backspace}},
      {"kent", {Key::enter}},
      {"kcbt", {Key::tab, 0, kShift}},
      {"kLFT", {Key::left, 0, kShift}},
      {"kRIT", {Key::right, 0, kShift}},
      {"kHOM", {Key::home, 0, kShift}},
      {"kEND", {Key::end, 0, kShift}},
      {"kIC", {Key::insert, 0, kShift}},
      {"kDC", {Key::del, 0, kShift}},
      {"kPRV", {Key::page_up, 0, kShift}},
      {"kNXT", {Key::page_down, 0, kShift}},
  };
  std::vector<KeyString> out;
  int error = 0;
  if (!term || setupterm(term, -1, &error) != OK) return out;
  auto add = [&](const char* name, const TermKey& key) {
    const char* bytes = tigetstr(name);
    if (bytes && bytes != reinterpret_cast<const char*>(-1)) out.push_back({bytes, key});
  };
  for (const auto& c : kCapabilities) add(c.name, c.key);
  // kf13 and above mean different keys on different terminals: the built-in reading knows them.
  for (int n = 1; n <= 12; ++n) add(("kf" + std::to_string(n)).c_str(), TermKey{function_key(n)});
  del_curterm(cur_term);
  return out;
}

std::string cursor_addressing_problem(const char* term) {
  if (!term || !*term) return "TERM is not set, so the terminal is not known";
  const std::string named = std::string("the terminal TERM=") + term;
  int error = 0;
  if (setupterm(term, -1, &error) != OK) return named + " is not known here (no terminfo entry)";
  const char* cup = tigetstr("cup");
  bool places_cursor = cup && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return places_cursor ? "" : named + " cannot place its cursor";
}

ScreenCapabilities screen_capabilities(const char* term) {
  ScreenCapabilities can;
  int error = 0;
  if (!term || setupterm(term, -1, &error) != OK) return can;
  auto has = [](const char* name) {
    const char* s = tigetstr(name);
    return s && s != reinterpret_cast<const char*>(-1);
  };
  can.erase_in_colour = tigetflag("bce") > 0;
  can.erase_characters = has("ech");
  can.scroll_by_count = has("indn") && has("rin");
  del_curterm(cur_term);
  return can;
}

}  // namespace term
