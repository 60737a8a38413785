// Syntax colouring of the active tab's source view and the marks on the other occurrences of
// a short selection. Both are formatting passes outside the undo history (withNonUndoFormatting
// in richedit.h), run from the main window's one-shot timers 1 and 3.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "highlight/highlight.h"
#include "highlight/shown.h"
#include "shell/tab.h"

namespace tamsor::shell {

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
    /// Recolouring of the active tab (timer 1): the runs whose colour differs from what the
    /// source view shows, the part on screen first, painted in slices of a few tens of
    /// milliseconds; between slices the timer is armed again, so input is served. An edit
    /// re-arms the timer with its own delay and the next slice plans anew.
    void highlightCurrent();
    /// Occurrence marks alone (timer 3).
    void highlightOccurrences();
    /// A selection change in the tab's source view (EN_SELCHANGE).
    static void noteSelection(Tab& tab);
    /// A change of the source view's text (EN_CHANGE): edits replace the selection, so the
    /// selections before and after it bound where the text may have changed.
    static void noteEdit(Tab& tab);
};

}  // namespace tamsor::shell
