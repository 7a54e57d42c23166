#pragma once
#include "timing/micros.h"

namespace pc {

// Machine time: real time under a terminal, virtual time under tests.
using timing::kForever;
using timing::kMillisecond;
using timing::kSecond;
using timing::Micros;

}  // namespace pc
