// Wheel scrolling of the views by whole rows, and zoom by Ctrl+wheel. Each view is subclassed
// when it is created (`install`); its viewport keeps the partial deltas between messages. The
// arithmetic (carry, rows per notch, scroll position) is the core's (view/wheel.h).
#pragma once

#include <windows.h>

#include <unordered_map>

#include "shell/workspace.h"
#include "view/wheel.h"

namespace tamsor::shell {

/// What a view's wheel handling scrolls.
enum class WheelKind {
    Text = 1,        ///< a rich edit view
    Table = 2,       ///< a report list view
    CellEditor = 3,  ///< the table's cell editor (scrolls its list view, `parent`)
};

class Wheel : public WorkspaceListener {
public:
    // What it hears of the workspace.
    void tabCreated(Tab& t) override;

    /// Takes over the wheel of a newly created view (installWheel).
    void install(HWND w, WheelKind kind, HWND parent = nullptr);
    /// A WM_MOUSEWHEEL with Ctrl held, taken from the message loop: zoom steps (wheelZoom).
    void zoomWheel(const MSG& msg);
    /// Scrolls a report list view by rows (scrollTableRows).
    void scrollTableRows(HWND list, int rows);
    /// True when the screen point of a WM_MOUSEWHEEL's lParam lies inside the window
    /// (wheelOver).
    static bool over(HWND w, LPARAM lp);

private:
    struct Viewport {
        WheelKind kind = WheelKind::Text;
        HWND parent = nullptr;
        view::WheelCarry carry;
        view::WheelInset inset;
    };
    static LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                       DWORD_PTR data);
    void zoom(WPARAM wp);
    void scroll(HWND w, Viewport& v, int delta, int lines);
    void scrollRichRows(HWND w, Viewport& v, int rows);

    std::unordered_map<HWND, Viewport> viewports_;
    view::WheelCarry zoomCarry_;
};

}  // namespace tamsor::shell
