/*
 * Builds the fixed frames and captions of the main screen once and hands out a shared constant
 * copy. The texts are converted to code page 437, where a frame character is one byte, so string
 * length equals screen columns.
 */
#include "menuedit/ui/screens.h"

#include <cstdio>

#include "kit/text.h"
#include "menuedit/ui/editor.h"

namespace menuedit {

const std::array<const char*, 8> kActionLabels = {
    "Lt_Btn",    "Rt_Btn",    "Mid_Btn",   "Up_Active",
    "Dn_Active", "Lt_Active", "Rt_Active", "Sens. : X-        Y-"};

namespace {

MainScreenTexts make_texts() {
  MainScreenTexts t;
  char brand[16];
  // Row 1 comes to 80 columns with the name padded to 12: 1 + 12 + 50 + 16 + 1. A longer name
  // would push the right edge out.
  std::snprintf(brand, sizeof brand, "%12s", brand_name);
  t.title_box = {
      kit::cp437(
          "┌──────────────────────────────────────────────────────╥──────╥────────────────┐"),
      kit::cp437("│" + std::string(brand) + "  Mouse  Menu  Editor  Version  1.30      ║ File ║" +
                 std::string(16, ' ') + "│"),
      kit::cp437(
          "└──────────────────────────────────────────────────────╨──────╨────────────────┘"),
  };
  // The macro list writes its own title over this one.
  t.list_top = kit::cp437("┌─ ← ───────────▌ Menu   List ▐─────────── → ─┐");
  t.list_side = kit::cp437("│                                             │");
  t.list_bottom = kit::cp437("└─────────────────────────────────────────────┘");
  t.action_top = kit::cp437("┌────▌ Pre-Defined Action ▐───┐");
  t.action_side = kit::cp437("│                             │");
  t.action_bottom = kit::cp437("└─────────────────────────────┘");
  // The 8 characters of the caption and 72 blanks fill the 80 columns.
  t.status = "Status :" + std::string(72, ' ');
  return t;
}

}  // namespace

const MainScreenTexts& main_screen_texts() {
  // Built on the first call, so brand_name must be set by then; the reference stays valid
  // afterwards.
  static const MainScreenTexts texts = make_texts();
  return texts;
}

}  // namespace menuedit
