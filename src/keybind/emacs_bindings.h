// The Emacs part of the command table.
#pragma once

#include <cstddef>
#include <string_view>

#include "keybind/map.h"

namespace tamsor::keybind {

/// The Emacs rows in table order (after the Vim rows of vimBindingDefaults), all in scope
/// "emacs": the 46 of the first table, then the commands added later.
Commands DefaultBindings();

/// The number of rows of the first Emacs table; the rows after them were added later.
inline constexpr std::size_t kFirstEmacsRows = 46;

/// Whether a row was added to the table after overrides files were first written: its default
/// keys give way to a key the user's overrides already gave another command (the row is then
/// unbound), so that such a file still loads as it is.
bool YieldsToOverrides(std::string_view scope, std::string_view id);

}  // namespace tamsor::keybind
