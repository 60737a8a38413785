// Logical line numbers from the editor's own line starts, patched with each edit of a control.
#include "shell/line_numbers.h"

#include <richedit.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "shell/app_state.h"
#include "shell/richedit.h"
#include "shell/timing.h"

namespace tamsor::shell {
namespace {

// Longest span read back to patch the lines; an edit wider than this has them counted afresh.
constexpr long kMostPatchRead = 64 * 1024;

struct Selection {
    long a = 0, b = 0, length = 0;
};

struct Counted {
    /// The lines follow the text (else they are counted afresh when next asked for).
    bool current = false;
    std::uint64_t replacement = 0;
    view::LogicalLines lines;
    /// The selections seen since the last edit (the caret may be reported moved before the
    /// change or after it): the edit lies within them and the selection after it.
    Selection previous, last;
    /// The control could redo at the last edit: an undo, which may edit away from the selection.
    bool couldRedo = false;
};

std::unordered_map<HWND, Counted>& counted() {
    static std::unordered_map<HWND, Counted> map;
    return map;
}

Counted& entry(HWND control) {
    auto& map = counted();
    // Controls that are gone take their counts with them.
    if (map.find(control) == map.end()) {
        std::erase_if(map, [](const auto& e) { return !IsWindow(e.first); });
    }
    return map[control];
}

Selection selectionOf(HWND control) {
    const auto [a, b] = currentRange(control);
    return {a, b, textLength(control)};
}

void recount(HWND control, Counted& c) {
    const TimedScope timing("lines.recount");
    c.lines = view::LogicalLines();
    streamOutText(control, [&](std::u16string_view piece) { c.lines.append(piece); });
    if (c.lines.length() != textLength(control)) {
        // A control that streams out something else than its units: its text as it is.
        const std::wstring text = selectedString(control, 0, textLength(control));
        c.lines.assign(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
    }
    c.replacement = textReplacement(control);
    c.current = true;
    c.previous = c.last = selectionOf(control);
    c.couldRedo = SendMessageW(control, EM_CANREDO, 0, 0) != 0;
}

}  // namespace

bool wrapsLines(HWND control) {
    if (!control) return false;
    for (const auto& t : theApp.tabs) {
        if (t->visual == control) return true;
        if (t->edit == control) return theApp.settings.wrap;
    }
    return false;
}

const view::LogicalLines& logicalLines(HWND control) {
    Counted& c = entry(control);
    if (!c.current || c.replacement != textReplacement(control) ||
        c.lines.length() != textLength(control)) {
        recount(control, c);
    }
    return c.lines;
}

namespace {

// The edit since the last one lies within the selections seen since and the selection `now`
// after it: the line starts are patched with it.
void patch(HWND control, Counted& c, const Selection& now) {
    const bool canRedo = SendMessageW(control, EM_CANREDO, 0, 0) != 0;
    const bool undoing = canRedo || c.couldRedo;
    c.couldRedo = canRedo;
    // The edit lies after the first of the selections' starts and before the last of their
    // ends, counted from the end of the text at the time of each. The selection before the
    // last counts only for an edit that kept the length: the last may then be the caret the
    // edit left, reported before the edit; otherwise the last is the one the edit replaced
    // (and the one before it may be anywhere, a caret moved away since).
    long fromStart = std::min(now.a, c.last.a);
    long fromEnd = std::min(now.length - now.b, c.last.length - c.last.b);
    if (now.length == c.last.length) {
        fromStart = std::min(fromStart, c.previous.a);
        fromEnd = std::min(fromEnd, c.previous.length - c.previous.b);
    }
    const long oldEnd = c.lines.length() - fromEnd;
    const long newEnd = now.length - fromEnd;
    c.previous = c.last = now;
    if (undoing || fromStart < 0 || fromEnd < 0 || oldEnd < fromStart || newEnd < fromStart ||
        newEnd - fromStart > kMostPatchRead || c.replacement != textReplacement(control)) {
        c.current = false;
        return;
    }
    // Without wrap the control's rows are the lines, and its row count (kept, not walked) says
    // whether the span holds a break: typing without one reads nothing back. The count checks
    // the patch too: one that does not agree has the lines counted afresh.
    const bool rowsAreLines = !wrapsLines(control);
    const long rows =
        rowsAreLines ? static_cast<long>(SendMessageW(control, EM_GETLINECOUNT, 0, 0)) : 0;
    if (rowsAreLines && rows == c.lines.count() - c.lines.breaksIn(fromStart, oldEnd)) {
        c.lines.replace(fromStart, oldEnd - fromStart, newEnd - fromStart);
        return;
    }
    const std::wstring span = selectedString(control, fromStart, newEnd);
    if (static_cast<long>(span.size()) != newEnd - fromStart) {
        c.current = false;
        return;
    }
    c.lines.replace(
        fromStart, oldEnd - fromStart,
        std::u16string_view(reinterpret_cast<const char16_t*>(span.data()), span.size()));
    if (rowsAreLines && rows != c.lines.count()) c.current = false;
}

}  // namespace

void noteLinesSelection(HWND control) {
    Counted& c = entry(control);
    const Selection now = selectionOf(control);
    // The control may report the caret moved by an edit before it reports the edit: the edit
    // is placed now, so that the lines follow the text whoever asks first.
    if (c.current && now.length != c.lines.length()) {
        patch(control, c, now);
        return;
    }
    c.previous = c.last;
    c.last = now;
}

void noteLinesEdit(HWND control) {
    Counted& c = entry(control);
    if (c.current) patch(control, c, selectionOf(control));
}

LinePlace logicalLineOf(HWND control, long pos) {
    if (!control) return {};
    const auto& lines = logicalLines(control);
    const int line = lines.lineOf(pos);
    return {line, lines.startOf(line)};
}

int logicalLineCount(HWND control) {
    if (!control) return 1;
    return logicalLines(control).count();
}

}  // namespace tamsor::shell
