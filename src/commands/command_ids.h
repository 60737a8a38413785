// Command ids of every menu item, find-bar button, pop-up choice and program-wide shortcut, and
// what each id asks for. Menus, shortcuts, and later the engines' effects and the key binding
// editor, all name a command by one of these ids; `appCommand` in the shell runs it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsor::commands {

using CommandId = std::uint16_t;

/// No command (a key that is not a shortcut, a dismissed menu).
inline constexpr CommandId kCmdNone = 0;

// File menu.
inline constexpr CommandId kCmdNew = 100;
inline constexpr CommandId kCmdOpen = 101;
inline constexpr CommandId kCmdSave = 102;
inline constexpr CommandId kCmdSaveAs = 103;
inline constexpr CommandId kCmdCloseTab = 104;
inline constexpr CommandId kCmdExit = 105;
// Edit menu.
inline constexpr CommandId kCmdUndo = 106;
inline constexpr CommandId kCmdRedo = 107;
inline constexpr CommandId kCmdCut = 108;
inline constexpr CommandId kCmdCopy = 109;
inline constexpr CommandId kCmdPaste = 110;
inline constexpr CommandId kCmdSelectAll = 111;
inline constexpr CommandId kCmdFind = 112;
inline constexpr CommandId kCmdReplace = 113;
inline constexpr CommandId kCmdFindNext = 114;
/// Find in files: the window that searches the files of a folder (Ctrl+Shift+F in the Windows
/// mode).
inline constexpr CommandId kCmdFindInFiles = 152;
// View menu.
inline constexpr CommandId kCmdToggleTable = 115;
inline constexpr CommandId kCmdFormat = 116;
inline constexpr CommandId kCmdToggleVisual = 117;
inline constexpr CommandId kCmdToggleWrap = 118;
inline constexpr CommandId kCmdToggleTheme = 119;
inline constexpr CommandId kCmdFontMenu = 122;
inline constexpr CommandId kCmdZoomIn = 124;
inline constexpr CommandId kCmdZoomOut = 125;
inline constexpr CommandId kCmdZoomReset = 126;
// Keys, AI and Help menus.
inline constexpr CommandId kCmdToggleKeys = 120;
inline constexpr CommandId kCmdKeyBindings = 127;
inline constexpr CommandId kCmdAIPanel = 121;
inline constexpr CommandId kCmdHelp = 123;
inline constexpr CommandId kCmdAbout = 128;
// Language pop-up: kCmdLanguageFirst + index of the language name (25 names).
inline constexpr CommandId kCmdLanguageFirst = 400;
inline constexpr CommandId kCmdLanguageLast = 424;
// Tab-strip and footer text size: base + points, 9..16.
inline constexpr CommandId kCmdTabFontSizeBase = 600;
inline constexpr CommandId kCmdFooterFontSizeBase = 620;
// Rendering quality.
inline constexpr CommandId kCmdQualityGrayscale = 675;
inline constexpr CommandId kCmdQualityClearType = 676;
inline constexpr CommandId kCmdQualityPixel = 677;
// Find-bar buttons (also their control ids).
inline constexpr CommandId kCmdFindNextButton = 707;
inline constexpr CommandId kCmdReplaceOne = 708;
inline constexpr CommandId kCmdReplaceAll = 709;
inline constexpr CommandId kCmdFindClose = 710;
// The find bar's option toggles (also their control ids): "Aa", "単語", ".*".
inline constexpr CommandId kCmdFindMatchCase = 711;
inline constexpr CommandId kCmdFindWholeWord = 712;
inline constexpr CommandId kCmdFindRegex = 713;
// Line height: base + percent, 100..200.
inline constexpr CommandId kCmdLineHeightBase = 650;
// Zoom pop-up: base + percent, 50..300.
inline constexpr CommandId kCmdZoomBase = 1000;
// Newline pop-up.
inline constexpr CommandId kCmdNewlineCRLF = 1400;
inline constexpr CommandId kCmdNewlineLF = 1401;
inline constexpr CommandId kCmdNewlineCR = 1402;
// The session: reopening the last closed tab, restoring the last tabs at start, and the recent
// files submenu (kCmdRecentFirst + index into the recent list, newest first).
inline constexpr CommandId kCmdReopenClosedTab = 150;
inline constexpr CommandId kCmdToggleRestoreSession = 151;
inline constexpr CommandId kCmdRecentFirst = 2100;
inline constexpr CommandId kCmdRecentLast = 2115;
// Encoding pop-up: first + index into document::kEncodings, reopened as it or saved in it.
inline constexpr CommandId kCmdReopenAsFirst = 1410;
inline constexpr CommandId kCmdReopenAsLast = 1416;
inline constexpr CommandId kCmdConvertToFirst = 1420;
inline constexpr CommandId kCmdConvertToLast = 1426;
// Font pop-up: kCmdFontFirst + index into kFontFaces.
inline constexpr CommandId kCmdFontFirst = 2000;
inline constexpr CommandId kCmdFontLast = 2005;
// Commands only a key reaches (no menu item), kept apart from the menus' numbers.
inline constexpr CommandId kCmdViewToggle = 3000;  ///< F6: the view toggle of the language
inline constexpr CommandId kCmdFindPrevious = 3001;
inline constexpr CommandId kCmdNextTab = 3002;
inline constexpr CommandId kCmdPreviousTab = 3003;
// Keys of windows with their own key handling: the table's cell editor, the format window, the
// AI panel.
inline constexpr CommandId kCmdCellNext = 3004;     ///< Tab: commit, open the next column's cell
inline constexpr CommandId kCmdCellCommit = 3005;   ///< Enter
inline constexpr CommandId kCmdCellCancel = 3006;   ///< Esc
inline constexpr CommandId kCmdFormatApply = 3007;  ///< Ctrl+Enter: merge the formatted text
inline constexpr CommandId kCmdFormatClose = 3008;  ///< Esc: close without merging
inline constexpr CommandId kCmdAIRun = 3009;        ///< Ctrl+Enter in the command or prompt field
// Asked for by the Emacs engine only; the shell's Emacs wiring runs them (appCommand does not).
/// An incremental search began: show the find bar as its minibuffer with an empty search field.
inline constexpr CommandId kCmdEmacsSearch = 3010;
/// Show the tab menu at the caret (emacs::BufferMenu) and switch to the chosen tab.
inline constexpr CommandId kCmdEmacsBufferMenu = 3011;
// Asked for by the Emacs commands added later (goto-line, query-replace).
/// A command reads its answer: show the find bar as the minibuffer with an empty field and the
/// minibuffer's prompt as its label.
inline constexpr CommandId kCmdEmacsMinibuffer = 3012;
/// Play the keyboard macro the engine asked for (emacs::PlayMacro), each key through routing.
inline constexpr CommandId kCmdEmacsKbdMacro = 3018;
// Go to line: open the find bar's "行番号" field (Ctrl+G in the Windows mode), and Enter in it.
inline constexpr CommandId kCmdGoToLine = 3013;
inline constexpr CommandId kCmdGoToLineJump = 3014;
// Asked for by the Vim command line: ":q!" closes the tab (the window on the last one) without
// saving; ":e path" opens the file and ":w path" saves the document as that file, the path kept
// in the tab's Vim state (VimState::exPath).
inline constexpr CommandId kCmdVimQuitDiscard = 3015;
inline constexpr CommandId kCmdVimEdit = 3016;
inline constexpr CommandId kCmdVimWriteTo = 3017;

