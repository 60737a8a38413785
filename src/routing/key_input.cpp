// Strokes as routing inputs.
#include "routing/key_input.h"

#include <array>
#include <charconv>

namespace tamsor::routing {
namespace {

struct Named {
    std::string_view name;
    int vk;
};

constexpr std::array<Named, 15> kNamed = {{
    {"Esc", 0x1B},
    {"Backspace", 0x08},
    {"Tab", 0x09},
    {"Enter", 0x0D},
    {"Space", 0x20},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"Left", 0x25},
    {"Up", 0x26},
    {"Right", 0x27},
    {"Down", 0x28},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
}};

// The US layout's key of a punctuation character (shifted or not).
int punctuationKey(char c) {
    switch (c) {
        case ';':
        case ':':
            return 0xBA;
        case '=':
        case '+':
            return 0xBB;
        case ',':
        case '<':
            return 0xBC;
        case '-':
        case '_':
            return 0xBD;
        case '.':
        case '>':
            return 0xBE;
        case '/':
        case '?':
            return 0xBF;
        case '`':
        case '~':
            return 0xC0;
        case '[':
        case '{':
            return 0xDB;
        case '\\':
        case '|':
            return 0xDC;
        case ']':
        case '}':
            return 0xDD;
        case '\'':
        case '"':
            return 0xDE;
        default:
            return 0;
    }
}

int keyOf(std::string_view name) {
    for (const Named& k : kNamed) {
        if (k.name == name) return k.vk;
    }
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'A' && c <= 'Z') return c;
        if (c >= '0' && c <= '9') return c;
        // The shifted digits of the US layout.
        constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
        if (const auto i = kShiftedDigits.find(c); i != std::string_view::npos) {
            return '0' + static_cast<int>(i);
        }
        return punctuationKey(c);
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 24) {
            return 0x70 + n - 1;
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
        more = false;
        for (auto [prefix, flag] : {std::pair<std::string_view, bool*>{"Ctrl+", &in.ctrl},
                                    {"Alt+", &in.alt},
                                    {"Shift+", &in.shift}}) {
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
