// The modal edit window: both rich edit views of every tab are subclassed with one procedure
// that, in Vim's normal and visual modes, outlines the caret's character cell in the accent
// colour, inverts the cells of a visual-block rectangle, and detaches the input method so that
// letters reach the Vim commands instead of starting a composition. It also keeps the keyboard
// states true to clicks, focus changes and wholesale text replacement.
#pragma once

#include <windows.h>

#include <set>

#include "shell/workspace.h"
#include "vim/engine.h"
#include "vim/modal.h"

namespace tamsor::shell {

class ModalCaret : public WorkspaceListener {
public:
    // What it hears of the workspace.
    void tabCreated(Tab& t) override;

    ModalCaret() : ime_(imm_) {}
    /// Subclasses a newly created text view (nothing for none).
    void installModalEditor(HWND edit);
    /// updateModalIME: detaches the view's input method outside insert mode in Vim mode, gives
    /// it back otherwise.
    void updateModalIME(HWND edit, const Tab& t);
    /// After every key and mode change: the document view's input method and its repaint.
    void refresh();

private:
    class Imm final : public vim::ImeBackend {
    public:
        Handle Detach(Handle control) override;
        void Attach(Handle control, Handle context) override;
    };

    static LRESULT CALLBACK modalEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                          DWORD_PTR ref);
    /// drawModalCaret: the rectangle of visual-block and the caret's outline.
    static void drawModalCaret(HWND edit, HDC dc, vim::VimState& state, Tab& t);

    Imm imm_;
    vim::ImeStore ime_;
    /// Views whose last paint drew the caret.
    std::set<HWND> caretDrawn_;
};

}  // namespace tamsor::shell
