// The Emacs part of the command table.
#pragma once

#include "keybind/map.h"

namespace tamsor::keybind {

/// The 46 Emacs rows in table order (after the Vim rows of vimBindingDefaults), all in scope
/// "emacs".
Commands DefaultBindings();

}  // namespace tamsor::keybind
