// Typed calls to the rich edit control: every message the shell sends to one lives here.
// Positions are the control's character positions (every line break is one position).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/handles.h"

struct ITextDocument;

namespace tamsor::shell {

/// EM_EXSETSEL {a, b}, then EM_SCROLLCARET.
void selectRange(HWND edit, long a, long b);
/// EM_EXGETSEL: (start, end).
std::pair<long, long> currentRange(HWND edit);
/// EM_SETSEL with the anchor and the caret (which may come first: a backward selection), then
/// EM_SCROLLCARET. (Wine's rich edit puts its caret at the end of any selection set so.)
void selectEnds(HWND edit, long anchor, long caret);
/// The text's length in UTF-16 units (line breaks as one unit, as positions count them).
long textLength(HWND edit);
/// Selects a..b and replaces it by nothing, undoably.
void deleteRange(HWND edit, long a, long b);
/// Replaces the selection by the text (UTF-8), undoably.
void insertText(HWND edit, std::string_view text);
/// Units a..b of the control's text in its own form (b clamped to the length, a to 0..length,
/// b to at least a).
std::wstring selectedString(HWND edit, long a, long b);
/// Client point of position p, or (-100000, -100000) when the control cannot tell.
POINT modalPoint(HWND edit, long p);

/// The control's text object model, or none.
ComPtr<ITextDocument> textDocument(HWND edit);
/// ITextDocument::Undo with tomSuspend or tomResume; true on S_OK.
bool textDocumentUndo(ITextDocument* doc, long value);
/// Whether controls of this one's class and style keep formatting done with the undo
/// collection suspended out of their undo history: found once per kind by trying it on a
/// hidden control of that kind, not from the return code of the suspension.
bool formattingStaysOutOfUndo(HWND edit);
/// Runs a formatting action outside the undo history, keeping selection and modified flag, with
/// `formatting` set while it runs (the owner's change handling ignores notifications then).
/// False, without running it, when the control cannot suspend its undo collection or its kind
/// was found to record formatting all the same.
bool withNonUndoFormatting(HWND edit, bool& formatting, const std::function<void()>& action);

/// A counter per control that moves on every change of its text: the owner calls
/// noteTextChange on EN_CHANGE, and the wrappers that change text call it themselves.
std::uint64_t textRevision(HWND edit);
void noteTextChange(HWND edit);
/// A counter per control that moves whenever its whole text is replaced (streamText), which
/// also drops the formatting the text had.
std::uint64_t textReplacement(HWND edit);

/// Under Wine, makes the forward word moves (Ctrl+Right, Ctrl+Shift+Right, Ctrl+Delete, the
/// double click) on positions instead of leaving them to the control, whose own move can leave
/// its caret past the end and crash (see richedit.cpp). Call once for every rich edit control.
void installWordMoves(HWND edit);

/// Replaces the whole text by streaming it in (EM_STREAMIN, SF_TEXT | SF_UNICODE), which Wine's
/// control does in linear time. The text must be in the control's form (no U+0000). Callers
/// suppress their change handling around it. `progress`, when given, hears after each piece the
/// control took how many of the text's bytes it has read so far, and of how many.
using StreamProgress = std::function<void(std::size_t done, std::size_t total)>;
void streamText(HWND edit, std::u16string_view units, const StreamProgress& progress = {});
/// Streams the whole text out (EM_STREAMOUT, SF_TEXT | SF_UNICODE) a piece at a time, each
/// piece handed to `take` as it comes, so that no copy of the whole text is made. A line break
/// may come as CR or as CR LF, and a CR LF pair may be split between two pieces.
void streamOutText(HWND edit, const std::function<void(std::u16string_view)>& take);
/// Lets the control hold documents of any size the editor opens.
void setTextLimit(HWND edit, long units);
void setEventMask(HWND edit, DWORD mask);
void setModify(HWND edit, bool modified);
bool getModify(HWND edit);
void undo(HWND edit);
void redo(HWND edit);
void cut(HWND edit);
void copy(HWND edit);
void paste(HWND edit);
void selectAll(HWND edit);

}  // namespace tamsor::shell
