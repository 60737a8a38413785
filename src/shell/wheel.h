// Wheel scrolling of the views by whole rows, and zoom by Ctrl+wheel. Stand-in: the controls
// scroll themselves and Ctrl+wheel does nothing.
#pragma once

#include <windows.h>

namespace tamsor::shell {

/// What a view's wheel handling scrolls.
enum class WheelKind {
    Text = 1,        ///< a rich edit view
    Table = 2,       ///< a report list view
    CellEditor = 3,  ///< the table's cell editor (scrolls its list view, `parent`)
};

class Wheel {
public:
    /// Takes over the wheel of a newly created view.
    void install(HWND w, WheelKind kind, HWND parent = nullptr);
    /// A WM_MOUSEWHEEL with Ctrl held, taken from the message loop: zoom steps.
    void zoomWheel(const MSG& msg);
};

}  // namespace tamsor::shell
