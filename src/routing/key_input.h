// Strokes of the key notation as key routing's inputs: the virtual-key code and the modifiers
// that the shell would have read from the keyboard for the same press.
#pragma once

#include <string_view>

#include "routing/decision.h"

namespace tamsor::routing {

/// The routing input of a canonical stroke ("Ctrl+Shift+A", "Alt+<", "Enter") in `role` and
/// `mode`, with a tab that is not in table mode. Punctuation gets the code of its key on a US
/// layout, a name the notation does not have the code 0.
KeyInput KeyInputFor(std::string_view stroke, Role role, settings::KeyMode mode);

}  // namespace tamsor::routing
