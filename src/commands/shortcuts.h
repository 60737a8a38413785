// The program-wide keyboard shortcuts: which key, with which modifiers, in which keyboard mode,
// runs which command. The shell tries them last, after the views and the Vim and Emacs engines.
#pragma once

#include "commands/command_ids.h"
#include "settings/settings.h"

namespace tamsor::commands {

/// The command of the first row of the shortcut table that the key matches, in the table's
/// order; kCmdNone when no row does (the key is passed on). `vk` is a Win32 virtual-key code.
/// Rows with Ctrl ignore Alt unless they name it (Ctrl+Alt+Z undoes); rows marked "not in Emacs
/// mode" are skipped in that mode, so the key goes on down the table.
///
/// | key | command |
/// |---|---|
/// | F1 | kCmdHelp |
/// | F6 without Ctrl and Alt | kCmdViewToggle |
/// | F3, Shift+F3 | kCmdFindNext, kCmdFindPrevious |
/// | Ctrl+Alt+K, Ctrl+Alt+A, Ctrl+Alt+M | kCmdToggleKeys, kCmdAIPanel, kCmdToggleVisual |
/// | Ctrl+Tab, Ctrl+Shift+Tab | kCmdNextTab, kCmdPreviousTab |
/// | Ctrl+N, Ctrl+S, Ctrl+Shift+S, Ctrl+W (not in Emacs mode) | kCmdNew, kCmdSave, kCmdSaveAs,
/// kCmdCloseTab | | Ctrl+Shift+T (Windows mode only) | kCmdReopenClosedTab | | Ctrl+O | kCmdOpen |
/// | Ctrl+F, Ctrl+H, Ctrl+Y (not in Emacs mode) | kCmdFind, kCmdReplace, kCmdRedo | | Ctrl+Z,
/// Ctrl+0 | kCmdUndo, kCmdZoomReset | | Ctrl with plus or keypad add, minus or keypad subtract |
/// kCmdZoomIn, kCmdZoomOut | | Alt+Z | kCmdToggleWrap |
/// | Ctrl+G (Windows mode only) | kCmdGoToLine |
/// | Ctrl+Shift+F (Windows mode only) | kCmdFindInFiles |
CommandId ProgramShortcut(int vk, bool ctrl, bool shift, bool alt, settings::KeyMode keyMode);

}  // namespace tamsor::commands
