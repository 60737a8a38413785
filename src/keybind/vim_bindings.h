// The Vim part of the command table.
#pragma once

#include "keybind/map.h"

namespace tamsor::keybind {

/// The 104 Vim rows in table order: for "normal", "visual" and "insert" the mode keys, then the
/// motions and edits ("normal", "visual") or the insert-mode edits ("insert"); then the
/// normal-only rows, then the visual-only rows.
Commands vimBindingDefaults();

}  // namespace tamsor::keybind
