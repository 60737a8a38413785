// The per-key pipeline of the Vim mode: one stroke in, what became of it out. The key routing
// of the shell calls this for a key in the document view while the keyboard mode is "Vim".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/command_ids.h"
#include "keybind/map.h"
#include "keybind/resolver.h"
#include "vim/engine.h"

namespace tamsor::vim {

struct KeyResult {
    /// The key goes on as any other key would (to the control, which types it in insert mode,
    /// or to the program's shortcuts); false when Vim took it.
    bool passOn = false;
    /// Text the resolver held back and gives up now: typed before anything else.
    std::string flush;
    /// Application commands to run in order, stopping at the first that fails.
    std::vector<commands::CommandId> commands;
};

/// One stroke (canonical notation) and the text it types (keybind::Literal): the literal key
/// after "insert-quote", else the resolver in the scope of the mode, then the command, a
/// pending sequence, or the key without a binding.
KeyResult Feed(VimState& s, Context& c, keybind::Resolver& resolver, const keybind::Map& map,
               std::string_view stroke, std::string_view typed);

}  // namespace tamsor::vim
