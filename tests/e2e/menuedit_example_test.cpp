// menuedit in a pseudo-terminal, read by a real terminal emulator: a document made with
// the terminal's own mouse reports and keys only, then saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pty_session.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// SGR mouse reports: the cell is 0-based here, 1-based on the wire.
std::string sgr(int code, int col, int row, char final = 'M') {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + final;
}

class Session {
 public:
  explicit Session(const fs::path& drive)
      : pty_(std::vector<std::string>{MENUEDIT_PATH},
             {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
              "HOME=/tmp", "NORVANE_DRIVES=C=" + drive.string()},
             80, 25) {}

  bool shows(int col, int row, const std::string& text) {
    int cells = 0;  // UTF-8: one cell for each byte that starts a character
    for (char byte : text) cells += (byte & 0xC0) != 0x80 ? 1 : 0;
    return pty_.view().text(col, row, cells) == text;
  }
  // Waits until the screen shows `text` at (col, row).
  bool until(int col, int row, const std::string& text) {
    return pty_.wait_for([&] { return shows(col, row, text); }, 10000);
  }
  // Lets the emulated mouse report what was sent before the next report.
  void settle() {
    pty_.wait_for([] { return false; }, 60);
  }
  // A click as a terminal reports it: the move, the press, the release. 0 left, 2 right.
  void click(int col, int row, int button = 0) {
    pty_.send(sgr(35, col, row));
    settle();
    pty_.send(sgr(button, col, row));
    settle();
    pty_.send(sgr(button, col, row, 'm'));
    settle();
  }
  // Both buttons down together, as a terminal reports it: one press, then the other.
  void both_buttons(int col, int row) {
    for (const std::string& report :
         {sgr(0, col, row), sgr(2, col, row), sgr(0, col, row, 'm'), sgr(2, col, row, 'm')}) {
      pty_.send(report);
      settle();
    }
  }
  void type(const std::string& keys) {
    for (char key : keys) {
      pty_.send(std::string(1, key));
      settle();
    }
  }
  PtySession& pty() { return pty_; }

 private:
  PtySession pty_;
};

// The worked example of the menu text file: menu "Edit", option "Copy" typing Ctrl+C,
// Lt_Btn bound to the menu.
TEST(MenueditExample, BuildsTheWorkedExampleWithMouseAndKeysAndSavesIt) {
  const fs::path drive =
      fs::temp_directory_path() / ("menuedit-example-" + std::to_string(::getpid()));
  fs::create_directories(drive);
  {
    Session s(drive);
    ASSERT_TRUE(s.until(0, 24, "Status :"));
    ASSERT_TRUE(s.until(52, 6, "Lt_Btn"));

    s.click(20, 4);  // the list's title: Add New Menu
    ASSERT_TRUE(s.until(20, 6, "║ Add New Menu ║"));
    s.click(22, 6);
    s.type("Edit\r");
    ASSERT_TRUE(s.until(2, 6, "Edit      "));

    s.click(3, 6);  // the menu's view, empty
    ASSERT_TRUE(s.until(7, 8, "║ Edit ║"));
    s.click(10, 10);
    ASSERT_TRUE(s.until(13, 12, "║  Add   ║"));
    s.click(15, 12);
    s.type("Copy\r");
    ASSERT_TRUE(s.until(7, 10, "║ Copy ║"));

    s.click(9, 10);  // the option box, Modify, the dialog's first item
    ASSERT_TRUE(s.until(13, 14, "║ Modify ║"));
    s.click(15, 14);
    ASSERT_TRUE(s.until(19, 15, "║ Modify  Macro:  ( No:NUL) ║"));
    s.click(21, 15);
    ASSERT_TRUE(s.until(31, 4, "▌ Define Macro ▐"));
    s.type("\x03");  // Ctrl+C
    ASSERT_TRUE(s.until(3, 5, "^C"));
    s.both_buttons(40, 12);  // the window closes
    ASSERT_TRUE(s.until(19, 15, "║ Modify  Macro:  ( No:  1) ║"));
    s.click(21, 15, 2);  // the dialog closes, and the option box with it
    ASSERT_TRUE(s.until(13, 14, "───▌ Macro  List ▐"));
    s.click(9, 10, 2);  // the view closes
    ASSERT_TRUE(s.until(7, 8, "        "));

    s.click(60, 6);  // Lt_Btn, MENU, the menu in the list
    ASSERT_TRUE(s.until(67, 8, "║   MENU    ║"));
    s.click(70, 8);
    s.click(3, 6);
    ASSERT_TRUE(s.until(67, 6, "Edit      "));

    s.click(58, 1);  // File, Save
    ASSERT_TRUE(s.until(59, 4, "║ Save  ║"));
    s.click(61, 4);
    ASSERT_TRUE(s.pty().wait_for([&] { return s.shows(9, 24, "Keyin Menu Data File Name"); }));
    s.type(std::string(14, '\b') + "example\r");
    ASSERT_TRUE(s.until(9, 24, "Are You Sure ? ( L_Btn/YES )"));
    s.click(61, 4);
    ASSERT_TRUE(s.until(64, 1, "C:EXAMPLE.KDS"));
    s.click(61, 4, 2);
  }
  const std::string kds = slurp(drive / "EXAMPLE.KDS");
  const std::string expected =
      " 5 10  1 4  X11  X00  X00  X21  X22  X23  X24 "
      "\n\r T :Up\t 1 \n\r S\xB8S\n\r T :Down\t 1 \n\r S\xB0S"
      "\n\r T :Left\t 1 \n\r S\xB5S\n\r T :Right\t 1 \n\r S\xB3S"
      "\n\r T :Edit\t 7 1 30 12 \n\r T :Copy\t 1 \n\r S\x03S\n\r U\n\r U";
  EXPECT_EQ(expected.size(), 175u);
  EXPECT_EQ(kds, expected);

  const std::string command = std::string(MENUTOOL_PATH) + " compile '" +
                              (drive / "EXAMPLE.KDS").string() + "' '" +
                              (drive / "REF.KDB").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(slurp(drive / "EXAMPLE.KDB"), slurp(drive / "REF.KDB"));
  fs::remove_all(drive);
}

}  // namespace
