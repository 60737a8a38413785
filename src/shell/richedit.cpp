// The rich edit wrapper.
#include "shell/richedit.h"

#include <commctrl.h>
#include <richedit.h>
#include <richole.h>
#include <tom.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "app/word_moves.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// {8CC497C0-A1DF-11CE-8098-00AA0047BE5D}
constexpr GUID kIIDTextDocument = {
    0x8CC497C0, 0xA1DF, 0x11CE, {0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE, 0x5D}};

// The rich edit's own EM_POSFROMCHAR (point first, then position); the edit control's message of
// the same name takes the position first and answers with packed coordinates.
constexpr UINT kRichPosFromChar = WM_USER + 38;
// modalPoint's answer when the control cannot place a position.
constexpr LONG kNoPoint = -100000;
// Code page 1200: lengths in UTF-16 units.
constexpr UINT kCodePageUTF16 = 1200;

LRESULT send(HWND edit, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return SendMessageW(edit, msg, w, l);
}

struct StreamSource {
    const char* data;
    std::size_t left;
    std::size_t total;
    const StreamProgress* progress;
};

DWORD CALLBACK streamIn(DWORD_PTR cookie, LPBYTE buf, LONG want, LONG* got) {
    auto* src = reinterpret_cast<StreamSource*>(cookie);
    // Hand out whole UTF-16 units only.
    const std::size_t n = std::min<std::size_t>(src->left, static_cast<std::size_t>(want) & ~1u);
    std::copy_n(src->data, n, reinterpret_cast<char*>(buf));
    src->data += n;
    src->left -= n;
    *got = static_cast<LONG>(n);
    if (src->progress && *src->progress) (*src->progress)(src->total - src->left, src->total);
    return 0;
}

// Revisions of the controls' texts (one UI thread: no lock).
std::unordered_map<HWND, std::uint64_t>& revisions() {
    static std::unordered_map<HWND, std::uint64_t> map;
    return map;
}

std::unordered_map<HWND, std::uint64_t>& replacements() {
    static std::unordered_map<HWND, std::uint64_t> map;
    return map;
}

}  // namespace

std::uint64_t textReplacement(HWND edit) {
    const auto& map = replacements();
    const auto it = map.find(edit);
    return it == map.end() ? 0 : it->second;
}

std::uint64_t textRevision(HWND edit) {
    const auto& map = revisions();
    const auto it = map.find(edit);
    return it == map.end() ? 0 : it->second;
}

void noteTextChange(HWND edit) {
    ++revisions()[edit];
}

