// The composition root of the shell (`App`): the main window, the settings, the tabs and one
// object per feature; and the per-tab record (`Tab`).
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
#include "shell/table_view.h"
#include "shell/vim_mode.h"
#include "shell/visual_view.h"
#include "shell/wheel.h"

namespace tamsor::shell {

/// One open document and its views, and the tab's keyboard-mode states.
struct Tab {
    std::unique_ptr<document::Document> d = std::make_unique<document::Document>();
    HWND edit = nullptr;    ///< source view (rich edit)
    HWND visual = nullptr;  ///< Markdown visual view (rich edit)
    HWND table = nullptr;   ///< table view (report list view)
    /// The visual view was edited since its text was last set.
    bool visualDirty = false;
    /// The visual view's text as last produced or merged: the base its edits are merged against.
    std::string visualText;
    /// The Emacs mode's state of this tab (point, mark, argument, kill and yank chains).
    emacs::State emacs;
    /// The Vim state of the document view.
    VimTab vim;
    /// What the editor knows of the file on disk (another program may change it).
    app::DiskState disk;
    /// The user reopened the file in an encoding of their choice (the footer's menu): the
    /// session remembers it, so that the next start reads the file the same way.
    bool encodingChosen = false;
    /// A tab the session restored and the user has not shown yet: its file, view and place,
    /// read when the tab is first shown (`SessionKeeper::bringIn`). Its views are empty till then.
    std::optional<app::SessionTab> waiting;
    /// Its file could not be read when it was first shown: the tab closes at once.
    bool unreadable = false;
    /// The text view's selection as (anchor, caret) as the session put it back: kept in the
    /// session while the view has that range (the control reports only the range).
    std::optional<std::pair<long, long>> selectionEnds;
    /// The recovery copy this tab was opened from, while it is still needed (until the tab's
    /// own copy is written, a save, or the user's choice not to save).
    std::string recoveredCopy;
    /// The file name of this tab's own recovery copy, given at its first copy.
    std::string recoveryCopy;
    /// Occurrence marks the last marking pass painted in the source view (0: none to clear).
    int matchCount = 0;
    /// What the source view shows of the colours and the colouring pass in progress.
    ColourState colour;
};

/// The editor: one instance (`theApp`) for the whole run. Features keep their own state in
/// their objects; what several of them share lives here.
struct App {
    HWND hwnd = nullptr;    ///< the main window
    HWND tabCtl = nullptr;  ///< hidden tab control, one item per tab (the chrome draws the strip)
    settings::Settings settings;
    std::string settingsPath;
    std::vector<std::unique_ptr<Tab>> tabs;
    int active = -1;  ///< index into `tabs`; outside it means no active tab
    UniqueFont editorFont;
    /// Set while the shell itself puts text into a view: changes do not mark the document.
    bool suppressChange = false;
    /// Set while a formatting pass runs outside the undo history: change and selection
    /// notifications are ignored.
    bool formatting = false;
    /// A save is in progress; a nested save is refused.
    bool saving = false;
    /// The child that had the keyboard focus when the main window was last deactivated.
    HWND focusBeforeDeactivation = nullptr;

    Menus menus;
    Chrome chrome;
    KeyRouter keys;
    EmacsMode emacsMode;
    Highlighter highlight;
    Gutter gutter;
    Wheel wheel;
    FindBar findBar;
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

    /// The active tab, or none when `active` lies outside `tabs`.
    Tab* activeTab();
};

extern App theApp;

/// The view of a tab that is shown: table, else visual, else source.
HWND activeView(const Tab& t);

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
