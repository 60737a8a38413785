// The program-wide keyboard shortcuts: which key, with which modifiers, in which keyboard mode,
// asks for what. The shell tries them last, after the views and the Vim and Emacs engines.
#pragma once

#include <string_view>

namespace tamsor::commands {

enum class Shortcut {
    None,            ///< not a program-wide shortcut: the key is passed on
    Help,            ///< F1
    ViewToggle,      ///< F6: table, Markdown visual view or format editor, by language
    FindNext,        ///< F3
    FindPrevious,    ///< Shift+F3
    ToggleKeys,      ///< Ctrl+Alt+K
    ShowAI,          ///< Ctrl+Alt+A
    ToggleMarkdown,  ///< Ctrl+Alt+M
    NextTab,         ///< Ctrl+Tab
    PreviousTab,     ///< Ctrl+Shift+Tab
    New,             ///< Ctrl+N
    Open,            ///< Ctrl+O
    Save,            ///< Ctrl+S
    SaveAs,          ///< Ctrl+Shift+S
    CloseTab,        ///< Ctrl+W
    Find,            ///< Ctrl+F
    Replace,         ///< Ctrl+H
    Undo,            ///< Ctrl+Z
    Redo,            ///< Ctrl+Y
    ZoomReset,       ///< Ctrl+0
    ZoomIn,          ///< Ctrl with the plus key or the keypad's add key
    ZoomOut,         ///< Ctrl with the minus key or the keypad's subtract key
    ToggleWrap,      ///< Alt+Z
};

/// The first row of the shortcut table that the key matches, in the table's order. `vk` is a
/// Win32 virtual-key code. Rows with Ctrl ignore Alt unless they name it (Ctrl+Alt+Z undoes);
/// rows marked "not in Emacs mode" are skipped in that mode, so the key goes on down the table.
Shortcut ProgramShortcut(int vk, bool ctrl, bool shift, bool alt, std::string_view keyMode);

}  // namespace tamsor::commands
