// The window-system side of the key bindings: naming key presses with the keyboard layout,
// and where and how the key-binding file is written.
#pragma once

#include <string>

#include "base/error.h"

namespace tamsor::shell {

/// The canonical name of a key press in the key notation, using the calling thread's keyboard
/// layout; the empty text when the press has no name (it is then not bindable). The flags are
/// the states of Ctrl, Shift and Alt when the key-down message was taken from the queue.
std::string bindingStrokeName(unsigned vk, bool ctrl, bool shift, bool alt);

/// "tamsor-keybindings.json" beside the executable.
std::string bindingPath();

/// Writes the key-binding file atomically as UTF-8 without a byte-order mark and without any
/// line-break conversion, through the document layer's Save with a bare record.
Status writeBindingFile(const std::string& path, const std::string& bytes);

}  // namespace tamsor::shell
