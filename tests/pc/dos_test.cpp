#include "pc/dos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/services.h"
#include "pc/host/scripted_host.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

TEST(DosNames, OnlyEightThreeNamesAreSeenInUpperCase) {
  struct Case {
    const char* host;
    const char* dos;  // null: not seen
  };
  const Case cases[] = {{"menu.kds", "MENU.KDS"},     {"README", "README"},    {"a.b", "A.B"},
                        {"toolongname.kds", nullptr}, {"x.kdsx", nullptr},     {".hidden", nullptr},
                        {"two.dots.x", nullptr},      {"sp ace.kds", nullptr}, {"trail.", nullptr},
                        {"~$x_1.k-s", "~$X_1.K-S"}};
  for (const auto& c : cases) {
    auto name = pc::dos_name(c.host);
    if (c.dos)
      EXPECT_EQ(name.value_or("(none)"), c.dos) << c.host;
    else
      EXPECT_FALSE(name) << c.host;
  }
}

TEST(DosNames, WildcardsMatchPerPart) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.KDS", "MENU.KDS", true},  {"*.kds", "MENU.KDS", true}, {"*.KDS", "MENU.KDB", false},
      {"M?NU.*", "MENU.KDB", true}, {"*.*", "README", true},     {"*", "README", true},
      {"*", "MENU.KDS", false},     {"MENU", "MENUS", false},    {"ME*.K*", "MENU.KDS", true}};
  for (const auto& c : cases)
    EXPECT_EQ(pc::dos_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

struct DosFixture : ::testing::Test {
  // Each test its own folders: ctest runs the tests side by side.
  fs::path root =
      fs::path(::testing::TempDir()) /
      (std::string("dos_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
       std::to_string(::getpid()));
  fs::path dir_c = root / "c";
  fs::path dir_a = root / "a";
  pc::ScriptedHost host;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<kit::Services> services;

  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(dir_c / "sub");
    fs::create_directories(dir_a);
    for (const char* name : {"menu.kds", "EDIT.KDS", "other.kdb", "long_name_file.kds"})
      std::ofstream(dir_c / name) << "12345";
    std::ofstream(dir_c / "sub" / "deep.kds") << "x";
    pc::Settings s;
    s.drives = {{'C', dir_c}, {'A', dir_a}};
    machine = std::make_unique<pc::Machine>(s, host);
    services = std::make_unique<kit::Services>(*machine);
  }

  void TearDown() override { fs::remove_all(root); }

  std::vector<std::string> find_all(const char* pattern, int attributes = 0) {
    std::vector<std::string> names;
    uint8_t record[43] = {};
    for (int r = services->find_first(record, pattern, attributes); r == 0;
         r = services->find_next(pattern, attributes))
      names.emplace_back(reinterpret_cast<char*>(record + 30));
    return names;
  }
};

TEST_F(DosFixture, FindFirstAndNextListTheDrivesDirectory) {
  EXPECT_EQ(find_all("*.KDS"), (std::vector<std::string>{"EDIT.KDS", "MENU.KDS"}));
  EXPECT_EQ(find_all("C:*.KDB"), (std::vector<std::string>{"OTHER.KDB"}));
  EXPECT_EQ(find_all("*.*", 0x10),
            (std::vector<std::string>{"EDIT.KDS", "MENU.KDS", "OTHER.KDB", "SUB"}));
  EXPECT_EQ(find_all("C:\\SUB\\*.KDS"), (std::vector<std::string>{"DEEP.KDS"}));
  EXPECT_TRUE(find_all("A:*.KDS").empty());
  EXPECT_TRUE(find_all("B:*.KDS").empty()) << "a drive that is not mapped";

  uint8_t record[43];
  std::memset(record, 0xAA, sizeof record);
  EXPECT_EQ(services->find_first(record, "*.XYZ", 0), -1);
  EXPECT_EQ(record[30], 0xAA) << "the record is left as it was";
  EXPECT_EQ(services->find_first(record, "MENU.KDS", 0), 0);
  EXPECT_EQ(record[21], 0x20);
  EXPECT_EQ(record[26], 5) << "the size";
}

TEST_F(DosFixture, DrivesSelectOnlyWhenMapped) {
  EXPECT_EQ(services->get_drive(), 2);
  services->select_drive(0);
  EXPECT_EQ(services->get_drive(), 0);
  uint16_t ax = services->select_drive(1);
  EXPECT_EQ(services->get_drive(), 0) << "B is not mapped";
  EXPECT_GE(ax & 0xFF, 3);
  services->select_drive(2);
  EXPECT_EQ(machine->dos().host_path("MENU.KDS", false), dir_c / "menu.kds");
  EXPECT_EQ(machine->dos().host_path("a:new.kds", true), dir_a / "NEW.KDS");
  EXPECT_FALSE(machine->dos().host_path("a:new.kds", false));
  EXPECT_FALSE(machine->dos().host_path("toolongname.kds", true));
}

TEST_F(DosFixture, VersionAndClock) {
  EXPECT_EQ(services->dos_version_ok(), 1);
  pc::Regs r;
  r.ax = 0x2D00;
  r.cx = 0x0000;  // midnight
  r.dx = 0x0000;
  machine->interrupt(0x21, r);
  EXPECT_EQ(r.al(), 0);
  host.wait_ms(1500).checkpoint("later");
  machine->cpu_loops(1'500'000);
  r.ax = 0x2C00;
  machine->interrupt(0x21, r);
  EXPECT_EQ(r.ch(), 0);
  EXPECT_EQ(r.cl(), 0);
  EXPECT_EQ(r.dh(), 1);
  EXPECT_EQ(r.dl(), 50);
  r.ax = 0x2D00;
  r.cx = 0x1800;  // hour 24
  machine->interrupt(0x21, r);
  EXPECT_EQ(r.al(), 0xFF);
}

TEST(DosVersion, ThreeThirtyIsTheFirstThatPasses) {
  struct Case {
    uint16_t version;  // AL major, AH minor
    int ok;
  };
  for (auto c :
       {Case{0x1403, 0}, Case{0x1E03, 1}, Case{0x0104, 1}, Case{0x0005, 1}, Case{0x0002, 0}}) {
    pc::ScriptedHost host;
    pc::Settings s;
    s.dos_version = c.version;
    pc::Machine m(s, host);
    kit::Services services(m);
    EXPECT_EQ(services.dos_version_ok(), c.ok) << std::hex << c.version;
  }
}

}  // namespace
