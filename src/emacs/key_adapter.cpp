// The Emacs engine behind key routing.
#include "emacs/key_adapter.h"

namespace tamsor::emacs {

routing::EngineAnswer KeyAdapter::PreKey(std::string_view stroke, std::string_view typed) {
    routing::EngineAnswer a;
    if (ctx_.shared.macro.RepeatKey(stroke)) {
        // A lone "e" right after C-x e runs the macro once more.
        a.taken = true;
        a.effect = commands::kCmdEmacsKbdMacro;
        return a;
    }
    a.taken = state_.ArgumentKey(ctx_, stroke, typed);
    return a;
}

routing::EngineAnswer KeyAdapter::Run(std::string_view command) {
    const Effect e = state_.Run(ctx_, command);
    routing::EngineAnswer a;
    a.taken = e.known;
    a.effect = e.command;
    return a;
}

routing::EngineAnswer KeyAdapter::Unbound(std::string_view stroke, std::string_view typed) {
    routing::EngineAnswer a;
    a.taken = state_.UnboundKey(ctx_, stroke, typed);
    return a;
}

}  // namespace tamsor::emacs