/// The message that carries a command id (first parameter) to the main window: pop-up menus
/// post it with the chosen id (WM_APP + 9; the shell checks the value against WM_APP).
inline constexpr unsigned kCommandMessage = 0x8000 + 9;

/// What `appCommand` does for an id.
enum class Action {
    None,  ///< unknown id: nothing
    NewTab,
    Open,
    Save,
    SaveAs,
    CloseTab,
    Exit,  ///< post WM_CLOSE to the main window
    Undo,  ///< needs a tab; sent to the edit target (EditTargetIsVisual)
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ShowFind,
    ShowReplace,
    FindNext,  ///< 114 and the button 707
    FindPrevious,
    ReplaceOne,
    ReplaceAll,
    HideFind,
    ToggleTable,
    Format,
    ToggleVisual,
    ViewToggle,  ///< needs a tab: the command of ViewToggleCommand for its language
    NextTab,
    PreviousTab,
    ToggleWrap,
    ToggleTheme,
    ToggleKeys,
    ShowAIPanel,
    FontMenu,
    Help,
    KeyBindings,
    About,
    ZoomBy,          ///< value: the step in percent (+10 or -10)
    ZoomTo,          ///< value: the zoom in percent
    Language,        ///< needs a tab; value: index of the language name
    TabFontSize,     ///< value: points
    FooterFontSize,  ///< value: points
    FontQuality,     ///< value: 3, 4 or 5
    LineHeight,      ///< value: percent
    Newline,         ///< needs a tab; value: index into kNewlines
    ReopenAs,        ///< needs a tab; value: index of the encoding
    ConvertTo,       ///< needs a tab; value: index of the encoding
    FontFace,        ///< value: index into kFontFaces
    CellNext,
    CellCommit,
    CellCancel,
    FormatApply,
    FormatClose,
    AIRun,
    FindOption,    ///< value: 0 match case, 1 whole word, 2 regular expression (toggles it)
    GoToLine,      ///< opens the go-to-line field
    GoToLineJump,  ///< jumps to the field's line
    FindInFiles,   ///< opens the find-in-files window
    ReopenClosedTab,
    ToggleRestoreSession,
    RecentFile,  ///< value: index into the recent list
};

struct Decoded {
    Action action = Action::None;
    int value = 0;
    friend bool operator==(const Decoded&, const Decoded&) = default;
};

/// The action of a command id and its argument.
Decoded DecodeCommand(CommandId id);

/// What F6 does for a document of this language: the table toggle for "CSV" and "TSV", the
/// visual toggle for "Markdown", else the format command.
CommandId ViewToggleCommand(std::string_view language);

/// True for the actions that do nothing without an active tab. The undo, redo, clipboard and
/// select-all actions go to the visual view in visual mode, else to the source view (also in
/// table mode, where the source view is hidden).
bool NeedsTab(Action a);

}  // namespace tamsor::commands
