#pragma once
#include <memory>

#include "kit/screen.h"
#include "kit/services.h"
#include "pc/host/scripted_host.h"
#include "pc/machine.h"

// A fresh emulated PC under a scripted host, with the kit over it.
struct KitFixture : ::testing::Test {
  pc::ScriptedHost host;
  pc::Settings settings;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<kit::Screen> screen;
  std::unique_ptr<kit::Services> services;

  void start(bool mono = false, kit::Variant variant = kit::Variant::tester()) {
    settings.mono = mono;
    machine = std::make_unique<pc::Machine>(settings, host);
    screen = std::make_unique<kit::Screen>(*machine, variant);
    services = std::make_unique<kit::Services>(*machine);
  }
};
