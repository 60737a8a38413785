// Parsing and building the canonical key notation, and naming key presses.
#include "keybind/notation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "keybind/virtual_keys.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::keybind {
namespace {

constexpr std::string_view kTooManyStrokes = "キーは4回まで続けて指定できます。";
constexpr std::string_view kDuplicateModifier = "同じ修飾キーが重複しています。";
constexpr std::string_view kShiftedSymbol =
    "記号は Shift を付けず、入力したい文字で指定してください（例：$ または ?）。";

struct Alias {
    std::string_view written;
    std::string_view name;
};

constexpr std::array<Alias, 19> kKeyAliases = {{
    {"esc", "Esc"},           {"escape", "Esc"},    {"backspace", "Backspace"},
    {"back", "Backspace"},    {"tab", "Tab"},       {"enter", "Enter"},
    {"return", "Enter"},      {"space", "Space"},   {"left", "Left"},
    {"right", "Right"},       {"up", "Up"},         {"down", "Down"},
    {"home", "Home"},         {"end", "End"},       {"pageup", "PageUp"},
    {"pagedown", "PageDown"}, {"delete", "Delete"}, {"del", "Delete"},
    {"insert", "Insert"},
}};

/// Lower-cases every valid code point and keeps invalid bytes as they are, so that a message
/// quoting the user's text is never altered by the lookup.
std::string lowerCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf8(s, i);
        if (d.cp == text::kReplacement && d.len == 1) {
            out.push_back(s[i]);
        } else {
            text::AppendUtf8(out, text::ToLower(d.cp));
        }
        i += d.len;
    }
    return out;
}

/// The code point when s is exactly one valid UTF-8 code point (U+FFFD written as such
/// counts), else nothing.
std::optional<char32_t> singleCodePoint(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const text::Decoded d = text::DecodeUtf8(s, 0);
    if (d.len != s.size()) return std::nullopt;
    if (d.cp == text::kReplacement && d.len == 1) return std::nullopt;
    return d.cp;
}

/// Splits at runs of Unicode white space.
std::vector<std::string_view> fields(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool inField = false;
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf8(s, i);
        const bool space = !(d.cp == text::kReplacement && d.len == 1) && text::IsSpace(d.cp);
        if (space && inField) {
            out.push_back(s.substr(start, i - start));
            inField = false;
        } else if (!space && !inField) {
            start = i;
            inField = true;
        }
        i += d.len;
    }
    if (inField) out.push_back(s.substr(start));
    return out;
}

/// Reads a signed decimal integer the way a strict integer parser does: an optional sign and
/// at least one digit, nothing else; too large a number is no number.
std::optional<long long> parseInteger(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) return std::nullopt;
    long long value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        if (value > 100000000000000000LL) return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

/// "F1" to "F24". Built by appending: GCC 12 warns falsely about "F" + std::to_string at -O3.
std::string functionKey(int n) {
    std::string name = "F";
    name += std::to_string(n);
    return name;
}

Error keyError(std::string_view keyPart) {
    return Error("キー「" + std::string(keyPart) + "」を認識できません。");
}

Result<std::string> parseStroke(std::string_view field) {
    bool ctrl = false, alt = false, shift = false;
    std::string_view rest = field;
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string_view::npos || plus == 0) break;
        const std::string_view word = rest.substr(0, plus);
        const std::string lower = lowerCase(word);
        bool* flag = nullptr;
        if (lower == "ctrl" || lower == "control") {
            flag = &ctrl;
        } else if (lower == "alt" || lower == "meta") {
            flag = &alt;
        } else if (lower == "shift") {
            flag = &shift;
        } else {
            return Error("修飾キー「" + std::string(word) + "」を認識できません。");
        }
        if (*flag) return Error(std::string(kDuplicateModifier));
        *flag = true;
        rest = rest.substr(plus + 1);
    }

    const std::string_view keyPart = rest;
    const std::string lower = lowerCase(keyPart);
    for (const Alias& a : kKeyAliases) {
        if (lower == a.written) return Stroke(a.name, ctrl, shift, alt);
    }
    if (keyPart.size() >= 2 && (keyPart[0] == 'F' || keyPart[0] == 'f')) {
        const std::optional<long long> n = parseInteger(keyPart.substr(1));
        if (n && *n >= 1 && *n <= 24)
            return Stroke(functionKey(static_cast<int>(*n)), ctrl, shift, alt);
    }
    const std::optional<char32_t> cp = singleCodePoint(keyPart);
    if (!cp || *cp == text::kReplacement || !text::IsPrint(*cp)) return keyError(keyPart);
    if (shift && !text::IsLetter(*cp)) return Error(std::string(kShiftedSymbol));
    std::string name;
    text::AppendUtf8(name, text::ToUpper(*cp));
    return Stroke(name, ctrl, shift, alt);
}

}  // namespace

