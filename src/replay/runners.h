// The runners of the keyboard modes, one per file; replay.cpp lists them.
#pragma once

#include <memory>

#include "replay/replay.h"

namespace tamsor::replay {

std::unique_ptr<Runner> MakeEmacsRunner();
std::unique_ptr<Runner> MakeVimRunner();

}  // namespace tamsor::replay
