// The modal edit window's subclass procedure, painting and input method.
#include "shell/modal_caret.h"

#include <commctrl.h>
#include <imm.h>
#include <richedit.h>

#include "chrome/layout.h"
#include "shell/app_state.h"
#include "shell/richedit.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// Subclasses a tab's two edit views so that Vim's caret cell is drawn over what the control has
// just painted. Each message looks up the active tab, and a view that is not its document view, or
// is in table mode, gets no caret or keyboard-state handling. Painting reads positions from the
// control through a small adapter and leaves the cell arithmetic to the vim functions. The set of
// views last painted with a caret tells later code that an old outline must still be wiped after
// the mode has changed.
constexpr UINT_PTR kSubclassId = 1;

/// The control's answers for the caret arithmetic.
class EditView final : public vim::ModalView {
public:
    explicit EditView(HWND edit) : edit_(edit) {}
    std::optional<vim::Point> PointOf(std::int64_t pos) const override {
        const POINT p = modalPoint(edit_, static_cast<long>(pos));
        // A result of -100000 in both coordinates stands for no position; it becomes an empty
        // optional so that it is not used as a pixel.
        if (p.x == -100000 && p.y == -100000) return std::nullopt;
        return vim::Point{p.x, p.y};
    }
    std::int64_t LineIndex(std::int64_t line) const override {
        return static_cast<std::int64_t>(SendMessageW(edit_, EM_LINEINDEX, line, 0));
    }
    std::int64_t LineLength(std::int64_t pos) const override {
        return static_cast<std::int64_t>(SendMessageW(edit_, EM_LINELENGTH, pos, 0));
    }
    std::int64_t LineFromChar(std::int64_t pos) const override {
        return static_cast<std::int64_t>(SendMessageW(edit_, EM_EXLINEFROMCHAR, 0, pos));
    }

private:
    HWND edit_;
};

/// The active tab when `edit` is its document view outside table mode.
Tab* owner(HWND edit) {
    Tab* t = theApp.activeTab();
    if (!t || t->d->Table || t->documentView() != edit) return nullptr;
    return t;
}

bool vimKeys() {
    return theApp.settings.keyMode == settings::KeyMode::Vim;
}

}  // namespace

ModalCaret::Imm::Handle ModalCaret::Imm::Detach(Handle control) {
    // ImmAssociateContext returns the context it replaces, which Attach needs later to restore the
    // input method.
    return reinterpret_cast<Handle>(ImmAssociateContext(reinterpret_cast<HWND>(control), nullptr));
}

void ModalCaret::Imm::Attach(Handle control, Handle context) {
    ImmAssociateContext(reinterpret_cast<HWND>(control), reinterpret_cast<HIMC>(context));
}

