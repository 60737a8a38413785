// Line numbers as the user counts them: logical lines (what ends in a line break), also in a
// view that wraps long lines into several screen rows, where the control's own line messages
// count rows. The line starts are the editor's own, kept per control and patched with each
// edit, so that a key typed at the end of a large text asks the control nothing line by line
// (under Wine each of its line messages walks the text's paragraphs from the start).
#pragma once

#include <windows.h>

#include "view/lines.h"

namespace tamsor::shell {

/// True when the control breaks long lines into rows: a source view with wrap on, a visual
/// view always.
bool wrapsLines(HWND control);

/// The logical lines of the control's text: its own line starts, counted afresh (the text
/// streamed out a piece at a time) only when they may not follow the text any more: a text put
/// in anew, a length that differs, an edit that could not be placed.
const view::LogicalLines& logicalLines(HWND control);

/// EN_SELCHANGE of a text view: the selection an edit replaces; or, when the text's length
/// changed since the lines were patched (the control reports the caret moved by an edit before
/// the edit), the edit, as noteLinesEdit.
void noteLinesSelection(HWND control);
/// EN_CHANGE of a text view: the edit is placed between the selections before and after it
/// (edits replace the selection) and the line starts are patched with it; the text in that
/// span is read only when a break may have been typed into it. An undo or redo, which edits
/// where the selection may not be, has the lines counted afresh.
void noteLinesEdit(HWND control);

/// Logical line (from 0) of position `pos` and that line's first position.
struct LinePlace {
    int line = 0;
    long start = 0;
};
LinePlace logicalLineOf(HWND control, long pos);

/// Number of logical lines of the control's text.
int logicalLineCount(HWND control);

}  // namespace tamsor::shell
