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

/// A tab's colouring: what its source view shows and the runs a pass still has to paint.
struct ColourState {
    highlight::ShownColours shown;
    /// Where the edits since the shown colours last followed the text were made: the selections
    /// right before each (the last two seen, since the caret may be reported moved first) and
    /// after it.
    highlight::EditBounds bounds;
    struct Selection {
        std::int32_t a = 0, b = 0, length = 0;
    };
    Selection last, previous;
    /// The runs of the pass in progress, in painting order, and the next one to paint.
    std::vector<highlight::ColourRun> plan;
    std::size_t next = 0;
    /// What the plan was made for: the text's revision and the foreground of the theme.
    std::uint64_t revision = 0;
    highlight::Colour foreground = highlight::kUnknownColour;
    /// The count of whole-text replacements the shown colours belong to.
    std::uint64_t replacement = 0;
    /// The background last given to the whole text (kUnknownColour: none, the control's own).
    highlight::Colour background = highlight::kUnknownColour;
    /// The occurrence marks painted last, where they are in the text the colours follow.
    std::vector<highlight::Span> marks;
    bool pending() const { return next < plan.size(); }
    /// The whole text was given one text colour: no run of the pass in progress is left.
    void filled(highlight::Colour colour) {
        shown.fill(colour);
        plan.clear();
        next = 0;
    }
};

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
