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

Shortcut ProgramShortcut(int vk, bool ctrl, bool shift, bool alt, std::string_view keyMode) {
    const bool notEmacs = keyMode != "Emacs";
    if (vk == kVkF1) return Shortcut::Help;
    if (vk == kVkF6 && !ctrl && !alt) return Shortcut::ViewToggle;
    if (vk == kVkF3) return shift ? Shortcut::FindPrevious : Shortcut::FindNext;
    if (ctrl && alt) {
        if (vk == 'K') return Shortcut::ToggleKeys;
        if (vk == 'A') return Shortcut::ShowAI;
        if (vk == 'M') return Shortcut::ToggleMarkdown;
    }
    if (ctrl) {
        switch (vk) {
            case kVkTab:
                return shift ? Shortcut::PreviousTab : Shortcut::NextTab;
            case 'N':
                if (notEmacs) return Shortcut::New;
                break;
            case 'O':
                return Shortcut::Open;
            case 'S':
                if (notEmacs) return shift ? Shortcut::SaveAs : Shortcut::Save;
                break;
            case 'W':
                if (notEmacs) return Shortcut::CloseTab;
                break;
            case 'F':
                if (notEmacs) return Shortcut::Find;
                break;
            case 'H':
                if (notEmacs) return Shortcut::Replace;
                break;
            case 'Z':
                return Shortcut::Undo;
            case 'Y':
                if (notEmacs) return Shortcut::Redo;
                break;
            case '0':
                return Shortcut::ZoomReset;
            case kVkOemPlus:
            case kVkAdd:
                return Shortcut::ZoomIn;
            case kVkOemMinus:
            case kVkSubtract:
                return Shortcut::ZoomOut;
            default:
                break;
        }
    }
    if (alt && vk == 'Z') return Shortcut::ToggleWrap;
    return Shortcut::None;
}

}  // namespace tamsor::commands
