// The Vim part of the command table.
#pragma once

#include "keybind/map.h"

namespace tamsor::vim {

/// The 104 Vim rows in table order: for "normal", "visual" and "insert" the mode keys, then the
/// motions and edits ("normal", "visual") or the insert-mode edits ("insert"); then the
/// normal-only rows, then the visual-only rows.
keybind::Commands vimBindingDefaults();

}  // namespace tamsor::vim
