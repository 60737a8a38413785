// The routing decision: which part of the program owns a key press, as a pure function of where
// the focus is, the key, the modifiers and the keyboard mode. The shell's handleKey gathers the
// inputs and carries the answer out; it decides nothing itself.
#pragma once

#include <string>
#include <string_view>

#include "commands/command_ids.h"
#include "keybind/virtual_keys.h"
#include "settings/settings.h"

namespace tamsor::routing {

/// What the window that receives the key is, for routing.
enum class Role {
    DocumentView,    ///< the active tab's document view (visual view in visual mode, else source)
    OtherView,       ///< another control of the main window: the table view, a hidden view...
    CellEditor,      ///< the table's cell editor of the active tab
    FindField,       ///< the find bar's search field, the bar shown
    ReplaceField,    ///< the find bar's replace field, the bar shown
    GotoField,       ///< the find bar's go-to-line field, the field shown
    FormatEditor,    ///< the format window's edit control, the window open (a top-level window)
    AIInputField,    ///< the AI panel's command or prompt field, the panel open
    AIOtherControl,  ///< any other of the AI panel's children
    OtherWindow,     ///< a window whose top-level ancestor is not the main window
};

// The virtual keys routing looks at.
using keybind::kVkControl;
using keybind::kVkEnter;
using keybind::kVkEscape;
using keybind::kVkF3;
using keybind::kVkMenu;
using keybind::kVkShift;
using keybind::kVkTab;

/// Everything the decision depends on.
struct KeyInput {
    Role role = Role::OtherView;
    int vk = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool rightAlt = false;  ///< the right Alt key is down (with Ctrl and Alt: AltGr)
    settings::KeyMode mode = settings::KeyMode::Emacs;
    bool hasTab = false;       ///< there is an active tab
    bool table = false;        ///< the active tab's document is in table mode
    std::string_view vimMode;  ///< the active tab's Vim mode ("" counts as "normal")
};

/// What to do with the key.
enum class Outcome {
    PassOn,       ///< not ours: translate and dispatch it as usual
    Command,      ///< run the application command `command`, then drop the key (no character)
    OfferSearch,  ///< offer it to the Emacs incremental search; if that declines, `command` or
                  ///< pass on when there is none
    OfferEngine,  ///< offer it to the keyboard engine of `scope` (pre-checks, the sequence
                  ///< resolver, the engine); if all decline, `command` or pass on when none
};

struct Decision {
    Outcome outcome = Outcome::PassOn;
    /// The command to run (Command), or the fallback when the offer is declined.
    commands::CommandId command = commands::kCmdNone;
    /// The binding scope of OfferEngine: "emacs", "normal", "insert" or "visual".
    std::string scope;
    friend bool operator==(const Decision&, const Decision&) = default;
};

/// The routing order: AI panel, format window, no tab, cell editor, find bar, other top-level
/// windows, the keyboard engine of the document view, the program-wide shortcuts.
Decision Decide(const KeyInput& in);

/// What a program-wide shortcut key does once no earlier step took it: a command or nothing.
Decision ShortcutDecision(const KeyInput& in);

}  // namespace tamsor::routing
