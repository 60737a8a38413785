// Macros as register text and back.
#include "vim/macro_text.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "keybind/notation.h"
#include "text/utf.h"

namespace tamsor::vim {
namespace {

// The keys that stand for one character of the text, both ways.
struct NamedKey {
    std::string_view stroke;
    char32_t c;
};
// No stroke and no character occurs twice here, so a search by either column has one answer and
// the two conversions below undo each other for these keys.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", U'\r'},       {"Tab", U'\t'},      {"Space", U' '}, {"Esc", U'\x1b'},
    {"Backspace", U'\x08'}, {"Delete", U'\x7f'}, {"Down", U'\n'},
};

}  // namespace

std::u32string MacroText(const std::vector<MacroKey>& keys) {
    std::u32string out;
    for (const MacroKey& k : keys) {
        const std::string& s = k.stroke;
        const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                        [&](const NamedKey& n) { return n.stroke == s; });
        // The table wins over the typed text: Enter becomes CR whatever its typed text holds.
        if (named != std::end(kNamedKeys)) {
            out += named->c;
        } else if (!k.typed.empty()) {
            out += text::Utf8ToUtf32(k.typed);
        } else if (s.size() == 6 && s.starts_with("Ctrl+") && s[5] >= 'A' && s[5] <= 'Z') {
            // Ctrl+A gives 1 and Ctrl+Z gives 26. Ctrl+M gives 13, the same character as Enter, so
            // it reads back as Enter.
            out += static_cast<char32_t>(s[5] - 'A' + 1);
        }
    }
    return out;
}

std::vector<MacroKey> MacroKeysOf(const Register& r) {
    std::u32string all;
    for (std::size_t i = 0; i < r.Rows.size(); ++i) {
        if (i > 0) all += U'\n';
        all += r.Rows[i];
    }
    // The loop puts breaks only between rows, so a line-wise register gets its last one here; a
    // register without rows yields no keys.
    if (r.Mode == SelectionKind::Line && !r.Rows.empty()) all += U'\n';
    std::vector<MacroKey> keys;
    for (const char32_t c : all) {
        std::string stroke;
        const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                        [&](const NamedKey& n) { return n.c == c; });
        // The table comes first, so 8, 9, 10 and 13 become named keys and never reach the Ctrl
        // branch below.
        if (named != std::end(kNamedKeys)) {
            stroke = named->stroke;
        } else if (c >= U'a' && c <= U'z') {
            // A stroke names a letter key by its capital: a becomes A, and A becomes Shift+A.
            stroke = std::string(1, static_cast<char>(c - U'a' + U'A'));
        } else if (c >= U'A' && c <= U'Z') {
            stroke = "Shift+" + std::string(1, static_cast<char>(c));
        } else if (c >= 1 && c <= 26) {
            stroke = "Ctrl+" + std::string(1, static_cast<char>('A' + c - 1));
        } else if (c >= 0x20) {
            text::AppendUtf8(stroke, c);
        } else {
            continue;  // a control character no key stands for
        }
        keys.push_back({stroke, keybind::Literal(stroke).text});
    }
    return keys;
}

}  // namespace tamsor::vim
