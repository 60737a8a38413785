// The menu tree, the four pop-up menus and the pure rules of the keyboard-mode, newline and
// language commands.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_ids.h"
#include "settings/settings.h"

namespace tamsor::commands {

/// One entry of a menu. Labels are UTF-8; a "\t" separates the shortcut that is only shown.
struct MenuItem {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    CommandId id = 0;                ///< Command only
    std::string label;               ///< Command and Submenu
    std::vector<MenuItem> children;  ///< Submenu only
};

/// The ファイル submenu the shell fills with the recent files each time the menu opens.
inline constexpr std::string_view kRecentMenuLabel = "最近使ったファイル";
/// Its only item while the list is empty (shown greyed).
inline constexpr std::string_view kRecentMenuEmpty = "（なし）";

/// One of the six menus of the menu strip.
struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

/// The six menus in strip order: ファイル, 編集, 表示, キー操作, AI, ヘルプ.
const std::vector<Menu>& MenuTree();

/// The nested View submenus whose choice carries a radio mark.
enum class RadioMenu { LineHeight, Quality, TabFontSize, FooterFontSize };

/// The arguments of CheckMenuRadioItem for one nested submenu: the id range and the id to mark.
/// The id to mark may lie outside the items (a line height of 105, say): then nothing is marked.
struct RadioMark {
    RadioMenu menu;
    CommandId first;
    CommandId last;
    CommandId checked;
};

/// The radio marks set each time the View menu opens, in the order of the nested submenus.
std::array<RadioMark, 4> ViewRadioMarks(int tabFontSize, int footerFontSize, int lineHeight,
                                        int fontQuality);

/// One item of a pop-up menu; `checked` for the current value.
struct PopupItem {
    CommandId id;
    std::string label;
    bool checked;
    friend bool operator==(const PopupItem&, const PopupItem&) = default;
};

/// The faces of the font pop-up, command kCmdFontFirst + index.
inline constexpr std::array<std::string_view, 6> kFontFaces = {
    "Cascadia Code", "Consolas", "Lucida Console", "Meiryo", "Yu Gothic UI", "MS Gothic"};
/// The zoom choices of the zoom pop-up, command kCmdZoomBase + value.
inline constexpr std::array<int, 11> kZoomChoices = {50,  75,  90,  100, 110, 125,
                                                     150, 175, 200, 250, 300};
/// The line heights of the View menu, command kCmdLineHeightBase + value.
inline constexpr std::array<int, 9> kLineHeightChoices = {100, 110, 120, 130, 140,
                                                          150, 160, 180, 200};
/// The line-break styles of the newline pop-up, command kCmdNewlineCRLF + index, and their labels.
inline constexpr std::array<std::string_view, 3> kNewlines = {"\r\n", "\n", "\r"};
inline constexpr std::array<std::string_view, 3> kNewlineLabels = {"CRLF", "LF", "CR"};

std::vector<PopupItem> FontPopup(std::string_view fontFace);
std::vector<PopupItem> ZoomPopup(int zoom);
/// Checked only when `newline` is exactly one of the three styles.
std::vector<PopupItem> NewlinePopup(std::string_view newline);
/// The encoding pop-up: "この文字コードで開き直す" and "文字コードを変えて保存", each listing
/// `names` (the encodings in menu order, document::kEncodings) with `current` checked; ids
/// kCmdReopenAsFirst + index and kCmdConvertToFirst + index.
struct PopupSubmenu {
    std::string label;
    std::vector<PopupItem> items;
    friend bool operator==(const PopupSubmenu&, const PopupSubmenu&) = default;
};
std::vector<PopupSubmenu> EncodingPopup(std::span<const std::string_view> names, int current);
/// The convert command with `index` on a document's encoding (an index into the encodings):
/// false when it is the encoding already; else sets it and marks the document unsaved.
bool ApplyConvertCommand(int& encoding, bool& dirty, int index, int count);
/// `names` are the language names in menu order (document::kLanguageNames); id 400 + index.
std::vector<PopupItem> LanguagePopup(std::span<const std::string_view> names,
                                     std::string_view language);

/// The keyboard mode after `toggleKeys`: Windows to Emacs, Emacs to Vim, Vim to Windows.
settings::KeyMode NextKeyMode(settings::KeyMode mode);

/// The newline command with index 0..2 ("\r\n", "\n", "\r") on a document's `Newline`,
/// `RewriteBreaks` and `Dirty`: the user asks for every line break in that style. When the
/// style differs, or is the same but the file's breaks are mixed (`breaksMixed`, not yet asked
/// for), sets it, asks for every break to be rewritten, marks the document dirty and returns
/// true (the caller then updates the tab item and the footer). The text is untouched; the
/// style applies when saving.
bool ApplyNewlineCommand(std::string& newline, bool& rewriteBreaks, bool& dirty, int index,
                         bool breaksMixed);

/// What the language command does to the active tab, step by step.
struct LanguagePlan {
    /// The tab is in table or visual mode: bring the text up to date, put it into the source
    /// view with change handling suppressed, re-apply the line height, clear Table and Visual.
    bool leaveMode = false;
    /// The new `Language`.
    std::string language;
    /// "CSV" or "TSV": bring the text up to date and parse it (tab-separated for "TSV"); Data
    /// is the rows (empty on a parse error, which is not shown), Table is true exactly when
    /// Data is not empty, and the table view is filled.
    bool parseDelimited = false;
    bool tabSeparated = false;
};

/// The plan for language index `index` of `names`; nothing for an index outside the names.
/// After the plan: activate the view, update the footer and start timer 1 with 250 ms.
/// `table` and `visual` are the document's `Table` and `Visual`.
std::optional<LanguagePlan> PlanLanguageCommand(bool table, bool visual, int index,
                                                std::span<const std::string_view> names);

}  // namespace tamsor::commands
