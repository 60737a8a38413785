// Line numbers as the user counts them: logical lines (what ends in a line break), also in a
// view that wraps long lines into several screen rows, where the control's own line messages
// count rows.
#pragma once

#include <windows.h>

#include "view/lines.h"

namespace tamsor::shell {

/// True when the control breaks long lines into rows: a source view with wrap on, a visual
/// view always.
bool wrapsLines(HWND control);

/// The logical lines of a wrapping control's text, recounted only after its text changed.
const view::LogicalLines& logicalLines(HWND control);

/// Logical line (from 0) of position `pos` and that line's first position.
struct LinePlace {
    int line = 0;
    long start = 0;
};
LinePlace logicalLineOf(HWND control, long pos);

/// Number of logical lines of the control's text.
int logicalLineCount(HWND control);

}  // namespace tamsor::shell
