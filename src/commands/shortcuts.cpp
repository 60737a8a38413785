// The program-wide shortcut table.
#include "commands/shortcuts.h"

namespace tamsor::commands {

namespace {

// Virtual-key codes (the core does not include the Win32 headers).
constexpr int kVkTab = 0x09;
constexpr int kVkF1 = 0x70;
constexpr int kVkF3 = 0x72;
constexpr int kVkF6 = 0x75;
constexpr int kVkAdd = 0x6B;
constexpr int kVkSubtract = 0x6D;
constexpr int kVkOemPlus = 0xBB;
constexpr int kVkOemMinus = 0xBD;

}  // namespace

CommandId ProgramShortcut(int vk, bool ctrl, bool shift, bool alt, settings::KeyMode keyMode) {
    const bool notEmacs = keyMode != settings::KeyMode::Emacs;
    if (vk == kVkF1) return kCmdHelp;
    if (vk == kVkF6 && !ctrl && !alt) return kCmdViewToggle;
    if (vk == kVkF3) return shift ? kCmdFindPrevious : kCmdFindNext;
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
    if (alt && vk == 'Z') return kCmdToggleWrap;
    return kCmdNone;
}

}  // namespace tamsor::commands
