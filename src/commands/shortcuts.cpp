// The program-wide shortcut table.
#include "commands/shortcuts.h"

#include "keybind/virtual_keys.h"

namespace tamsor::commands {

using keybind::kVkAdd;
using keybind::kVkF1;
using keybind::kVkF3;
using keybind::kVkF6;
using keybind::kVkOemMinus;
using keybind::kVkOemPlus;
using keybind::kVkSubtract;
using keybind::kVkTab;

// Tests run top to bottom and the first return wins, with no state kept between calls, so moving a
// test can change which command a key gets. A key refused for its mode or Shift state breaks out
// of the switch and ends as kCmdNone.
CommandId ProgramShortcut(int vk, bool ctrl, bool shift, bool alt, settings::KeyMode keyMode) {
    const bool notEmacs = keyMode != settings::KeyMode::Emacs;
    if (vk == kVkF1) return kCmdHelp;
    if (vk == kVkF6 && !ctrl && !alt) return kCmdViewToggle;
    if (vk == kVkF3) return shift ? kCmdFindPrevious : kCmdFindNext;
    // Other Ctrl+Alt keys fall through to the Ctrl switch, which does not look at Alt: Ctrl+Alt+O
    // still opens.
    if (ctrl && alt) {
        if (vk == 'K') return kCmdToggleKeys;
        if (vk == 'A') return kCmdAIPanel;
        if (vk == 'M') return kCmdToggleVisual;
    }
    if (ctrl) {
        switch (vk) {
            case kVkTab:
                return shift ? kCmdPreviousTab : kCmdNextTab;
            case 'N':
                if (notEmacs) return kCmdNew;
                break;
            case 'O':
                return kCmdOpen;
            case 'S':
                if (notEmacs) return shift ? kCmdSaveAs : kCmdSave;
                break;
            case 'W':
                if (notEmacs) return kCmdCloseTab;
                break;
            case 'T':
                if (shift && keyMode == settings::KeyMode::Windows) return kCmdReopenClosedTab;
                break;
            case 'F':
                // Must stay ahead of the plain find, since notEmacs also holds in Windows mode and
                // would take Ctrl+Shift+F. Outside Windows and Emacs modes, Shift makes no
                // difference here.
                if (shift && keyMode == settings::KeyMode::Windows) return kCmdFindInFiles;
                if (notEmacs) return kCmdFind;
                break;
            case 'H':
                if (notEmacs) return kCmdReplace;
                break;
            case 'G':
                if (keyMode == settings::KeyMode::Windows && !shift) return kCmdGoToLine;
                break;
            case 'Z':
                return kCmdUndo;
            case 'Y':
                if (notEmacs) return kCmdRedo;
                break;
            case '0':
                return kCmdZoomReset;
            // Shift is not tested, so the key zooms in with or without it.
            case kVkOemPlus:
            case kVkAdd:
                return kCmdZoomIn;
            case kVkOemMinus:
            case kVkSubtract:
                return kCmdZoomOut;
            default:
                break;
        }
    }
    // Ctrl+Z has already returned above, so Ctrl is up whenever this matches.
    if (alt && vk == 'Z') return kCmdToggleWrap;
    return kCmdNone;
}

}  // namespace tamsor::commands