void selectRange(HWND edit, long a, long b) {
    CHARRANGE r{a, b};
    send(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    send(edit, EM_SCROLLCARET);
}

std::pair<long, long> currentRange(HWND edit) {
    CHARRANGE r{};
    send(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return {r.cpMin, r.cpMax};
}

void deleteRange(HWND edit, long a, long b) {
    selectRange(edit, a, b);
    send(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
}

void insertText(HWND edit, std::string_view text) {
    const std::wstring w = wide(text);
    send(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
}

long textLength(HWND edit) {
    GETTEXTLENGTHEX q{GTL_NUMCHARS | GTL_PRECISE, kCodePageUTF16};
    return static_cast<long>(send(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&q)));
}

std::wstring selectedString(HWND edit, long a, long b) {
    const long len = textLength(edit);
    b = std::min(b, len);
    a = std::clamp(a, 0L, len);
    b = std::max(b, a);
    std::wstring out(static_cast<std::size_t>(b - a) + 1, L'\0');
    TEXTRANGEW tr{{a, b}, out.data()};
    const long got =
        static_cast<long>(send(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
    out.resize(static_cast<std::size_t>(std::max(got, 0L)));
    return out;
}

POINT modalPoint(HWND edit, long p) {
    for (UINT msg : {kRichPosFromChar, static_cast<UINT>(EM_POSFROMCHAR)}) {
        POINTL pt{kNoPoint, kNoPoint};
        send(edit, msg, reinterpret_cast<WPARAM>(&pt), p);
        if (pt.x != kNoPoint && pt.y != kNoPoint) return {pt.x, pt.y};
    }
    const LRESULT r = send(edit, EM_POSFROMCHAR, static_cast<WPARAM>(p), 0);
    if (r == -1) return {kNoPoint, kNoPoint};
    return {static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r))};
}

ComPtr<ITextDocument> textDocument(HWND edit) {
    ComPtr<IRichEditOle> ole;
    ComPtr<ITextDocument> doc;
    if (!send(edit, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.put())) || !ole) return doc;
    if (FAILED(ole->QueryInterface(kIIDTextDocument, reinterpret_cast<void**>(doc.put())))) {
        doc.reset();
    }
    return doc;
}

bool textDocumentUndo(ITextDocument* doc, long value) {
    return doc && doc->Undo(value, nullptr) == S_OK;
}

namespace {

HRESULT undoControl(ITextDocument* doc, long value) {
    return doc ? doc->Undo(value, nullptr) : E_POINTER;
}

// Whether formatting with the undo collection suspended stays out of the undo history, tried
// on a hidden control of the given class and style, by messages and by a range's font. The return
// code of tomSuspend does not tell (Wine answers S_FALSE and suspends all the same), so the probe
// looks at what the control does: one undoable edit, then suspend, format and resume; one EM_UNDO
// must take the edit back and leave nothing else to undo, and an edit after it must be undoable
// again.
bool probeFormattingOutsideUndo(const std::wstring& cls, DWORD style) {
    HWND probe =
        CreateWindowExW(0, cls.c_str(), L"", (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP, 0, 0,
                        200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!probe) return false;
    struct Destroy {
        HWND w;
        ~Destroy() { DestroyWindow(w); }
    } destroy{probe};
    const ComPtr<ITextDocument> doc = textDocument(probe);
    if (!doc) return false;
    const auto text = [&] { return selectedString(probe, 0, 1000); };
    SetWindowTextW(probe, L"abc def");
    send(probe, EM_EMPTYUNDOBUFFER);
    CHARRANGE end{7, 7};
    send(probe, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    send(probe, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"g"));
    if (!send(probe, EM_CANUNDO) || text() != L"abc defg") return false;

    if (FAILED(undoControl(doc.get(), tomSuspend))) return false;
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = RGB(200, 10, 10);
    send(probe, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    CHARRANGE word{0, 3};
    send(probe, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&word));
    cf.dwMask = CFM_BACKCOLOR;
    cf.crBackColor = RGB(10, 200, 10);
    send(probe, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    // The same through the text object model: the font of a range (the colouring passes paint
    // this way where the model is there).
    ComPtr<ITextRange> range;
    ComPtr<ITextFont> font;
    if (SUCCEEDED(doc->Range(4, 7, range.put())) && range &&
        SUCCEEDED(range->GetFont(font.put())) && font) {
        font->SetForeColor(RGB(10, 10, 200));
        font->SetBackColor(RGB(200, 200, 10));
    }
    undoControl(doc.get(), tomResume);

    send(probe, EM_UNDO);
    if (text() != L"abc def" || send(probe, EM_CANUNDO)) return false;
    send(probe, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    send(probe, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"h"));
    return send(probe, EM_CANUNDO) != 0;
}

}  // namespace

bool formattingStaysOutOfUndo(HWND edit) {
    static std::map<std::pair<std::wstring, DWORD>, bool> kinds;
    wchar_t cls[64] = {};
    GetClassNameW(edit, cls, 64);
    // The styles that can change how the control edits; not placement or visibility.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE)) & 0xFFFF;
    const auto key = std::make_pair(std::wstring(cls), style);
    const auto it = kinds.find(key);
    if (it != kinds.end()) return it->second;
    return kinds[key] = probeFormattingOutsideUndo(key.first, style);
}

bool withNonUndoFormatting(HWND edit, bool& formatting, const std::function<void()>& action) {
    if (!formattingStaysOutOfUndo(edit)) return false;
    const ComPtr<ITextDocument> doc = textDocument(edit);
    if (!doc) return false;
    if (FAILED(undoControl(doc.get(), tomSuspend))) {
        undoControl(doc.get(), tomResume);
        return false;
    }
    const auto [a, b] = currentRange(edit);
    const bool modified = getModify(edit);
    const ScopedFlag formattingWhile(formatting);
    // WM_SETREDRAW TRUE sets WS_VISIBLE: a hidden view (the source view behind a table) is left
    // as it is, or it would come up over the view that is shown.
    const bool visible = (GetWindowLongPtrW(edit, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible) send(edit, WM_SETREDRAW, FALSE);
    // The selection, the modified flag, the undo collection and drawing come back even when the
    // action fails.
    struct Restore {
        HWND edit;
        ITextDocument* doc;
        long a, b;
        bool modified;
        bool visible;
        ~Restore() {
            CHARRANGE r{a, b};
            SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
            setModify(edit, modified);
            textDocumentUndo(doc, tomResume);
            if (visible) {
                SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
                InvalidateRect(edit, nullptr, TRUE);
            }
        }
    } restore{edit, doc.get(), a, b, modified, visible};
    action();
    return true;
}

namespace {

constexpr UINT_PTR kWordMovesId = 0x5E1;
// Text read at a time around the caret for a word move.
constexpr long kWordSpan = 256;

// Wine's ntdll names its version; Windows' does not.
bool underWine() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

std::u16string_view unitsOf(const std::wstring& w) {
    return {reinterpret_cast<const char16_t*>(w.data()), w.size()};
}

// app::WordRight from `pos`, reading the text after it a piece at a time.
long wordRightOf(HWND edit, long pos, long len) {
    for (long span = kWordSpan;; span *= 4) {
        const long end = std::min(len, pos + span);
        const std::wstring w = selectedString(edit, pos, end);
        const std::size_t to = app::WordRight(unitsOf(w), 0);
        if (to < w.size() || end >= len) return pos + static_cast<long>(to);
    }
}

// app::WordLeft from `pos`, reading the text before it a piece at a time.
long wordLeftOf(HWND edit, long pos) {
    for (long span = kWordSpan;; span *= 4) {
        const long start = std::max(0L, pos - span);
        const std::wstring w = selectedString(edit, start, pos);
        const std::size_t to = app::WordLeft(unitsOf(w), w.size());
        if (to > 0 || start == 0) return start + static_cast<long>(to);
    }
}

// The end of a selection the caret is at: the system caret stands at one of them.
long activeEnd(HWND edit, long a, long b) {
    if (a == b) return b;
    POINT caret{};
    const POINT atStart = modalPoint(edit, a);
    return GetCaretPos(&caret) && caret.x == atStart.x && caret.y == atStart.y ? a : b;
}

// Ctrl+Right, Ctrl+Shift+Right, Ctrl+Delete and the double click, done by the rule of the
// control (app::WordRight) on positions. Wine's rich edit leaves its caret past the end of the
// text when its own forward word move reaches the end (EM_EXGETSEL then reports more than the
// text's length); the next key that moves the caret, or a deletion, reads past the last
// paragraph and crashes it, and edits made from there corrupt its paragraphs. Windows' control
// keeps its own moves.
bool wordMove(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDBLCLK) {
        POINTL at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        const long len = textLength(edit);
        const long pos = std::clamp(
            static_cast<long>(send(edit, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at))), 0L,
            len);
        const long end = wordRightOf(edit, pos, len);
        selectRange(edit, wordLeftOf(edit, end), end);
        return true;
    }
    // Every other key goes straight on to the control.
    if (msg != WM_KEYDOWN || (wp != VK_RIGHT && wp != VK_DELETE) || !keyDown(VK_CONTROL) ||
        keyDown(VK_MENU)) {
        return false;
    }
    const bool shift = keyDown(VK_SHIFT);
    const auto [a, b] = currentRange(edit);
    const long len = textLength(edit);
    if (wp == VK_RIGHT) {
        const long caret = activeEnd(edit, a, b);
        const long to = wordRightOf(edit, std::min(caret, len), len);
        selectRange(edit, shift ? (caret == a ? b : a) : to, to);
        return true;
    }
    // Ctrl+Delete of a selection, Ctrl+Shift+Delete and a read-only control's Ctrl+Delete (which
    // it refuses) are the control's own and make no word move.
    if (shift || a != b || (send(edit, EM_GETOPTIONS) & ECO_READONLY) != 0) return false;
    const long to = wordRightOf(edit, std::min(a, len), len);
    if (to > a) deleteRange(edit, a, to);
    return true;
}

LRESULT CALLBACK wordMovesProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, wordMovesProc, id);
        return DefSubclassProc(edit, msg, wp, lp);
    }
    if ((msg == WM_KEYDOWN || msg == WM_LBUTTONDBLCLK) && wordMove(edit, msg, wp, lp)) return 0;
    return DefSubclassProc(edit, msg, wp, lp);
}

}  // namespace

