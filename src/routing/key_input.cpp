// Strokes as routing inputs.
#include "routing/key_input.h"

#include <array>
#include <charconv>

#include "keybind/virtual_keys.h"

namespace tamsor::routing {
namespace {

// The US layout's key of a punctuation character (shifted or not).
int punctuationKey(char c) {
    // Both characters of a key share one code, because the code stands for the key and not for
    // what it types; 0 means that no key in this table types the character.
    switch (c) {
        case ';':
        case ':':
            return keybind::kVkOem1;
        case '=':
        case '+':
            return keybind::kVkOemPlus;
        case ',':
        case '<':
            return keybind::kVkOemComma;
        case '-':
        case '_':
            return keybind::kVkOemMinus;
        case '.':
        case '>':
            return keybind::kVkOemPeriod;
        case '/':
        case '?':
            return keybind::kVkOem2;
        case '`':
        case '~':
            return keybind::kVkOem3;
        case '[':
        case '{':
            return keybind::kVkOem4;
        case '\\':
        case '|':
            return keybind::kVkOem5;
        case ']':
        case '}':
            return keybind::kVkOem6;
        case '\'':
        case '"':
            return keybind::kVkOem7;
        default:
            return 0;
    }
}

// Looks the name up as a named key, then as a single character, then as a function key; 0 when
// none of them fits.
int keyOf(std::string_view name) {
    for (const keybind::NamedKey& k : keybind::kNamedKeys) {
        if (k.name == name) return k.vk;
    }
    if (name.size() == 1) {
        const char c = name[0];
        // The virtual-key codes of letters and digits equal their ASCII codes. A lowercase letter
        // matches nothing below either and ends as 0.
        if (c >= 'A' && c <= 'Z') return c;
        if (c >= '0' && c <= '9') return c;
        // The shifted digits of the US layout.
        constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
        // The position in the string is the digit: ")" at 0 gives '0', "!" at 1 gives '1', "(" at
        // 9 gives '9'.
        if (const auto i = kShiftedDigits.find(c); i != std::string_view::npos) {
            return '0' + static_cast<int>(i);
        }
        return punctuationKey(c);
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        // The number must reach the end of the name, so "F1x" is refused, as are "F0" and "F25";
        // "F5" gives kVkF1 + 4.
        if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 24) {
            return keybind::kVkF1 + n - 1;
        }
    }
    return 0;
}

}  // namespace

KeyInput KeyInputFor(std::string_view stroke, Role role, settings::KeyMode mode) {
    KeyInput in;
    in.role = role;
    in.mode = mode;
    in.hasTab = true;
    // The modifiers come first, each once; the key's own name may be "+" itself.
    for (bool more = true; more;) {
        // Passes repeat until one strips nothing, so the order of the modifiers does not matter:
        // "Shift+Ctrl+A" loses "Shift+" in the first pass and "Ctrl+" in the second.
        more = false;
        for (auto [prefix, flag] : {std::pair<std::string_view, bool*>{"Ctrl+", &in.ctrl},
                                    {"Alt+", &in.alt},
                                    {"Shift+", &in.shift}}) {
            // Strictly longer, so that a key name is always left over: "Ctrl++" becomes "+" with
            // Ctrl set.
            if (stroke.size() > prefix.size() && stroke.starts_with(prefix)) {
                *flag = true;
                stroke.remove_prefix(prefix.size());
                more = true;
            }
        }
    }
    in.vk = keyOf(stroke);
    return in;
}

}  // namespace tamsor::routing
