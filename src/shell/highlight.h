// Syntax colouring of the active tab's source view and the marks on the other occurrences of
// a short selection. Both are formatting passes outside the undo history (withNonUndoFormatting
// in richedit.h), run from the main window's one-shot timers 1 and 3.
#pragma once

#include <windows.h>

#include <string_view>

#include "highlight/highlight.h"

namespace tamsor::shell {

struct Tab;

/// The source view's (foreground, background, occurrence background) for the current theme.
highlight::Palette editorPalette();
/// Every character of the control in the text colour (SCF_ALL).
void resetForeground(HWND edit, COLORREF colour);
/// Every character, and what is typed next, on the background colour (SCF_ALL, SCF_DEFAULT).
void resetHighlights(HWND edit, COLORREF colour);
/// Paints the other occurrences of units[selStart, selEnd) (rich-text form) on the colour and
/// keeps their number in the tab's `matchCount`.
void applySelectedMatches(Tab& tab, HWND edit, std::u16string_view units, COLORREF colour,
                          long selStart, long selEnd);

class Highlighter {
public:
    /// Full recolouring of the active tab: token colours, then occurrence marks (timer 1).
    void highlightCurrent();
    /// Occurrence marks alone (timer 3).
    void highlightOccurrences();
};

}  // namespace tamsor::shell
