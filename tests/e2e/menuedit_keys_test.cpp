// menuedit itself in a pseudo-terminal, read by a real terminal emulator, driven by the
// escape sequences a terminal sends for its mouse and keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "menuedit/document/menu_files.h"
#include "pty_session.h"

namespace {

namespace fs = std::filesystem;

// SGR mouse reports: the cell is 0-based here, 1-based on the wire.
std::string sgr(int code, int col, int row, char final = 'M') {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
         std::to_string(row + 1) + final;
}

struct Editor {
  fs::path dir = fs::temp_directory_path() / ("menuedit-e2e-" + std::to_string(::getpid()));
  std::unique_ptr<PtySession> s;

  Editor() {
    fs::create_directories(dir);
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                    "LC_ALL=C.UTF-8",      "PATH=/usr/bin:/bin",
                                    "HOME=/tmp",           "NORVANE_DRIVES=C=" + dir.string()};
    s = std::make_unique<PtySession>(std::vector<std::string>{MENUEDIT_PATH}, env, 80, 25);
  }
  ~Editor() { fs::remove_all(dir); }

  bool shows(int col, int row, const std::string& text) {
    int cells = 0;
    for (unsigned char c : text) cells += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
    return s->wait_for([&] { return s->view().text(col, row, cells) == text; });
  }
  // Sends and gives the emulated mouse time to report it, as a hand would.
  void send(const std::string& bytes) {
    s->send(bytes);
    s->wait_for([] { return false; }, 60);
  }
  // A left (or right) click where the pointer moves to first.
  void click(int col, int row, int button = 0) {
    send(sgr(35, col, row));
    send(sgr(button, col, row));
    send(sgr(button, col, row, 'm'));
  }
};

TEST(MenueditKeys, KeysRecordedInAMacroAreSavedAsTheirCodes) {
  Editor e;
  ASSERT_TRUE(e.shows(2, 16, "Up"));
  e.click(20, 14);  // the list's title: Add
  ASSERT_TRUE(e.shows(24, 16, "║ Add New Macro ║"));
  e.click(25, 16);
  ASSERT_TRUE(e.shows(33, 17, "Macro"));
  e.s->send("Keys\r");
  ASSERT_TRUE(e.shows(13, 18, "Keys"));

  e.click(14, 18);
  ASSERT_TRUE(e.shows(19, 18, "║ Modify ║"));
  e.click(20, 18);
  ASSERT_TRUE(e.shows(32, 4, " Define Macro "));
  EXPECT_TRUE(e.s->view().cursor_visible);
  e.s->send("\x03");
  ASSERT_TRUE(e.shows(3, 5, "^C"));
  e.s->send("\x1bOP");
  ASSERT_TRUE(e.shows(3, 5, "^C[F1]"));
  e.s->send("\x1bq");
  ASSERT_TRUE(e.shows(3, 5, "^C[F1]~Q"));
  // Both buttons: the left, then the right while it is held.
  e.send(sgr(0, 20, 18));
  e.send(sgr(2, 20, 18));
  e.send(sgr(0, 20, 18, 'm'));
  e.send(sgr(2, 20, 18, 'm'));
  ASSERT_TRUE(e.shows(17, 4, " Menu   List "));
  ASSERT_TRUE(e.shows(19, 18, "║ Modify ║")) << "back in the macro's box";
  e.click(20, 18, 2);
  ASSERT_TRUE(e.shows(13, 18, "Keys      "));

  e.click(58, 1);
  ASSERT_TRUE(e.shows(59, 4, "║ Save  ║"));
  e.click(61, 4);
  e.s->wait_for([] { return false; }, 300);  // the name entry opens
  // Fewer at a time than the PC's type-ahead buffer holds.
  e.send(std::string(14, '\x7f'));
  e.send("keys\r");
  ASSERT_TRUE(e.shows(9, 24, "Are You Sure ? ( L_Btn/YES )"));
  e.click(61, 4);
  ASSERT_TRUE(e.shows(64, 1, "C:KEYS.KDS"));

  document::MenuDocument doc;
  ASSERT_TRUE(document::load_menu_text(doc, e.dir / "KEYS.KDS").ok);
  ASSERT_EQ(doc.macro_count(), 5);
  const document::Macro& keys = *doc.macros.head()->next->next->next->next;
  EXPECT_EQ(keys.title, "Keys");
  EXPECT_EQ(keys.keys.codes, (std::vector<document::KeyCode>{3, -59, -16}));

  e.click(61, 6);
  e.click(61, 6);
  EXPECT_TRUE(e.s->wait_exit().has_value());
}

}  // namespace
