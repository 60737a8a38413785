// What key routing needs from a keyboard engine (Emacs, Vim): a first look at a key before the
// binding resolver, running a bound command, and a key that has no binding. The engines
// implement it over their tab's text port; routing never knows which engine it talks to.
#pragma once

#include <string_view>
#include <vector>

#include "commands/command_ids.h"

namespace tamsor::routing {

/// An engine's answer to a key or a command.
struct EngineAnswer {
    bool taken = false;     ///< the engine dealt with it
    bool consume = true;    ///< when taken: drop the key (false lets it reach the control)
    bool modeLabel = true;  ///< when taken: the mode label may have changed
    /// An application command the engine asks for (save, open, close tab, the binding
    /// editor...), run by the shell after the key; kCmdNone for none.
    commands::CommandId effect = commands::kCmdNone;
    /// Commands that follow `effect` in order, each only when the one before succeeded (save,
    /// then close).
    std::vector<commands::CommandId> then;
};

class KeyEngine {
public:
    virtual ~KeyEngine() = default;

    /// Before the resolver: a digit of a prefix argument, Vim's quoted insert... `stroke` is
    /// canonical, `typed` what the key types (possibly empty).
    virtual EngineAnswer PreKey(std::string_view stroke, std::string_view typed) = 0;
    /// A complete binding of the engine's scope resolved to this command identifier.
    virtual EngineAnswer Run(std::string_view command) = 0;
    /// A key with no binding (a typing key usually declines and reaches the control).
    virtual EngineAnswer Unbound(std::string_view stroke, std::string_view typed) = 0;
};

}  // namespace tamsor::routing
