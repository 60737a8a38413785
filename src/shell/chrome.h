// The main window's own drawing: menu strip, tab strip, view strip and footer, and the mouse on
// them. For now a stand-in paints a plain strip of tab titles and a footer; the painting from
// the chrome core library replaces it behind these same entry points.
#pragma once

#include <windows.h>

#include "shell/handles.h"

namespace tamsor::shell {

class Chrome {
public:
    /// Creates the fonts once the main window and its children exist.
    void init();
    /// Frees the fonts and the menus (WM_DESTROY).
    void release();

    /// Paints the whole chrome into the main window's paint DC (WM_PAINT).
    void paint(HDC dc);
    /// Bottom of the menu and tab strips in client pixels: where the find bar or the view
    /// starts.
    int tabBottom() const;
    /// Height of the footer strip at the client bottom.
    int footerHeight() const;
    /// Asks for the chrome to be painted again.
    void invalidate();
    /// Scrolls the tab strip so that the active tab's item is visible.
    void ensureActiveVisible();

    /// The mouse moved to client point (x, y) (WM_MOUSEMOVE).
    void hover(int x, int y);
    /// Left button down at client point (x, y); true when the chrome took the click.
    bool click(int x, int y);
    /// Draws an owner-drawn find-bar button (WM_DRAWITEM); true when it did.
    bool drawItem(const DRAWITEMSTRUCT& item);
    /// The brush for a find-bar child (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC), or none.
    HBRUSH ctlColor(HWND child);
    /// A menu the chrome opened is idle (WM_ENTERIDLE with MSGF_MENU).
    void menuIdle();

    /// The menu font once the chrome is initialised, else none.
    HFONT menuFont() const;
    /// Rebuilds the menu font (after a change of rendering quality).
    void rebuildUIFont();
    /// Rebuilds the tab and footer fonts from their sizes and repaints.
    void rebuildFonts();
    /// Takes the colours of the current theme.
    void refreshTheme();

private:
    UniqueFont tabFont_;
    UniqueFont footerFont_;
};

}  // namespace tamsor::shell
