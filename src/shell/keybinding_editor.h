// The key binding editor window. Stand-in: it does not open yet, and its message filter takes
// nothing.
#pragma once

#include <windows.h>

namespace tamsor::shell {

class KeyBindingEditor {
public:
    void show();
    /// Offered every message of the loop first; true when the editor consumed it (a key press
    /// being recorded as a binding).
    bool filter(MSG& msg);
    /// Takes the colours and fonts of the current theme.
    void refreshTheme();
};

}  // namespace tamsor::shell
