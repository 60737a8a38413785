// The Vim mode's per-key pipeline.
#include "vim/feed.h"

#include "text/utf.h"

namespace tamsor::vim {

KeyResult Feed(VimState& s, Context& c, keybind::Resolver& resolver, const keybind::Map& map,
               std::string_view stroke, std::string_view typed) {
    KeyResult out;
    const QuotedKey quoted = vimQuotedKey(s, c.port, stroke);
    if (quoted.handled) {
        out.passOn = !quoted.swallow;
        if (quoted.swallow) c.services.ModeChanged();
        return out;
    }
    if (stroke.empty()) {
        out.passOn = true;
        return out;
    }
    const keybind::Resolution r =
        resolver.Feed(map, keybind::BindingScope(ModeName(s.mode)), stroke, typed);
    // Held text is typing only where keys type: in normal and visual mode it is dropped.
    if (s.mode == Mode::Insert) out.flush = r.flush;
    if (!r.command.empty()) {
        out.commands = vimCommand(s, c, r.command).commands;
    } else if (!r.handled && !vimTextKey(s, stroke)) {
        out.passOn = true;
        // The control types the key; the snapshot can follow without a rebuild.
        if (s.mode == Mode::Insert && out.flush.empty()) {
            expectTyping(s, c.port,
                         stroke == "Enter" ? u"\r"
                         : stroke == "Tab" ? u"\t"
                                           : text::Utf8ToUtf16(typed));
        }
        return out;
    }
    c.services.ModeChanged();
    return out;
}

}  // namespace tamsor::vim
