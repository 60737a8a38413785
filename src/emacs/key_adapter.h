// The Emacs engine as key routing sees it (routing::KeyEngine): argument digits before the
// resolver, the bound command, the key without a binding. One adapter stands for one tab's state
// on one view; the shell makes it for the active tab at each key, tests for their port.
#pragma once

#include <string_view>

#include "emacs/engine.h"
#include "routing/key_engine.h"

namespace tamsor::emacs {

/// The scope in which Emacs keys are resolved.
inline constexpr std::string_view kScope = "emacs";

class KeyAdapter final : public routing::KeyEngine {
public:
    KeyAdapter(State& state, port::TextPort& view, port::Services& services, Shared& shared)
        : state_(state), ctx_{view, services, shared} {}

    /// A digit or "-" of a pending argument (emacsArgumentKey); a lone "e" repeating C-x e.
    routing::EngineAnswer PreKey(std::string_view stroke, std::string_view typed) override;
    /// runEmacsAction; an application command comes back as the answer's effect.
    routing::EngineAnswer Run(std::string_view command) override;
    /// emacsUnboundKey: with a pending argument a typing key is typed count times.
    routing::EngineAnswer Unbound(std::string_view stroke, std::string_view typed) override;

private:
    State& state_;
    Context ctx_;
};

}  // namespace tamsor::emacs
