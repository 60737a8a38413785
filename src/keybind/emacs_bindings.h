// The Emacs part of the command table.
#pragma once

#include "keybind/map.h"

namespace tamsor::emacs {

/// The 46 Emacs rows in table order, all in scope "emacs".
keybind::Commands DefaultBindings();

}  // namespace tamsor::emacs
