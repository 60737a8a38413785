// The line-number gutter left of the source view: a window of its own class
// ("TamsorEditorGutter") whose procedure forwards to this object. It shows the numbers of the
// active tab's visible source lines (the caret's line in the accent colour) and hands a wheel
// turn over it to the source view.
#pragma once

#include <windows.h>

namespace tamsor::shell {

class Gutter {
public:
    /// Registers the window class; false (logged) when that fails.
    bool registerClass();
    /// Creates the gutter window as a hidden child of `parent`.
    void create(HWND parent);
    HWND window() const { return hwnd_; }
    /// Paints the gutter again (the text scrolled, the caret moved, the look changed).
    void repaint();

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    /// Paints the numbers (drawGutter).
    void draw(HWND w);

    HWND hwnd_ = nullptr;
};

}  // namespace tamsor::shell
