// The Vim engine behind the key-routing interface.
#include "vim/key_engine.h"

#include "keybind/resolver.h"
#include "text/utf.h"

namespace tamsor::vim {

std::string BindingScope(Mode mode) {
    return keybind::BindingScope(ModeName(mode));
}

routing::EngineAnswer KeyEngine::PreKey(std::string_view stroke, std::string_view typed) {
    routing::EngineAnswer a;
    if (vimArgument(s_, c_, stroke, typed)) {
        a.taken = true;
        return a;
    }
    const QuotedKey quoted = vimQuotedKey(s_, c_.port, stroke);
    if (!quoted.handled) return a;
    a.taken = true;
    a.consume = quoted.swallow;
    return a;
}

routing::EngineAnswer KeyEngine::Run(std::string_view command) {
    routing::EngineAnswer a;
    a.taken = true;
    Outcome o = vimCommand(s_, c_, command);
    if (!o.commands.empty()) {
        a.effect = o.commands.front();
        a.then.assign(o.commands.begin() + 1, o.commands.end());
    }
    return a;
}

routing::EngineAnswer KeyEngine::Unbound(std::string_view stroke, std::string_view typed) {
    routing::EngineAnswer a;
    if (stroke.empty()) return a;
    if (vimTextKey(s_, stroke)) {
        a.taken = true;
        return a;
    }
    // The control types the key; the snapshot can follow without a rebuild.
    if (s_.mode == Mode::Insert) {
        expectTyping(s_, c_.port,
                     stroke == "Enter" ? u"\r"
                     : stroke == "Tab" ? u"\t"
                                       : text::Utf8ToUtf16(typed));
    }
    return a;
}

}  // namespace tamsor::vim
