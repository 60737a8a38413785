// The portable settings file "tamsor-editor.ini": its values, and reading and writing its text.
// Reading and writing the file itself is the caller's: a file that cannot be read means the
// defaults, and a failed write is ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamsor::settings {

/// The file's name; it lives in the folder of the executable.
inline constexpr std::string_view kSettingsFileName = "tamsor-editor.ini";

/// The keyboard modes, as stored under "key_mode".
inline constexpr std::string_view kKeyModeWindows = "Windows";
inline constexpr std::string_view kKeyModeVim = "Vim";
inline constexpr std::string_view kKeyModeEmacs = "Emacs";

/// The keyboard mode: which keys the Vim and Emacs engines see before the program-wide shortcuts.
enum class KeyMode { Windows, Vim, Emacs };

/// "Windows", "Vim" or "Emacs".
std::string_view KeyModeName(KeyMode mode);
/// The mode named exactly (case-sensitive, not trimmed); none for any other text.
std::optional<KeyMode> ParseKeyMode(std::string_view name);

/// The persisted appearance and keyboard settings, named as the application record's fields.
struct Settings {
    std::string fontFace = "Cascadia Code";  ///< "font"
    int fontSize = 13;                       ///< "font_size", 7..32 points
    int tabFontSize = 11;                    ///< "tab_font_size", 9..16 points
    int footerFontSize = 11;                 ///< "footer_font_size", 9..16 points
    int lineHeight = 140;                    ///< "line_height_percent", 100..200
    int fontQuality = 4;                     ///< "font_quality": 3, 4 or 5
    int zoom = 100;                          ///< "zoom_percent", 50..300
    KeyMode keyMode = KeyMode::Emacs;        ///< "key_mode": "Vim", "Emacs" or "Windows"
    bool dark = true;                        ///< "dark"
    bool wrap = false;                       ///< "wrap"
    bool findMatchCase = false;              ///< "find_match_case": the find bar's "Aa"
    bool findWholeWord = false;              ///< "find_whole_word": its "単語"
    bool findRegex = false;                  ///< "find_regex": its ".*"
    /// "restore_session": the last session's tabs come back at a start without file arguments.
    bool restoreSession = true;

    friend bool operator==(const Settings&, const Settings&) = default;
};

/// Applies every recognised line of the file's content to `s`, in file order, so that a later
/// line for a key wins. Lines without "=", unknown keys and unacceptable values leave the
/// field as it was, except "dark", "wrap" and the find options, which become false for anything but
/// "true". Sections are not interpreted.
void ApplySettingsText(std::string_view content, Settings& s);

/// Largest settings file read: this editor writes a few hundred bytes.
inline constexpr std::size_t kMaxSettingsBytes = 1 << 20;

/// What the user is told about a settings file that was not read whole (the file itself is
/// kept as it is).
inline constexpr std::string_view kSettingsTooLarge =
    "設定ファイルが大きすぎるため既定の設定で起動しました";
inline constexpr std::string_view kSettingsNotText =
    "設定ファイルがテキストでないため既定の設定で起動しました";
inline constexpr std::string_view kSettingsCutShort =
    "設定ファイルの最終行は途中で切れていたため無視しました";
inline constexpr std::string_view kSettingsUnreadable =
    "設定ファイルを開けないため既定の設定で起動しました";

/// Applies the settings file's bytes, read with a limit of kMaxSettingsBytes (more bytes than
/// that mean a larger file), to `s` and gives what the user must be told, or an empty text
/// when the file was read whole. A file larger than the limit, or holding a NUL byte or bytes
/// that are not UTF-8, is refused and leaves `s` as it was. A last line without a line break
/// (this editor ends every line with one) that does not read as a whole setting was cut short:
/// it is left out, and the lines before it apply.
std::string ApplySettingsFile(std::string_view bytes, Settings& s);

/// The defaults with the file's content applied.
Settings ParseSettings(std::string_view content);

/// The whole file for `s`: UTF-8 without a byte-order mark, "\n" line ends, a comment line,
/// "[editor]" and one "key=value" line per setting in a fixed order; the find bar's three options
/// follow only when they are on.
std::string FormatSettings(const Settings& s);

}  // namespace tamsor::settings
