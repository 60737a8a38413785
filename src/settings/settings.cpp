// The portable settings file "tamsor-editor.ini": its values, and reading and writing its text.
#include "settings/settings.h"

#include <charconv>
#include <optional>

#include "text/fold.h"
#include "text/utf.h"
#include "typography/typography.h"

namespace tamsor::settings {
namespace {

/// A decimal integer with an optional sign and nothing else; nothing when it does not read
/// or lies outside lo..hi.
std::optional<int> readInt(std::string_view v, int lo, int hi) {
    // The sign is read by hand because std::from_chars does not accept a leading "+".
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    // std::from_chars would take a minus sign itself, so a second sign as in "+-5" has to be
    // refused before it.
    if (v.empty() || v.front() == '+' || v.front() == '-') return std::nullopt;
    long long n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Stopping early is a failure too: "12px" is no number. Digits too many for a long long come
    // back as an error, so they never reach the range test.
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    if (negative) n = -n;
    // Compared while still a long long, so that a value beyond int is refused here and not cut
    // down by the cast.
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
}

// A value out of range is dropped, not clamped: "font_size=40" leaves the size that was there
// before.
void setInt(std::string_view value, int lo, int hi, int& field) {
    if (const auto n = readInt(text::TrimSpace(value), lo, hi)) field = *n;
}

void applyLine(std::string_view line, Settings& s) {
    line = text::TrimSpace(line);
    // The first "=" splits the line, so a value may contain more of them. A comment such as
    // ";dark=true" needs no test of its own: its key is ";dark", which matches nothing below.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    // Keys match in any case. The lowered text needs a variable of its own because `key` is only a
    // view into it.
    const std::string lowered = text::ToLowerUtf8(line.substr(0, eq));
    const std::string_view key = text::TrimSpace(lowered);
    const std::string_view value = line.substr(eq + 1);

    if (key == "font") {
        // The whole line was trimmed above, so a font value of nothing but spaces is already empty
        // here and keeps the old face.
        if (!value.empty()) s.fontFace = std::string(text::TrimSpace(value));
    } else if (key == "font_size") {
        setInt(value, 7, 32, s.fontSize);
    } else if (key == "tab_font_size") {
        setInt(value, 9, 16, s.tabFontSize);
    } else if (key == "footer_font_size") {
        setInt(value, 9, 16, s.footerFontSize);
    } else if (key == "line_height_percent") {
        setInt(value, 100, 200, s.lineHeight);
    } else if (key == "zoom_percent") {
        setInt(value, 50, 300, s.zoom);
    } else if (key == "font_quality") {
        if (const auto q = typography::ParseQuality(value)) s.fontQuality = *q;
    } else if (key == "key_mode") {
        // The value goes in untrimmed and ParseKeyMode wants the exact name, so "key_mode= Vim"
        // leaves the mode as it was.
        if (const auto mode = ParseKeyMode(value)) s.keyMode = *mode;
    } else if (key == "dark") {
        // Switches have no unacceptable value: "True", "1" and an empty value all turn the setting
        // off.
        s.dark = text::TrimSpace(value) == "true";
    } else if (key == "wrap") {
        s.wrap = text::TrimSpace(value) == "true";
    } else if (key == "find_match_case") {
        s.findMatchCase = text::TrimSpace(value) == "true";
    } else if (key == "find_whole_word") {
        s.findWholeWord = text::TrimSpace(value) == "true";
    } else if (key == "find_regex") {
        s.findRegex = text::TrimSpace(value) == "true";
    } else if (key == "restore_session") {
        s.restoreSession = text::TrimSpace(value) == "true";
    }
}

// Whether a key=value line, its value untrimmed, sets its key as written: a last line that
// does not was cut short. Unknown keys are none of this file's business.
bool knownAndWhole(std::string_view key, std::string_view value) {
    const std::string_view v = text::TrimSpace(value);
    struct Range {
        std::string_view key;
        int lo, hi;
    };
    // These limits have to stay equal to those in applyLine. If they drift apart, a last line that
    // applyLine would accept is reported as cut short, or the other way round.
    static constexpr Range kRanges[] = {{"font_size", 7, 32},
                                        {"tab_font_size", 9, 16},
                                        {"footer_font_size", 9, 16},
                                        {"line_height_percent", 100, 200},
                                        {"zoom_percent", 50, 300}};
    for (const Range& r : kRanges) {
        if (key == r.key) return readInt(v, r.lo, r.hi).has_value();
    }
    // A shortened face name cannot be told from a whole one, so whatever is not empty counts as
    // whole.
    if (key == "font") return !v.empty();
    // Passed untrimmed, as applyLine does, so that both accept the same texts.
    if (key == "font_quality") return typography::ParseQuality(value).has_value();
    if (key == "key_mode") return ParseKeyMode(value).has_value();
    // The keys left are the switches, since cutShort lets only names from kKeys through. This is
    // stricter than applyLine, which would read a broken "dark=tru" as false.
    return v == "true" || v == "false";
}

// Each key that applyLine knows belongs here too; without its entry, a last line cut to "wrap=tr"
// would be applied as false instead of being left out.
constexpr std::string_view kKeys[] = {"font",
                                      "font_size",
                                      "tab_font_size",
                                      "footer_font_size",
                                      "line_height_percent",
                                      "font_quality",
                                      "zoom_percent",
                                      "key_mode",
                                      "dark",
                                      "wrap",
                                      "find_match_case",
                                      "find_whole_word",
                                      "find_regex",
                                      "restore_session"};

bool isKey(std::string_view key) {
    for (const std::string_view k : kKeys) {
        if (k == key) return true;
    }
    return false;
}

// Whether a last line without a line break is the beginning of a line this file holds.
bool cutShort(std::string_view line) {
    line = text::TrimSpace(line);
    if (line.empty() || line.front() == ';') return false;
    const std::string lowered = text::ToLowerUtf8(line);
    const std::size_t eq = lowered.find('=');
    if (eq == std::string::npos) {
        // Part of the section line, or a key without its value.
        if (lowered != "[editor]" && std::string_view("[editor]").starts_with(lowered)) return true;
        // A key broken off anywhere counts, and so does a complete key without its "=": "font_si"
        // and "wrap" are both cut short. Text that begins no key is left to applyLine, which
        // ignores it.
        for (const std::string_view k : kKeys) {
            if (k.starts_with(text::TrimSpace(lowered))) return true;
        }
        return false;
    }
    const std::string_view key = text::TrimSpace(std::string_view(lowered).substr(0, eq));
    // An example: "line_height_percent=140" broken off after "14" falls below 100 and is cut
    // short. A line with an unknown key never is.
    return isKey(key) && !knownAndWhole(key, line.substr(eq + 1));
}

const char* boolText(bool b) {
    return b ? "true" : "false";
}

}  // namespace

std::string_view KeyModeName(KeyMode mode) {
    switch (mode) {
        case KeyMode::Windows:
            return kKeyModeWindows;
        case KeyMode::Vim:
            return kKeyModeVim;
        // Leaves the switch instead of returning, so that a value outside the enumerators also
        // gets a name, that of the default mode.
        case KeyMode::Emacs:
            break;
    }
    return kKeyModeEmacs;
}

std::optional<KeyMode> ParseKeyMode(std::string_view name) {
    if (name == kKeyModeWindows) return KeyMode::Windows;
    if (name == kKeyModeVim) return KeyMode::Vim;
    if (name == kKeyModeEmacs) return KeyMode::Emacs;
    return std::nullopt;
}

void ApplySettingsText(std::string_view content, Settings& s) {
    while (true) {
        // Without a further line break `nl` is npos, and substr then gives all that is left; that
        // last piece is applied before the loop ends.
        const std::size_t nl = content.find('\n');
        applyLine(content.substr(0, nl), s);
        if (nl == std::string_view::npos) break;
        content.remove_prefix(nl + 1);
    }
}

std::string ApplySettingsFile(std::string_view bytes, Settings& s) {
    // Both refusals come before anything is applied, which is what leaves `s` untouched by a
    // refused file.
    if (bytes.size() > kMaxSettingsBytes) return std::string(kSettingsTooLarge);
    // NUL is valid UTF-8, so it needs a test of its own.
    if (bytes.find('\0') != std::string_view::npos || !text::IsValidUtf8(bytes))
        return std::string(kSettingsNotText);
    if (bytes.empty() || bytes.back() == '\n') {
        ApplySettingsText(bytes, s);
        return {};
    }
    // A file with no line break at all is one single last line; if that was cut short, the text
    // applied below is empty and `s` stays as it was.
    const std::size_t lastBreak = bytes.rfind('\n');
    const std::string_view last =
        lastBreak == std::string_view::npos ? bytes : bytes.substr(lastBreak + 1);
    if (!cutShort(last)) {
        ApplySettingsText(bytes, s);
        return {};
    }
    ApplySettingsText(bytes.substr(0, bytes.size() - last.size()), s);
    return std::string(kSettingsCutShort);
}

Settings ParseSettings(std::string_view content) {
    Settings s;
    ApplySettingsText(content, s);
    return s;
}

std::string FormatSettings(const Settings& s) {
    std::string out = "; Portable Tamsor Editor settings (same directory as EXE)\n[editor]\n";
    // Nothing is put around the "=", because the key mode is read back without trimming.
    const auto line = [&out](std::string_view key, std::string_view value) {
        out.append(key).append("=").append(value).append("\n");
    };
    line("font", s.fontFace);
    line("font_size", std::to_string(s.fontSize));
    line("tab_font_size", std::to_string(s.tabFontSize));
    line("footer_font_size", std::to_string(s.footerFontSize));
    line("line_height_percent", std::to_string(s.lineHeight));
    line("font_quality", typography::QualityName(s.fontQuality));
    line("zoom_percent", std::to_string(s.zoom));
    line("key_mode", KeyModeName(s.keyMode));
    line("dark", boolText(s.dark));
    line("wrap", boolText(s.wrap));
    // The find bar's options only when on, so that a file with them all off reads as before.
    if (s.findMatchCase) line("find_match_case", "true");
    // Leaving the line out reads back as off only because the default is false; applied to
    // settings where the option is already on, the text would not turn it off.
    if (s.findWholeWord) line("find_whole_word", "true");
    if (s.findRegex) line("find_regex", "true");
    // Written in both states, since its default is true and a missing line would bring it back on.
    line("restore_session", boolText(s.restoreSession));
    return out;
}

}  // namespace tamsor::settings
