// The per-key pipeline of the Emacs mode.
#include "emacs/feed.h"

#include "text/utf.h"

namespace tamsor::emacs {

KeyOutcome FeedKey(Context& ctx, State& state, keybind::Resolver& resolver, const keybind::Map& map,
                   std::string_view stroke, std::string_view typed) {
    KeyOutcome out;
    if (state.ArgumentKey(ctx.services, stroke)) {
        out.consumed = true;
        return out;
    }
    keybind::Resolution r = resolver.Feed(map, kScope, stroke, typed);
    if (!r.flush.empty()) {
        // The held text is typed at once, before the stroke has any other effect.
        const port::Selection sel = ctx.view.GetSelection();
        ctx.view.Replace(sel.start(), sel.end(), text::Utf8ToUtf16(r.flush));
        out.flush = std::move(r.flush);
    }
    if (r.handled) {
        out.consumed = true;
        if (!r.command.empty()) {
            out.effect = state.Run(ctx, r.command);
            out.command = std::move(r.command);
        }
        return out;
    }
    out.consumed = state.UnboundKey(ctx, stroke, typed);
    return out;
}

}  // namespace tamsor::emacs