void ModalCaret::installModalEditor(HWND edit) {
    // The window keeps `this` as reference data, so this object must outlive every view it
    // subclasses.
    if (edit)
        SetWindowSubclass(edit, modalEditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void ModalCaret::updateModalIME(HWND edit, const Tab& t) {
    if (!edit) return;
    // Replace counts as a typing mode here just as Insert does, although the paint code still
    // outlines the caret in Replace.
    ime_.Update(reinterpret_cast<vim::ImeBackend::Handle>(edit),
                vim::ModalImeOff(vimKeys(), t.d->Table,
                                 t.vim.state.mode == vim::Mode::Insert ||
                                     t.vim.state.mode == vim::Mode::Replace));
}

void ModalCaret::refresh() {
    const Tab* t = theApp.activeTab();
    if (!t) return;
    HWND view = t->documentView();
    updateModalIME(view, *t);
    // When Vim mode has just been left, vimKeys() is already false but the view still shows the
    // outline; the set grants it the repaint that clears it.
    if (vimKeys() || caretDrawn_.count(view)) {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    }
}

void ModalCaret::drawModalCaret(HWND edit, HDC dc, vim::VimState& state, Tab& t) {
    RichEditPort& port = *theApp.vim.of(t).port;
    RECT r{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int dpi = editorDPI(edit);
    const settings::Settings& s = theApp.settings;
    vim::ModalFrame f;
    f.format = {r.left, r.top, r.right, r.bottom};
    f.lastLine = static_cast<std::int64_t>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0)) - 1;
    f.firstLine = static_cast<std::int64_t>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    f.rowHeight = vim::ModalFallbackHeight(s.fontSize, s.lineHeight, dpi, s.zoom);
    f.cellWidth = vim::ModalFallbackWidth(s.fontSize, dpi, s.zoom);
    const EditView view(edit);
    // The block is inverted before the outline is drawn, so the accent colour is not inverted with
    // it.
    if (state.mode == vim::Mode::VisualBlock) {
        for (const vim::PixelRect& c : vim::BlockCells(view, vim::vimBlockSpans(state, port), f)) {
            const RECT cell{c.left, c.top, c.right, c.bottom};
            InvertRect(dc, &cell);
        }
    }
    const auto caret = vim::CaretCell(view, vim::vimCaret(state, port).get(), f);
    if (!caret) return;
    const COLORREF accent =
        chrome::roleColor(chrome::chromeColors(s.dark), chrome::Role::Accent).colorref();
    HBRUSH brush = CreateSolidBrush(accent);
    if (!brush) return;
    RECT outline{caret->left, caret->top, caret->right, caret->bottom};
    FrameRect(dc, &outline, brush);
    InflateRect(&outline, -1, -1);
    // The second frame makes the outline two pixels thick. A cell 10 wide shrinks to 8; one 2 wide
    // shrinks to 0 and keeps the single frame.
    if (outline.right > outline.left && outline.bottom > outline.top) {
        FrameRect(dc, &outline, brush);
    }
    DeleteObject(brush);
}

LRESULT CALLBACK ModalCaret::modalEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                           DWORD_PTR ref) {
    ModalCaret& self = *reinterpret_cast<ModalCaret*>(ref);
    // Both stores are keyed by the window handle, which Windows may reuse, so the entries go with
    // the window.
    if (msg == WM_NCDESTROY) {
        self.ime_.Forget(reinterpret_cast<vim::ImeBackend::Handle>(edit));
        self.caretDrawn_.erase(edit);
        RemoveWindowSubclass(edit, modalEditProc, id);
        return DefSubclassProc(edit, msg, wp, lp);
    }
    Tab* t = owner(edit);
    if (t && msg == WM_KILLFOCUS) theApp.keys.resetBindingPrefix();
    if (t && msg == WM_LBUTTONDOWN) {
        // Before the control moves the caret: a visual selection ends where it was.
        theApp.keys.resetBindingPrefix();
        if (vimKeys() && t->vim.state.mode != vim::Mode::Insert) theApp.vim.reset(*t);
        if (theApp.settings.keyMode == settings::KeyMode::Emacs)
            theApp.keys.resetKeyboardStates(*t);
        theApp.chrome.invalidate();
    }
    const bool caret = t && vimKeys() && t->vim.state.mode != vim::Mode::Insert &&
                       GetFocus() == edit && !theApp.formatting;
    if (msg == WM_PAINT && caret) {
        // The update region has to be read before the control paints, because painting validates
        // it and leaves it empty.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const int kind = region ? GetUpdateRgn(edit, region, FALSE) : ERROR;
        const LRESULT result = DefSubclassProc(edit, msg, wp, lp);
        if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
            if (HDC dc = GetDC(edit)) {
                // Clipping to the repainted region matters for InvertRect: block cells outside it
                // are still inverted from the last paint and would flip back to normal.
                SelectClipRgn(dc, region);
                drawModalCaret(edit, dc, t->vim.state, *t);
                SelectClipRgn(dc, nullptr);
                ReleaseDC(edit, dc);
                self.caretDrawn_.insert(edit);
            }
        }
        if (region) DeleteObject(region);
        return result;
    }
    const LRESULT result = DefSubclassProc(edit, msg, wp, lp);
    // A paint that drew the caret has returned above, so this one left the view without an
    // outline.
    if (msg == WM_PAINT) self.caretDrawn_.erase(edit);
    if (!t) return result;
    switch (msg) {
        case WM_SETFOCUS:
            self.updateModalIME(edit, *t);
            InvalidateRect(edit, nullptr, FALSE);
            break;
        case WM_KILLFOCUS:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_LBUTTONUP:
        case WM_MOUSEWHEEL:
            // Scrolling can shift painted pixels, outline included, and losing the focus must
            // remove it, so the whole view is repainted.
            if (vimKeys() || self.caretDrawn_.count(edit)) InvalidateRect(edit, nullptr, FALSE);
            break;
        case WM_SETTEXT:
            VimMode::textReplaced(*t);
            break;
        default:
            break;
    }
    return result;
}

void ModalCaret::tabCreated(Tab& t) {
    installModalEditor(t.edit);
    installModalEditor(t.visual);
}

}  // namespace tamsor::shell
