// The per-key pipeline of the Emacs mode for a key in the document view: prefix-argument digits,
// then the binding resolver in scope "emacs" and the command it names, then the handling of a
// key without a binding. Key routing puts its own decisions (find bar, table view, modifier
// keys) in front of this.
#pragma once

#include <string>
#include <string_view>

#include "emacs/engine.h"
#include "keybind/map.h"
#include "keybind/resolver.h"

namespace tamsor::emacs {

/// The scope in which Emacs keys are resolved.
inline constexpr std::string_view kScope = "emacs";

struct KeyOutcome {
    bool consumed = false;  ///< the key goes no further (not to the shortcuts, not to the view)
    std::string command;    ///< the identifier the resolver named, if any
    std::string flush;      ///< held text of a broken sequence, already typed into the view
    Effect effect;          ///< what the command asks of the shell
};

/// Feeds one canonical stroke and the text it types (Literal with Caps Lock applied).
KeyOutcome FeedKey(Context& ctx, State& state, keybind::Resolver& resolver, const keybind::Map& map,
                   std::string_view stroke, std::string_view typed);

}  // namespace tamsor::emacs
