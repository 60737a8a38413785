// The composition root of the shell (`App`): the main window, the settings, the tabs and one
// object per feature.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/disk_change.h"
#include "document/document.h"
#include "emacs/engine.h"
#include "settings/settings.h"
#include "shell/ai_panel.h"
#include "shell/chrome.h"
#include "shell/disk_watch.h"
#include "shell/emacs_mode.h"
#include "shell/find_bar.h"
#include "shell/find_in_files.h"
#include "shell/format_window.h"
#include "shell/gutter.h"
#include "shell/handles.h"
#include "shell/highlight.h"
#include "shell/key_router.h"
#include "shell/keybinding_editor.h"
#include "shell/menus.h"
#include "shell/modal_caret.h"
#include "shell/recovery.h"
#include "shell/session.h"
#include "shell/tab.h"
#include "shell/table_view.h"
#include "shell/vim_mode.h"
#include "shell/visual_view.h"
#include "shell/wheel.h"
#include "shell/workspace.h"

namespace tamsor::shell {

/// The editor: one instance (`theApp`) for the whole run. What the features share is the
/// workspace; each feature keeps its own state in its object and hears the workspace's events
/// through the one list of listeners the constructor makes.
struct App : Workspace {
    App();

    Menus menus;
    Chrome chrome;
    KeyRouter keys;
    EmacsMode emacsMode;
    Highlighter highlight;
    Gutter gutter;
    Wheel wheel;
    FindBar findBar;
    FindInFiles findInFiles;
    TableView tableView;
    VisualView visualView;
    FormatWindow formatWindow;
    KeyBindingEditor keyBindingEditor;
    AIPanel aiPanel;
    ModalCaret modalCaret;
    VimMode vim;
    Recovery recovery;
    DiskWatch diskWatch;
    SessionKeeper session;
};

extern App theApp;

// Timers of the main window: colouring and occurrence marks run once after a pause, recovery
// copies are written periodically.
inline constexpr UINT_PTR kTimerColor = 1;
inline constexpr UINT_PTR kTimerRecovery = 2;
inline constexpr UINT_PTR kTimerOccurrences = 3;
inline constexpr UINT_PTR kTimerDiskCheck = 4;
// Their periods in milliseconds, by what starts them.
inline constexpr UINT kColorAfterSwitch = 250;  ///< opening, a new tab, a switch, a language
inline constexpr UINT kColorAfterEdit = 420;
inline constexpr UINT kColorAfterTheme = 150;
inline constexpr UINT kOccurrencesAfterCaret = 120;
inline constexpr UINT kOccurrencesAfterEdit = 440;
inline constexpr UINT kRecoveryPeriod = 15000;
/// After the editor is activated, its open files are compared with the disk.
inline constexpr UINT kDiskCheckAfterActivation = 50;

}  // namespace tamsor::shell
