// The modal caret: a block caret and the input method switched off in Vim's normal mode, by a
// subclass of the text views. Stand-in: the views keep their own caret.
#pragma once

#include <windows.h>

namespace tamsor::shell {

class ModalCaret {
public:
    /// Subclasses a newly created text view.
    void install(HWND edit);
};

}  // namespace tamsor::shell
