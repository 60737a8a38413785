// The portable settings file "tamsor-editor.ini": its values, and reading and writing its text.
#include "settings/settings.h"

#include <charconv>
#include <optional>

#include "text/fold.h"
#include "typography/typography.h"

namespace tamsor::settings {
namespace {

/// A decimal integer with an optional sign and nothing else; nothing when it does not read
/// or lies outside lo..hi.
std::optional<int> readInt(std::string_view v, int lo, int hi) {
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (v.empty() || v.front() == '+' || v.front() == '-') return std::nullopt;
    long long n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    if (negative) n = -n;
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
}

void setInt(std::string_view value, int lo, int hi, int& field) {
    if (const auto n = readInt(text::TrimSpace(value), lo, hi)) field = *n;
}

void applyLine(std::string_view line, Settings& s) {
    line = text::TrimSpace(line);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string lowered = text::ToLowerUtf8(line.substr(0, eq));
    const std::string_view key = text::TrimSpace(lowered);
    const std::string_view value = line.substr(eq + 1);

    if (key == "font") {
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
        if (const auto mode = ParseKeyMode(value)) s.keyMode = *mode;
    } else if (key == "dark") {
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
        const std::size_t nl = content.find('\n');
        applyLine(content.substr(0, nl), s);
        if (nl == std::string_view::npos) break;
        content.remove_prefix(nl + 1);
    }
}

Settings ParseSettings(std::string_view content) {
    Settings s;
    ApplySettingsText(content, s);
    return s;
}

std::string FormatSettings(const Settings& s) {
    std::string out = "; Portable Tamsor Editor settings (same directory as EXE)\n[editor]\n";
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
    if (s.findWholeWord) line("find_whole_word", "true");
    if (s.findRegex) line("find_regex", "true");
    line("restore_session", boolText(s.restoreSession));
    return out;
}

}  // namespace tamsor::settings
