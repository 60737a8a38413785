// The Vim engine behind the key-routing interface, and the playing of macros through it.
#include "vim/key_engine.h"

#include "vim/macro_text.h"

#include "keybind/resolver.h"
#include "routing/router.h"
#include "text/utf.h"

namespace tamsor::vim {
namespace {

/// Macro keys come all at once: no sequence of them times out.
class StillClock final : public routing::Clock {
public:
    std::uint64_t NowMs() const override { return 0; }
};

/// The deepest a macro may call macros (a macro that plays itself stops there), and the most
/// keys one @ plays with its count and the macros it calls.
constexpr int kMaxMacroDepth = 20;
constexpr std::int64_t kMaxMacroKeys = 100000;

}  // namespace

std::string BindingScope(Mode mode) {
    return keybind::BindingScope(ModeName(mode));
}

routing::EngineAnswer KeyEngine::PreKey(std::string_view stroke, std::string_view typed) {
    if (s_.playing == 0 && !stroke.empty()) {
        s_.message.clear();
        if (s_.recordingMacro != 0)
            s_.macroKeys.push_back({std::string(stroke), std::string(typed)});
    }
    routing::EngineAnswer a;
    if (vimArgument(s_, c_, stroke, typed)) {
        a.taken = true;
        return finish(a);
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
    return finish(a);
}

routing::EngineAnswer KeyEngine::Unbound(std::string_view stroke, std::string_view typed) {
    routing::EngineAnswer a;
    if (stroke.empty()) return a;
    if (vimTextKey(s_, stroke) || vimReplaceKey(s_, c_, stroke, typed)) {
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

void KeyEngine::add(routing::EngineAnswer& a, commands::CommandId id) {
    if (id == commands::kCmdNone) return;
    if (a.effect == commands::kCmdNone) {
        a.effect = id;
    } else {
        a.then.push_back(id);
    }
}

routing::EngineAnswer KeyEngine::finish(routing::EngineAnswer a) {
    for (const commands::CommandId id : s_.requests) add(a, id);
    s_.requests.clear();
    if (s_.playMacro != 0 && s_.playing == 0) {
        s_.playBudget = kMaxMacroKeys;
        play(a);
    }
    return a;
}

void KeyEngine::play(routing::EngineAnswer& a) {
    while (s_.playMacro != 0) {
        const auto slot = static_cast<std::size_t>(s_.playMacro - U'a');
        const std::int64_t count = std::max<std::int64_t>(s_.playCount, 1);
        s_.playMacro = 0;
        s_.playCount = 0;
        if (!c_.map || slot >= 26 || s_.playing >= kMaxMacroDepth) return;
        // A copy: the macro may record over its own register. A register written as text
        // plays as the keys its characters stand for.
        const std::vector<MacroKey> keys =
            slot < c_.reg.Macros.size() && !c_.reg.Macros[slot].empty() ? c_.reg.Macros[slot]
            : slot < c_.reg.Others.size() ? MacroKeysOf(c_.reg.Others[slot])
                                          : std::vector<MacroKey>{};
        ++s_.playing;
        s_.failed = false;
        StillClock clock;
        routing::HeldKeys held(clock);
        for (std::int64_t i = 0; i < count && !s_.failed; ++i) {
            for (const MacroKey& k : keys) {
                if (--s_.playBudget < 0) s_.failed = true;
                if (s_.failed) break;
                playKey(a, held, k);
                // @ inside the macro: that one plays at once, in its place.
                if (s_.playMacro != 0 && !s_.failed) play(a);
                if (s_.failed) break;
            }
        }
        --s_.playing;
    }
}

void KeyEngine::playKey(routing::EngineAnswer& a, routing::HeldKeys& held, const MacroKey& k) {
    routing::Decision d;
    d.outcome = routing::Outcome::OfferEngine;
    d.scope = BindingScope(s_.mode);
    port::TextPort& port = c_.port;
    const routing::KeyOutcome o = routing::OfferToEngine(
        d, {k.stroke, k.typed, 0}, this, held, c_.map, [&port](const routing::HeldText& h) {
            const port::Selection sel = port.GetSelection();
            port.Replace(sel.start(), sel.end(), text::Utf8ToUtf16(h.text));
        });
    add(a, o.command);
    for (const commands::CommandId id : o.then) add(a, id);
    if (o.consume || s_.mode != Mode::Insert) return;
    // What the control types for a key nobody took.
    const port::Selection sel = port.GetSelection();
    if (k.stroke == "Backspace") {
        const Snapshot& t = vimBuffer(s_, port);
        const Cp at = t.Index(sel.start());
        if (sel.empty() && at > 0) {
            vimReplace(s_, port, {t.Prev(at), at}, U"");
            const U16 to = vimBuffer(s_, port).ToUtf16(t.Prev(at));
            port.Select(to.get(), to.get());
        }
        return;
    }
    const std::u16string text = k.stroke == "Enter" ? u"\r"
                                : k.stroke == "Tab" ? u"\t"
                                                    : text::Utf8ToUtf16(k.typed);
    if (text.empty()) return;
    port.Replace(sel.start(), sel.end(), text);
}

}  // namespace tamsor::vim
