// What the engine fuzz targets read from libFuzzer's bytes: a text in the control's form (CR
// line breaks, from UTF-8 that may be broken), a selection inside it, and a key sequence drawn
// from the strokes the keyboard modes know, with a few that no binding uses.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "keybind/notation.h"
#include "port/text_port.h"
#include "text/utf.h"

namespace tamsor::fuzz {

inline const std::vector<std::string>& Strokes() {
    static const std::vector<std::string> strokes = [] {
        constexpr std::string_view written[] = {
            // Characters and the keys the control types.
            "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "N", "O", "P", "Q", "R",
            "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "9", "$", "^",
            "/", ":", "-", "Space", "Enter", "Tab", "Backspace", "Delete", "Esc",
            // Vim's searches for the word, macros, ranges and replace mode.
            "*", "#", "?", "@", "%", ",", "!", "Shift+R",
            // Moves.
            "Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown", "Ctrl+Home",
            "Ctrl+End",
            // Shifted letters (Vim's capitals).
            "Shift+A", "Shift+C", "Shift+D", "Shift+G", "Shift+I", "Shift+J", "Shift+N", "Shift+O",
            "Shift+P", "Shift+V", "Shift+X", "Shift+Y", "Shift+Z",
            // Control and Alt chords (Emacs, Vim's scrolling and insert-mode keys).
            "Ctrl+A", "Ctrl+B", "Ctrl+C", "Ctrl+D", "Ctrl+E", "Ctrl+F", "Ctrl+G", "Ctrl+H",
            "Ctrl+K", "Ctrl+N", "Ctrl+O", "Ctrl+P", "Ctrl+R", "Ctrl+S", "Ctrl+T", "Ctrl+U",
            "Ctrl+V", "Ctrl+W", "Ctrl+X", "Ctrl+Y", "Ctrl+Z", "Ctrl+/", "Ctrl+_", "Ctrl+[",
            "Ctrl+Space", "Alt+<", "Alt+>", "Alt+B", "Alt+F", "Alt+D", "Alt+V", "Alt+W", "Alt+Y",
            "Alt+Backspace", "Ctrl+Shift+Z", "Alt+Z", "Ctrl+0",
            // The Emacs commands on case, whitespace, paragraphs, expressions and redo.
            "Alt+U", "Alt+L", "Alt+C", "Alt+T", "Alt+\\", "Alt+Space", "Alt+^", "Alt+M", "Ctrl+Q",
            "Alt+{", "Alt+}", "Ctrl+Alt+F", "Ctrl+Alt+B", "Ctrl+?", "Ctrl+Alt+_", "(", ")",
            // Vim's registers, marks, the Ex command line's ranges and substitution; Emacs's
            // keyboard macros, registers, query-replace and its answers, recenter.
            "\"", "'", "`", "&", "|", "\\", "~", "Shift+S", "Alt+%", "Ctrl+Alt+%", "F3", "F4",
            "Ctrl+L", "Alt+R", "Alt+X", "Alt+G", "Shift+Q", "Shift+M"};
        std::vector<std::string> out;
        for (const std::string_view w : written) {
            const auto canonical = keybind::Sequence(w);
            FUZZ_CHECK(static_cast<bool>(canonical));
            out.push_back(canonical.value());
        }
        return out;
    }();
    return strokes;
}

/// The strokes of one input: up to `most` of them, one byte each.
inline std::vector<std::string> ConsumeStrokes(FuzzedDataProvider& in, std::size_t most) {
    const auto count = in.ConsumeIntegralInRange<std::size_t>(0, most);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        keys.push_back(Strokes()[in.ConsumeIntegral<std::uint8_t>() % Strokes().size()]);
    }
    return keys;
}

/// A text as the control holds it: the UTF-8 decoded (broken sequences replaced) and every
/// line break made a CR.
inline std::u16string ControlText(std::string_view utf8) {
    std::u16string units;
    const std::u16string decoded = text::Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n') continue;
        units.push_back(decoded[i] == u'\n' ? u'\r' : decoded[i]);
    }
    return units;
}

inline bool HighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool LowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

/// Every surrogate is half of a pair.
inline bool WellFormed(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (HighSurrogate(units[i])) {
            if (i + 1 >= units.size() || !LowSurrogate(units[i + 1])) return false;
            ++i;
        } else if (LowSurrogate(units[i])) {
            return false;
        }
    }
    return true;
}

/// The position lies within the text and not between the halves of a pair.
inline bool ValidPosition(std::u16string_view units, port::Pos16 pos) {
    if (pos < 0 || pos > static_cast<port::Pos16>(units.size())) return false;
    const auto p = static_cast<std::size_t>(pos);
    return p == 0 || p == units.size() || !(HighSurrogate(units[p - 1]) && LowSurrogate(units[p]));
}

/// A selection inside the text, on code point boundaries.
inline port::Selection ConsumeSelection(FuzzedDataProvider& in, std::u16string_view units) {
    const auto n = static_cast<port::Pos16>(units.size());
    auto pick = [&] {
        port::Pos16 p = in.ConsumeIntegralInRange<port::Pos16>(0, n);
        if (!ValidPosition(units, p)) --p;
        return p;
    };
    const port::Pos16 anchor = pick();
    const port::Pos16 caret = in.ConsumeBool() ? anchor : pick();
    return {anchor, caret};
}

}  // namespace tamsor::fuzz
