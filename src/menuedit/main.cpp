// menuedit: the mouse menu editor, full screen in the terminal on standard input.
#include <string>
#include <vector>

#include "kit/screen.h"
#include "kit/services.h"
#include "menuedit/ui/editor.h"
#include "menuedit/ui/start_file.h"
#include "pc/host/terminal_program.h"

namespace {

constexpr char kUsage[] =
    "Usage: menuedit [FILE.KDS]\n"
    "       menuedit -h | --help | -V | --version | --list-mice\n";

constexpr char kHelp[] =
    "The Norvane mouse menu editor, full screen in this terminal (80 x 24 or larger).\n"
    "It builds the menus and macros of the mouse driver's pop-up menus and the bindings of\n"
    "the mouse events. Point with the mouse; the left button chooses, the right one\n"
    "cancels. File loads and saves NAME.KDS (and writes the compiled NAME.KDB) and quits.\n"
    "\n"
    "With FILE.KDS it starts on that menu text file, as Load would open it, and saves go\n"
    "to it: its folder is the drive mapped to it, or else a drive of its own (the first\n"
    "free letter from D), which is current. A FILE.KDS that does not exist yet is a new\n"
    "file of that name. Its name is a DOS one: at most 8 characters, then .KDS.\n"
    "The menu files are on the PC's drives, those of NORVANE_DRIVES below.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string version =
      std::string("menuedit (") + menuedit::brand_name + " Mouse Menu Editor) 1.30";
  std::string start_file;
  auto operands = [&](const std::vector<std::string>& args, pc::Settings& settings) {
    if (args.size() > 1 || args[0].starts_with("-")) {
      return "unexpected argument \"" + args[args.size() > 1 ? 1 : 0] + "\"";
    }
    menuedit::StartFile file = menuedit::map_start_file(args[0], settings);
    start_file = file.dos_name;
    return file.error;
  };
  auto menu_editor = [&](pc::Machine& machine) {
    kit::Screen screen(machine, kit::Variant::editor());
    kit::Services services(machine);
    menuedit::Editor editor(screen, services);
    editor.start_file = start_file;
    return editor.run();
  };
  return pc::run_terminal_program(
      {"menuedit", kUsage, kHelp, version.c_str(), menu_editor, operands}, argc, argv);
}