Result<std::string> Sequence(std::string_view written) {
    const std::vector<std::string_view> parts = fields(written);
    if (parts.size() > static_cast<std::size_t>(kMaxStrokes)) {
        return Error(std::string(kTooManyStrokes));
    }
    std::string out;
    for (const std::string_view part : parts) {
        Result<std::string> stroke = parseStroke(part);
        if (!stroke) return stroke.error();
        if (!out.empty()) out.push_back(' ');
        out += stroke.value();
    }
    return out;
}

std::string Stroke(std::string_view name, bool ctrl, bool shift, bool alt) {
    std::string out;
    if (ctrl) out += "Ctrl+";
    if (alt) out += "Alt+";
    if (shift) out += "Shift+";
    out += name;
    return out;
}

Typed Literal(std::string_view stroke) {
    if (stroke == "Space") return {" ", true};
    constexpr std::string_view kShift = "Shift+";
    const bool shifted = stroke.substr(0, kShift.size()) == kShift;
    if (shifted) stroke.remove_prefix(kShift.size());
    const std::optional<char32_t> cp = singleCodePoint(stroke);
    if (!cp) return {};
    Typed out;
    out.types = true;
    text::AppendUtf8(out.text, shifted ? *cp : text::ToLower(*cp));
    return out;
}

bool KeyUsesLayout(unsigned vk) {
    const int k = static_cast<int>(vk);
    return (k >= kVk0 && k <= kVk0 + 9) || (k >= kVkNumpad0 && k <= kVkDivide) ||
           (k >= kVkOem1 && k <= kVkOem102);
}

std::string StrokeForKey(unsigned vk, bool ctrl, bool shift, bool alt, bool rightAltDown,
                         std::u16string_view layoutChars) {
    // Ctrl+Alt with the right Alt key is AltGr typing a character, which must reach the text.
    if (ctrl && alt && rightAltDown) return {};
    for (const NamedKey& k : kNamedKeys) {
        if (k.vk == static_cast<int>(vk)) return Stroke(k.name, ctrl, shift, alt);
    }
    if (KeyUsesLayout(vk)) {
        if (layoutChars.empty() || layoutChars.size() > 8) return {};
        const text::Decoded d = text::DecodeUtf16(layoutChars, 0);
        if (d.len != layoutChars.size()) return {};
        // An unpaired surrogate also decodes to U+FFFD; neither can be written in a binding.
        // Nor can a blank, which the notation reads as a stroke separator.
        if (d.cp == text::kReplacement || !text::IsPrint(d.cp) || text::IsSpace(d.cp)) return {};
        std::string name;
        text::AppendUtf8(name, text::ToUpper(d.cp));
        // A shifted symbol is named by the symbol itself, as the notation writes it.
        return Stroke(name, ctrl, shift && text::IsLetter(d.cp), alt);
    }
    const int k = static_cast<int>(vk);
    if (k >= kVkA && k <= kVkZ)
        return Stroke(std::string(1, static_cast<char>(vk)), ctrl, shift, alt);
    if (k >= kVkF1 && k <= kVkF24) return Stroke(functionKey(k - kVkF1 + 1), ctrl, shift, alt);
    return {};
}

}  // namespace tamsor::keybind
