// The AI panel: a window that runs a command-line AI tool on the document. Stand-in: it does not
// open yet.
#pragma once

#include <windows.h>

namespace tamsor::shell {

class AIPanel {
public:
    void show();
    /// The editor font changed.
    void setEditorFont(HFONT font);
    /// Takes the colours of the current theme.
    void refreshTheme();
};

}  // namespace tamsor::shell
