// Held text of key sequences: its window and its expiry.
#include "routing/held_keys.h"

namespace tamsor::routing {

// Feeds strokes to the resolver while tracking which window the pending keys belong to and when
// held text expires. A change of scope or focus ends the old sequence first, so its text precedes
// anything the new stroke yields.
SequenceStep HeldKeys::Feed(const keybind::Map& map, std::string_view scope,
                            std::string_view stroke, std::string_view typed, WindowId focus) {
    SequenceStep out;
    if (stroke.empty()) return out;
    const std::string scopeName = keybind::BindingScope(scope);
    const std::string before = resolver_.Prefix();
    if (!before.empty() && (resolver_.Scope() != scopeName || focus != target_)) {
        HeldText held = Reset();
        if (!held.text.empty()) out.typed.push_back(std::move(held));
    }
    keybind::Resolution r = resolver_.Feed(map, scopeName, stroke, typed);
    // Must come before target_ takes the new focus: flushed text belongs to the window that held
    // it; target_ is 0 after a reset.
    if (!r.flush.empty()) out.typed.push_back({target_ ? target_ : focus, std::move(r.flush)});
    deadline_.reset();
    target_ = focus;
    if (resolver_.Holding()) deadline_ = clock_.NowMs() + keybind::kHeldTextTimeoutMs;
    out.command = std::move(r.command);
    out.handled = r.handled;
    out.prefixChanged = resolver_.Prefix() != before;
    // A pending "a" followed by "b", swallowed without command, text or new prefix, reports "a b".
    if (!before.empty() && out.handled && out.command.empty() && resolver_.Prefix().empty() &&
        out.typed.empty()) {
        out.undefined = before + " " + std::string(stroke);
    }
    return out;
}

HeldText HeldKeys::Reset() {
    deadline_.reset();
    HeldText out{target_, resolver_.Reset()};
    target_ = 0;
    return out;
}

std::optional<HeldText> HeldKeys::MouseButton() {
    if (!resolver_.Holding()) return std::nullopt;
    return Reset();
}

std::optional<HeldText> HeldKeys::Expire() {
    if (!deadline_ || clock_.NowMs() < *deadline_) return std::nullopt;
    return Reset();
}

std::optional<std::uint64_t> HeldKeys::TimeLeft() const {
    if (!deadline_) return std::nullopt;
    const std::uint64_t now = clock_.NowMs();
    // The subtraction is unsigned, so a passed deadline must give 0: deadline 500 at time 700
    // would wrap.
    return now >= *deadline_ ? 0 : *deadline_ - now;
}

}  // namespace tamsor::routing
