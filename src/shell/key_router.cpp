// Key routing. The program-wide shortcuts are the core's table; the engines come with their own
// steps ahead of it.
#include "shell/key_router.h"

#include "commands/shortcuts.h"
#include "shell/app_state.h"
#include "shell/commands.h"

namespace tamsor::shell {

void KeyRouter::loadBindings() {}

bool KeyRouter::handleKey(HWND, WPARAM vk) {
    // Until the Emacs engine takes Ctrl+X Ctrl+S and the like, Emacs mode keeps the Windows
    // rows, so that files can still be opened, saved and closed from the keyboard.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const settings::KeyMode mode = theApp.settings.keyMode == settings::KeyMode::Emacs
                                       ? settings::KeyMode::Windows
                                       : theApp.settings.keyMode;
    const commands::CommandId id =
        commands::ProgramShortcut(static_cast<int>(vk), ctrl, shift, alt, mode);
    if (id == commands::kCmdNone) return false;
    appCommand(id);
    return true;
}

void KeyRouter::refreshModeLabel() {}
void KeyRouter::resetPendingSequence() {}
void KeyRouter::resetKeyboardStates(Tab&) {}
void KeyRouter::emacsSearchFindChanged() {}

}  // namespace tamsor::shell
