#include "pc/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <sstream>
#include <system_error>
#include <utility>

#include "pctext/video.h"

namespace pc {

uint16_t Settings::driver_mode() const {
  if (reported_mode) return *reported_mode;
  switch (mouse) {
    case MouseKind::microsoft:
      return 2;
    case MouseKind::pcmouse:
      return 3;
    default:
      return 4;
  }
}

namespace {

// A variable that names one of `choices`; unset it is the first of them.
template <typename T>
bool choose(const std::string& text, const char* variable,
            std::initializer_list<std::pair<const char*, T>> choices, T& out, std::string& error) {
  if (text.empty()) {
    out = choices.begin()->second;
    return true;
  }
  std::string names;
  for (const auto& [name, value] : choices) {
    if (text == name) {
      out = value;
      return true;
    }
    names += names.empty() ? name : std::string(", ") + name;
  }
  error = std::string(variable) + ": \"" + text + "\" is not one of " + names;
  return false;
}

// Why `dir` cannot be a drive, if so: DOS lists its files and opens them.
std::string drive_problem(const std::filesystem::path& dir) {
  struct stat folder {};
  if (::stat(dir.c_str(), &folder) != 0) return std::generic_category().message(errno);
  if (!S_ISDIR(folder.st_mode)) return std::generic_category().message(ENOTDIR);
  if (::faccessat(AT_FDCWD, dir.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    return std::generic_category().message(errno);
  }
  return {};
}

bool parse_drives(const std::string& text, Settings& s, std::string& error) {
  s.drives.clear();
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    if (item.size() < 3 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0]))) {
      error = "NORVANE_DRIVES: \"" + item + "\" is not LETTER=DIRECTORY";
      return false;
    }
    char letter = char(std::toupper(static_cast<unsigned char>(item[0])));
    for (const auto& d : s.drives) {
      if (d.letter == letter) {
        error = std::string("NORVANE_DRIVES: drive ") + letter + ": is given twice";
        return false;
      }
    }
    const std::filesystem::path dir(item.substr(2));
    if (const std::string problem = drive_problem(dir); !problem.empty()) {
      error = std::string("NORVANE_DRIVES: drive ") + letter + ": " + dir.string() + ": " + problem;
      return false;
    }
    s.drives.push_back({letter, dir});
  }
  if (s.drives.empty()) {
    error = "NORVANE_DRIVES: no drive given";
    return false;
  }
  s.current_drive = s.drives.front().letter;
  for (const auto& d : s.drives)
    if (d.letter == 'C') s.current_drive = 'C';
  return true;
}

}  // namespace

SettingsResult settings_from_environment(const std::function<const char*(const char*)>& getenv,
                                         const std::filesystem::path& cwd) {
  SettingsResult r;
  Settings& s = r.settings;
  auto value = [&](const char* name) -> std::string {
    const char* v = getenv(name);
    return v ? std::string(v) : std::string();
  };

  if (!choose(value("NORVANE_MOUSE"), "NORVANE_MOUSE",
              {{"ps2", MouseKind::ps2},
               {"microsoft", MouseKind::microsoft},
               {"pcmouse", MouseKind::pcmouse},
               {"none", MouseKind::none}},
              s.mouse, r.error) ||
      !choose(value("NORVANE_PS2_MOUSE"), "NORVANE_PS2_MOUSE",
              {{"plain", Ps2Model::plain}, {"wheel", Ps2Model::wheel}, {"five", Ps2Model::five}},
              s.ps2_model, r.error))
    return r;

  pctext::VideoChoice video = pctext::video_from_environment(getenv);
  s.mono = video.mono;
  if (!video.error.empty()) {
    r.error = video.error;
    return r;
  }

  std::string drives = value("NORVANE_DRIVES");
  if (drives.empty()) {
    s.drives = {{'C', cwd}};
    s.current_drive = 'C';
  } else if (!parse_drives(drives, s, r.error)) {
    return r;
  }
  return r;
}

}  // namespace pc
