// Key routing: every key press of the program passes through `handleKey` before it becomes a
// character. The order, as it will be: AI panel, format window, cell editor, find bar, the Vim or
// Emacs engine of the focused document view, then the program-wide shortcuts. For now only the
// last step exists.
#pragma once

#include <windows.h>

namespace tamsor::shell {

struct Tab;

class KeyRouter {
public:
    /// Reads the key-binding file (start-up).
    void loadBindings();
    /// The key press `vk` aimed at `target`; true when it is consumed (the message loop then
    /// neither translates nor dispatches it).
    bool handleKey(HWND target, WPARAM vk);
    /// Repaints what shows the keyboard mode (the footer, the modal caret).
    void refreshModeLabel();
    /// Forgets a half-typed key sequence.
    void resetPendingSequence();
    /// Clears a tab's Vim and Emacs states (when it is left, its view changes or the mode does).
    void resetKeyboardStates(Tab& t);
    /// The find box's text changed: the Emacs incremental search follows it.
    void emacsSearchFindChanged();
};

}  // namespace tamsor::shell
