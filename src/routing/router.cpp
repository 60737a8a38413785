// The engine step of key routing.
#include "routing/router.h"

namespace tamsor::routing {
namespace {

KeyOutcome answered(const EngineAnswer& a, KeyOutcome out) {
    out.consume = a.consume;
    out.command = a.effect;
    out.then = a.then;
    out.modeLabel = a.modeLabel;
    return out;
}

}  // namespace

KeyOutcome OfferToEngine(const Decision& decision, const EngineKey& key, KeyEngine* engine,
                         HeldKeys& held, const keybind::Map* map, const TypeHeld& type) {
    KeyOutcome out;
    if (engine) {
        if (const EngineAnswer a = engine->PreKey(key.stroke, key.typed); a.taken) {
            return answered(a, std::move(out));
        }
    }
    if (map && !key.stroke.empty()) {
        // Text is held back only where keys type: in Vim's normal and visual modes a broken
        // sequence types nothing.
        const bool types = decision.scope != "normal" && decision.scope != "visual";
        SequenceStep step = held.Feed(*map, decision.scope, key.stroke,
                                      types ? key.typed : std::string_view{}, key.focus);
        for (const HeldText& h : step.typed) {
            if (type) type(h);
        }
        out.prefixChanged = step.prefixChanged;
        out.undefined = std::move(step.undefined);
        if (step.handled) {
            // A bound key, a key inside a sequence or a swallowed one: never a character, never
            // a program shortcut, whether or not the engine knows the command.
            out.consume = true;
            out.modeLabel = true;
            if (!step.command.empty() && engine) {
                EngineAnswer a = engine->Run(step.command);
                out.command = a.effect;
                out.then = std::move(a.then);
            }
            return out;
        }
    }
    if (engine) {
        if (const EngineAnswer a = engine->Unbound(key.stroke, key.typed); a.taken) {
            return answered(a, std::move(out));
        }
    }
    if (decision.command != commands::kCmdNone) {
        out.consume = true;
        out.command = decision.command;
    }
    return out;
}

}  // namespace tamsor::routing
