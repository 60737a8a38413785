// The text port over a rich edit control.
#include "shell/richedit_port.h"

#include <richedit.h>
#include <richole.h>
#include <tom.h>

#include <algorithm>
#include <string>

#include "shell/richedit.h"

namespace tamsor::shell {
namespace {

LRESULT send(HWND edit, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return SendMessageW(edit, msg, w, l);
}

// Copies unit by unit without conversion: wchar_t is 16 bits wide on Windows, so surrogate pairs
// pass through unchanged.
std::u16string units(const std::wstring& w) {
    return std::u16string(w.begin(), w.end());
}

}  // namespace

port::Pos16 RichEditPort::Length() const {
    return static_cast<port::Pos16>(textLength(edit_));
}

std::u16string RichEditPort::Text() const {
    return units(selectedString(edit_, 0, Length()));
}

std::u16string RichEditPort::Range(port::Pos16 start, port::Pos16 end) const {
    return units(selectedString(edit_, start, end));
}

// The control reports its range as lower and upper position, which loses the direction. While
// those ends still match last_, last_ is returned with its anchor and caret; once they differ, the
// selection is taken as a forward one.
port::Selection RichEditPort::GetSelection() const {
    const auto [a, b] = currentRange(edit_);
    if (last_.start() == a && last_.end() == b) return last_;
    return {static_cast<port::Pos16>(a), static_cast<port::Pos16>(b)};
}

void RichEditPort::Select(port::Pos16 anchor, port::Pos16 caret) {
    const port::Pos16 len = Length();
    anchor = std::clamp<port::Pos16>(anchor, 0, len);
    caret = std::clamp<port::Pos16>(caret, 0, len);
    selectRange(edit_, anchor, caret);
    // Text typed after the engine moved the caret is a new undo step, not part of the typing
    // before the move (some controls keep collecting typing across a programmatic move).
    send(edit_, EM_STOPGROUPTYPING);
    // Holds the clamped positions, as the unclamped ones could never match what the control
    // reports to GetSelection.
    last_ = {anchor, caret};
}

void RichEditPort::ScrollIntoView(port::Pos16 pos) {
    const int line = LineOf(pos);
    const int first = FirstVisibleLine();
    const int visible = VisibleLines();
    int by = 0;
    if (line < first) {
        by = line - first;
    } else if (line >= first + visible) {
        by = line - first - visible + 1;
    }
    if (by != 0) send(edit_, EM_LINESCROLL, 0, by);
}

void RichEditPort::ScrollToLine(int line) {
    // EM_LINESCROLL may move by the control's default line height, less than a line that the
    // line spacing makes taller: one scroll, then single lines until the line is at the top or
    // the view cannot move on.
    int first = FirstVisibleLine();
    if (line == first) return;
    send(edit_, EM_LINESCROLL, 0, line - first);
    // The cap ends the loop even if the line never settles at the top.
    for (int step = 0; step < 64; ++step) {
        first = FirstVisibleLine();
        if (first == line) return;
        POINT before{}, after{};
        send(edit_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&before));
        send(edit_, EM_LINESCROLL, 0, first < line ? 1 : -1);
        send(edit_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&after));
        // An unchanged scroll position means the view is at its limit.
        if (after.y == before.y) return;
    }
}

void RichEditPort::Replace(port::Pos16 start, port::Pos16 end, std::u16string_view text) {
    const port::Pos16 len = Length();
    start = std::clamp<port::Pos16>(start, 0, len);
    // Clamping from start turns a reversed range into an insertion: 8..3 in a text of 10 becomes
    // 8..8.
    end = std::clamp<port::Pos16>(end, start, len);
    CHARRANGE r{start, end};
    send(edit_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    // EM_REPLACESEL reads up to a terminating null, which a string_view need not have.
    const std::wstring w(text.begin(), text.end());
    send(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
    send(edit_, EM_SCROLLCARET);
    noteTextChange(edit_);
    // Counts the units passed in; if the control's caret ends up elsewhere, GetSelection finds no
    // match and uses the control's range.
    const auto caret = start + static_cast<port::Pos16>(text.size());
    last_ = {caret, caret};
}

// With nothing to undo, the revision stays as it was.
bool RichEditPort::Undo() {
    if (!send(edit_, EM_CANUNDO)) return false;
    const bool done = send(edit_, EM_UNDO) != 0;
    noteTextChange(edit_);
    return done;
}

bool RichEditPort::Redo() {
    if (!send(edit_, EM_CANREDO)) return false;
    const bool done = send(edit_, EM_REDO) != 0;
    noteTextChange(edit_);
    return done;
}

// Only the outermost call opens an edit collection. If the control has no text object model or
// does not answer S_OK, collecting_ stays false and EndGroup closes nothing.
void RichEditPort::BeginGroup() {
    if (groupDepth_++ > 0) return;
    if (const ComPtr<ITextDocument> doc = textDocument(edit_)) {
        collecting_ = doc->BeginEditCollection() == S_OK;
    }
}

void RichEditPort::EndGroup() {
    // An EndGroup without a BeginGroup is ignored, so the depth cannot drop below zero.
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    if (!collecting_) return;
    collecting_ = false;
    if (const ComPtr<ITextDocument> doc = textDocument(edit_)) doc->EndEditCollection();
}

bool RichEditPort::Modified() const {
    return getModify(edit_);
}

void RichEditPort::SetModified(bool modified) {
    setModify(edit_, modified);
}

std::uint64_t RichEditPort::Revision() const {
    return textRevision(edit_);
}

int RichEditPort::VisibleLines() const {
    RECT rc{};
    send(edit_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    // The rectangle's bottom edge is exclusive, hence one pixel up, but not above its top.
    POINTL bottom{rc.left + 1, std::max(rc.top, rc.bottom - 1)};
    const auto pos =
        static_cast<port::Pos16>(send(edit_, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottom)));
    return std::max(1, LineOf(pos) - FirstVisibleLine() + 1);
}

int RichEditPort::FirstVisibleLine() const {
    return static_cast<int>(send(edit_, EM_GETFIRSTVISIBLELINE));
}

int RichEditPort::LineOf(port::Pos16 pos) const {
    return static_cast<int>(send(edit_, EM_EXLINEFROMCHAR, 0, pos));
}

port::Pos16 RichEditPort::LineStart(int line) const {
    const int last = static_cast<int>(send(edit_, EM_GETLINECOUNT)) - 1;
    // Also keeps out -1, which EM_LINEINDEX would take as the caret's line.
    line = std::clamp(line, 0, std::max(0, last));
    return static_cast<port::Pos16>(std::max<LRESULT>(0, send(edit_, EM_LINEINDEX, line)));
}

}  // namespace tamsor::shell
