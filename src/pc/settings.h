#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

enum class MouseKind { ps2, microsoft, pcmouse, none };
// Which PS/2 mouse sits on the auxiliary port: a plain one (ID 00), a wheel mouse (ID 03 after
// its rate sequence) or a five-button wheel mouse (ID 04 after its own).
enum class Ps2Model { plain, wheel, five };

// A PS/2 mouse's sample rate and resolution code (0-3: 1, 2, 4, 8 counts a millimetre).
struct Ps2Setup {
  uint8_t rate = 100, resolution = 2;
};

struct DriveMapping {
  char letter = 'C';  // upper case
  std::filesystem::path dir;
};

// Everything that makes one emulated PC differ from another. The programs read it from the
// environment; tests build it directly.
struct Settings {
  MouseKind mouse = MouseKind::ps2;
  Ps2Model ps2_model = Ps2Model::plain;
  // What the driver sets the PS/2 mouse to each time it has reset it, as a host's kernel keeps
  // its own PS/2 mouse (psmouse: 100 a second, 8 counts a millimetre); nothing leaves the
  // mouse at its defaults.
  std::optional<Ps2Setup> ps2_setup;
  bool mono = false;
  std::vector<DriveMapping> drives;
  char current_drive = 'C';
  // What the driver answers; tests change them to play an older or a stranger driver.
  uint16_t driver_version = 0x0700;
  std::optional<uint16_t> reported_mode;
  uint16_t dos_version = 0x0005;  // AL major, AH minor: DOS 5.0
  uint8_t model_byte = 0xFC;      // PC AT class, as a PS/2-capable machine reports

  // The driver's emulation mode for the mouse kind: 2 Microsoft, 3 PC Mouse, 4 PS/2.
  uint16_t driver_mode() const;
};

struct SettingsResult {
  Settings settings;
  std::string error;  // empty when the environment was understood
};

// Reads NORVANE_MOUSE, NORVANE_PS2_MOUSE, NORVANE_VIDEO (NO_COLOR) and NORVANE_DRIVES; `cwd`
// is drive C's default. (Where the mouse's motion comes from is the host's: hostmouse/choice.h.)
SettingsResult settings_from_environment(const std::function<const char*(const char*)>& getenv,
                                         const std::filesystem::path& cwd);

}  // namespace pc
