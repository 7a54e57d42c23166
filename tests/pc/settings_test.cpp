#include "pc/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

pc::SettingsResult read(const std::map<std::string, std::string>& env) {
  return pc::settings_from_environment(
      [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      "/home/user/work");
}

TEST(Settings, DefaultsAndEachVariable) {
  auto r = read({});
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.settings.mouse, pc::MouseKind::ps2);
  EXPECT_EQ(r.settings.driver_mode(), 4);
  EXPECT_FALSE(r.settings.mono);
  ASSERT_EQ(r.settings.drives.size(), 1u);
  EXPECT_EQ(r.settings.drives[0].dir, "/home/user/work");
  EXPECT_EQ(r.settings.current_drive, 'C');

  EXPECT_EQ(read({{"NORVANE_MOUSE", "microsoft"}}).settings.driver_mode(), 2);
  EXPECT_EQ(read({{"NORVANE_MOUSE", "pcmouse"}}).settings.driver_mode(), 3);
  EXPECT_EQ(read({{"NORVANE_MOUSE", "none"}}).settings.mouse, pc::MouseKind::none);
  EXPECT_EQ(r.settings.ps2_model, pc::Ps2Model::plain);
  EXPECT_EQ(read({{"NORVANE_PS2_MOUSE", "plain"}}).settings.ps2_model, pc::Ps2Model::plain);
  EXPECT_EQ(read({{"NORVANE_PS2_MOUSE", "wheel"}}).settings.ps2_model, pc::Ps2Model::wheel);
  EXPECT_EQ(read({{"NORVANE_PS2_MOUSE", "five"}}).settings.ps2_model, pc::Ps2Model::five);
  EXPECT_TRUE(read({{"NO_COLOR", "1"}}).settings.mono);
  EXPECT_FALSE(read({{"NO_COLOR", "1"}, {"NORVANE_VIDEO", "color"}}).settings.mono);
  EXPECT_TRUE(read({{"NORVANE_VIDEO", "mono"}}).settings.mono);

  auto drives = read({{"NORVANE_DRIVES", "a=/tmp,C=/"}}).settings;
  ASSERT_EQ(drives.drives.size(), 2u);
  EXPECT_EQ(drives.drives[0].letter, 'A');
  EXPECT_EQ(drives.drives[0].dir, "/tmp");
  EXPECT_EQ(drives.current_drive, 'C');
  EXPECT_EQ(read({{"NORVANE_DRIVES", "A=/tmp"}}).settings.current_drive, 'A');
}

// A drive must be a folder that DOS can list: else the program says which and why.
TEST(Settings, ADriveMustBeAFolderThatCanBeRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("settings_" + std::to_string(::getpid()));
  fs::create_directories(dir / "closed");
  std::ofstream(dir / "file") << "not a folder";
  fs::permissions(dir / "closed", fs::perms::none);
  struct Case {
    std::string drives;
    std::string error;
  };
  std::vector<Case> cases = {
      {"C=/nonexistent", "NORVANE_DRIVES: drive C: /nonexistent: No such file or directory"},
      {"C=/tmp,A=" + (dir / "file").string(),
       "NORVANE_DRIVES: drive A: " + (dir / "file").string() + ": Not a directory"},
  };
  // Root may read any folder.
  if (::geteuid() != 0) {
    cases.push_back(
        {"C=" + (dir / "closed").string(),
         "NORVANE_DRIVES: drive C: " + (dir / "closed").string() + ": Permission denied"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(read({{"NORVANE_DRIVES", c.drives}}).error, c.error);
  }
  fs::permissions(dir / "closed", fs::perms::owner_all);
  fs::remove_all(dir);
}

TEST(Settings, BadValuesAreNamed) {
  for (auto env : std::initializer_list<std::map<std::string, std::string>>{
           {{"NORVANE_MOUSE", "serial"}},
           {{"NORVANE_PS2_MOUSE", "Wheel"}},
           {{"NORVANE_VIDEO", "green"}},
           {{"NORVANE_DRIVES", "C:/disk"}},
           {{"NORVANE_DRIVES", "C=/tmp,c=/"}},
           {{"NORVANE_DRIVES", ","}}}) {
    auto r = read(env);
    EXPECT_NE(r.error.find(env.begin()->first), std::string::npos) << r.error;
  }
}

}  // namespace
