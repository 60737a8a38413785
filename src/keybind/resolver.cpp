// Resolving key sequences against the binding map.
#include "keybind/resolver.h"

#include <utility>

#include "keybind/notation.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::keybind {
namespace {

bool typingScope(std::string_view scope) {
    return scope == "emacs" || scope == "insert";
}

std::string mapCase(std::string_view s, bool upper) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf8(s, i);
        text::AppendUtf8(out, upper ? text::ToUpper(d.cp) : text::ToLower(d.cp));
        i += d.len;
    }
    return out;
}

}  // namespace

Resolution Resolver::Feed(const Map& map, std::string_view scope, std::string_view stroke,
                          std::string_view typed) {
    Resolution out;
    if (stroke.empty()) return out;

    if (!prefix_.empty() && scope_ != scope) out.flush = Reset();

    std::string candidate =
        prefix_.empty() ? std::string(stroke) : prefix_ + " " + std::string(stroke);
    out.command = map.Lookup(scope, candidate);
    bool prefix = map.IsPrefix(scope, candidate);

    if (!prefix_.empty() && out.command.empty() && !prefix) {
        const std::string held = Reset();
        // A stroke that breaks a sequence of keys that type nothing is swallowed, except the
        // two keys that mean "stop": they end the sequence and then count on their own.
        if (held.empty() && stroke != "Esc" && stroke != "Ctrl+G") {
            out.handled = true;
            return out;
        }
        out.flush += held;
        candidate = std::string(stroke);
        out.command = map.Lookup(scope, candidate);
        prefix = map.IsPrefix(scope, candidate);
    }

    if (prefix) {
        const bool first = prefix_.empty();
        prefix_ = std::move(candidate);
        scope_ = std::string(scope);
        // Text is held only for a sequence that began with a typing key; its later strokes
        // follow it, so that the whole typed run comes back if the sequence breaks.
        if (typingScope(scope) && (first || !buffered_.empty())) buffered_ += typed;
        out.command.clear();
        out.handled = true;
        return out;
    }

    Reset();
    if (!out.command.empty()) {
        out.handled = true;
    } else if (map.Removed(scope, stroke)) {
        // A key whose default moved elsewhere must not fall through to the engine's own
        // handling or the program's shortcuts; only a typing key in a typing scope still types.
        out.handled = scope == "normal" || scope == "visual" || typed.empty();
    }
    return out;
}

std::string Resolver::Reset() {
    std::string held = std::move(buffered_);
    buffered_.clear();
    prefix_.clear();
    scope_.clear();
    return held;
}

std::string BindingScope(std::string_view mode) {
    if (mode.empty()) return "normal";
    if (mode.substr(0, 6) == "visual") return "visual";
    if (mode == "replace") return "insert";  // replace mode types, as insert mode does
    return std::string(mode);
}

std::string TypedText(std::string_view stroke, bool letterKey, bool capsLock, bool shift) {
    Typed t = Literal(stroke);
    if (!t.types || !letterKey || !capsLock) return t.text;
    return mapCase(t.text, !shift);
}

}  // namespace tamsor::keybind