void installWordMoves(HWND edit) {
    if (edit && underWine()) SetWindowSubclass(edit, wordMovesProc, kWordMovesId, 0);
}

void streamText(HWND edit, std::u16string_view units, const StreamProgress& progress) {
    StreamSource src{reinterpret_cast<const char*>(units.data()), units.size() * 2,
                     units.size() * 2, &progress};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&src), 0, streamIn};
    send(edit, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
    noteTextChange(edit);
    ++replacements()[edit];
}

namespace {

struct StreamSink {
    const std::function<void(std::u16string_view)>* take;
    char odd = 0;  // a byte of a unit whose other byte is still to come
    bool half = false;
};

DWORD CALLBACK streamOut(DWORD_PTR cookie, LPBYTE buf, LONG size, LONG* done) {
    auto* sink = reinterpret_cast<StreamSink*>(cookie);
    *done = size;
    std::size_t at = 0;
    const auto n = static_cast<std::size_t>(std::max(size, 0L));
    // Whole units only: a unit split between two calls is put together first.
    if (sink->half && n > 0) {
        const char bytes[2] = {sink->odd, static_cast<char>(buf[0])};
        char16_t unit;
        std::memcpy(&unit, bytes, 2);
        (*sink->take)(std::u16string_view(&unit, 1));
        sink->half = false;
        at = 1;
    }
    const std::size_t units = (n - at) / 2;
    if (units > 0) {
        std::u16string piece(units, u'\0');
        std::memcpy(piece.data(), buf + at, units * 2);
        (*sink->take)(piece);
    }
    if ((n - at) % 2 != 0) {
        sink->odd = static_cast<char>(buf[n - 1]);
        sink->half = true;
    }
    return 0;
}

}  // namespace

