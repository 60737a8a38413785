// The Vim engine as key routing sees it: the quoted key of insert mode before the resolver, the
// bound commands of the mode's scope, and the keys without a binding (counts, swallowed keys,
// typing in insert mode). One object per key press, over the tab's state and port.
#pragma once

#include <string>
#include <string_view>

#include "routing/held_keys.h"
#include "routing/key_engine.h"
#include "vim/engine.h"

namespace tamsor::vim {

/// The binding scope of a mode: "normal", "insert" or "visual" (all three visual modes).
std::string BindingScope(Mode mode);

class KeyEngine final : public routing::KeyEngine {
public:
    KeyEngine(VimState& state, Context context) : s_(state), c_(context) {}

    /// The key after "insert-quote" in insert mode; nothing else.
    routing::EngineAnswer PreKey(std::string_view stroke, std::string_view typed) override;
    /// A command of the table; the application commands it asks for come back in order (":wq":
    /// save, then close).
    routing::EngineAnswer Run(std::string_view command) override;
    /// Digits become the count, a few keys are swallowed outside insert mode; any other key is
    /// declined (typed by the control in insert mode, which the snapshot then follows).
    routing::EngineAnswer Unbound(std::string_view stroke, std::string_view typed) override;

private:
    /// The application commands an Ex command asked for, and a macro asked for by the key.
    routing::EngineAnswer finish(routing::EngineAnswer a);
    /// Plays the macro asked for (with its count) key by key through the routing's engine step,
    /// typing as the control would what nobody takes; stops at a command that fails.
    void play(routing::EngineAnswer& a);
    void playKey(routing::EngineAnswer& a, routing::HeldKeys& held, const MacroKey& k);
    static void add(routing::EngineAnswer& a, commands::CommandId id);

    VimState& s_;
    Context c_;
};

}  // namespace tamsor::vim
