// The line-number gutter left of the source view: a window of its own class
// ("TamsorEditorGutter") whose procedure forwards to this object. It shows the numbers of the
// active tab's visible source lines (the caret's line in the accent colour) and hands a wheel
// turn over it to the source view.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "shell/handles.h"
#include "shell/workspace.h"

namespace tamsor::shell {

class Gutter : public WorkspaceListener {
public:
    /// What the failure guard calls this window in the error log.
    static constexpr char kGuardName[] = "gutter";
    // What it hears of the workspace.
    void themeChanged() override;
    void fontsChanged() override;

    /// Registers the window class; false (logged) when that fails.
    bool registerClass();
    /// Creates the gutter window as a hidden child of `parent`.
    void create(HWND parent);
    HWND window() const { return hwnd_; }
    /// Paints the gutter again (the text scrolled, the caret moved, the look changed); lays the
    /// window out again first when the document's line count gained or lost a digit.
    void repaint();
    /// Pixel width of the widest line number of the active source view's document in the
    /// number font at the current zoom (0 without one); the layout makes the gutter that wide.
    int numberWidth();

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    /// Paints the numbers (drawGutter).
    void draw(HWND w);
    /// The number font: the editor face at the zoomed size.
    UniqueFont numberFont() const;

    /// What the caret's place in its row was found for: the view, the row pitch, the zoom and
    /// the font (size and face).
    using CaretPlace = std::tuple<HWND, int, int, int, std::string>;
    /// The caret's y less its row's top, when known.
    std::optional<std::pair<CaretPlace, int>> caretPlace_;

    HWND hwnd_ = nullptr;
    std::wstring shown_;  ///< the numbers of the last paint, as the window's text
    int digits_ = 0;      ///< digits of the line count the gutter was last laid out for
};

}  // namespace tamsor::shell