void streamOutText(HWND edit, const std::function<void(std::u16string_view)>& take) {
    StreamSink sink{&take};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&sink), 0, streamOut};
    send(edit, EM_STREAMOUT, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
}

void setTextLimit(HWND edit, long units) {
    send(edit, EM_EXLIMITTEXT, 0, units);
}
void setEventMask(HWND edit, DWORD mask) {
    send(edit, EM_SETEVENTMASK, 0, mask);
}
void setModify(HWND edit, bool modified) {
    send(edit, EM_SETMODIFY, modified ? TRUE : FALSE);
}
bool getModify(HWND edit) {
    return send(edit, EM_GETMODIFY) != 0;
}
void undo(HWND edit) {
    send(edit, EM_UNDO);
}
void redo(HWND edit) {
    send(edit, EM_REDO);
}
void cut(HWND edit) {
    send(edit, WM_CUT);
}
void copy(HWND edit) {
    send(edit, WM_COPY);
}
void paste(HWND edit) {
    send(edit, WM_PASTE);
}
void selectAll(HWND edit) {
    send(edit, EM_SETSEL, 0, -1);
}

void selectEnds(HWND edit, long anchor, long caret) {
    send(edit, EM_SETSEL, static_cast<WPARAM>(anchor), static_cast<LPARAM>(caret));
    send(edit, EM_SCROLLCARET);
}

}  // namespace tamsor::shell
