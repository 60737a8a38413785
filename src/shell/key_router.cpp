// Key routing: the inputs of the core's decision gathered from the windows, and the decision
// carried out.
#include "shell/key_router.h"

#include <algorithm>
#include <filesystem>

#include "chrome/layout.h"
#include "keybind/resolver.h"
#include "routing/key_input.h"
#include "routing/router.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/keybind_windows.h"
#include "shell/recovery.h"
#include "shell/richedit.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

using routing::Outcome;
using routing::Role;

/// Runs commands in order; a save that fails or is cancelled stops the rest (":wq" closes only
/// a saved document).
/// The file a Vim ":e path" or ":w path" names: a relative path from the document's folder
/// (the working folder for an unsaved document).
std::string vimExPath(const Tab& t) {
    // The path text comes from the Vim command line of this tab. For a document C:\notes\a.txt,
    // "b.txt" becomes C:\notes\b.txt; an absolute path skips the join and is only normalised.
    std::filesystem::path p(wide(t.vim.state.exPath));
    if (p.is_relative() && !t.d->Path.empty())
        p = std::filesystem::path(wide(t.d->Path)).parent_path() / p;
    // The error_code overload reports a failure here instead of throwing; the joined path is then
    // used as it stands, still normalised below.
    std::error_code failed;
    const std::filesystem::path whole = std::filesystem::absolute(p, failed);
    return utf8((failed ? p : whole).lexically_normal().wstring());
}

/// ":q!": the changes are given up, then the tab (the window on the last tab) closes.
void closeWithoutSaving() {
    // The recovery data goes and both modified flags, the document's and the control's, are
    // cleared before the close command runs, so the close meets a document with no changes. The
    // tab is not touched after that.
    Tab* t = theApp.activeTab();
    if (!t) return;
    removeRecovery(*t);
    t->d->Dirty = false;
    setModify(t->edit, false);
    if (theApp.tabs.size() == 1) {
        appCommand(commands::kCmdExit);
    } else {
        (void)closeTab(theApp.active);
    }
}

// The first failed write returns from the whole chain, so what follows in `then` runs only after
// success. The active tab is looked up again for every command, because an earlier one may have
// closed or switched it.
void runCommands(commands::CommandId first, const std::vector<commands::CommandId>& then) {
    std::vector<commands::CommandId> all{first};
    all.insert(all.end(), then.begin(), then.end());
    for (const commands::CommandId id : all) {
        Tab* t = theApp.activeTab();
        if (id == commands::kCmdSave) {
            if (!t || !saveCurrent(false)) return;
        } else if (id == commands::kCmdVimWriteTo) {
            if (!t) return;
            std::string said;
            const bool written = writeCopy(vimExPath(*t), t->vim.state.exForce, said);
            // The pointer is compared before it is used: the message goes to the tab only if it is
            // still the active one after the write.
            if (!said.empty() && theApp.activeTab() == t) {
                t->vim.state.message = said;
                updateFooter();
            }
            // This comes after the message is stored, so the footer can tell why the chain
            // stopped.
            if (!written) return;
        } else if (id == commands::kCmdVimEdit) {
            if (t) openPath(vimExPath(*t));
        } else if (id == commands::kCmdVimQuitDiscard) {
            closeWithoutSaving();
        } else {
            appCommand(id);
        }
    }
}

// Keeps a bare Shift, Ctrl, Alt, Windows or Caps Lock press out of a recorded macro; handleKey
// sends the modifier state along with the key it changes.
bool isModifier(WPARAM vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT ||
           vk == VK_RSHIFT || vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU ||
           vk == VK_RMENU || vk == VK_LWIN || vk == VK_RWIN || vk == VK_CAPITAL;
}

/// Backspace or Delete played back into a control: the selection, else one character (a
/// surrogate pair as one).
void deleteKey(HWND w, bool rich, bool forward) {
    // Equal ends mean a bare caret. It is first widened to a selection of one character, so both
    // cases end in the same replacement below.
    DWORD a = 0, b = 0;
    SendMessageW(w, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    if (a == b) {
        const long len = rich ? textLength(w) : GetWindowTextLengthW(w);
        // Two units on either side are enough: Delete looks at p and p + 1, Backspace at p - 1 and
        // p - 2. With the caret at 5 in a text of 10 units, lo is 3 and hi is 7; at the ends of
        // the text the range is cut to 0 and len.
        const long lo = std::max(0L, static_cast<long>(a) - 2);
        const long hi = std::min(len, static_cast<long>(a) + 2);
        std::wstring around;
        if (rich) {
            around = selectedString(w, lo, hi);
        } else {
            // One unit more than the length leaves room for the terminating null; the resize then
            // trims the buffer to the count really copied.
            std::wstring all(static_cast<std::size_t>(len) + 1, L'\0');
            all.resize(static_cast<std::size_t>(GetWindowTextW(w, all.data(), len + 1)));
            around = all.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
        }
        // Turns a position in the control into an index of `around`. A position outside it gives a
        // null character, which is neither half of a surrogate pair, so at the edges of the text
        // one unit is deleted.
        const auto at = [&](long p) {
            const long i = p - lo;
            return i >= 0 && i < static_cast<long>(around.size())
                       ? around[static_cast<std::size_t>(i)]
                       : L'\0';
        };
        const auto high = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
        const auto low = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
        const long p = static_cast<long>(a);
        if (forward) {
            if (p >= len) return;
            // Both halves must match, so a lone surrogate counts as one unit. With a pair at
            // positions 4 and 5 and the caret at 4, b becomes 6.
            b = static_cast<DWORD>(p + (high(at(p)) && low(at(p + 1)) ? 2 : 1));
        } else {
            if (p <= 0) return;
            // The mirror case: with the same pair and the caret at 6, unit 5 is a low half and
            // unit 4 a high one, so a becomes 4.
            a = static_cast<DWORD>(p - (low(at(p - 1)) && high(at(p - 2)) ? 2 : 1));
        }
        SendMessageW(w, EM_SETSEL, a, b);
    }
    // TRUE lets the control undo the deletion.
    SendMessageW(w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
}

/// A key of a macro that no one took reaches the focused control as a typed key would.
void typeKey(HWND w, bool rich, const emacs::MacroKey& k) {
    if (!w) return;
    // Recorded text takes precedence over the stroke's name; the names below matter only for keys
    // that carry no text.
    if (!k.typed.empty()) {
        insertText(w, k.typed);
    } else if (k.stroke == "Enter") {
        insertText(w, "\r");
    } else if (k.stroke == "Tab") {
        insertText(w, "\t");
    } else if (k.stroke == "Backspace" || k.stroke == "Delete") {
        deleteKey(w, rich, k.stroke == "Delete");
    } else {
        // Page Up, Page Down...: the control's own handling of the key.
        const routing::KeyInput in =
            routing::KeyInputFor(k.stroke, Role::OtherView, theApp.settings.keyMode);
        // The message goes straight to the window procedure without TranslateMessage, so no
        // WM_CHAR follows. A code of 0 means the stroke has no virtual key, and nothing is sent.
        if (in.vk != 0) SendMessageW(w, WM_KEYDOWN, static_cast<WPARAM>(in.vk), 0);
    }
}

}  // namespace

void KeyRouter::loadBindings() {
    keybind::LoadedBindings loaded =
        keybind::LoadOrDefaults(bindingPath(), keybind::ApplicationCommands());
    map_ = std::move(loaded.map);
    loadStatus_ = std::move(loaded.status);
}

// The held sequence is given up first, with its text typed back, because it was begun under the
// old map and must not be continued under the new one.
void KeyRouter::setBindingMap(keybind::Map map) {
    resetBindingPrefix();
    map_ = std::move(map);
    loadStatus_ = Status();
}

// The order of the tests decides. The `w &&` checks keep a null focus from matching a field whose
// handle is null, and a find bar field counts only while it is shown.
Role KeyRouter::roleOf(HWND w) const {
    switch (theApp.aiPanel.partOf(w)) {
        case AIPanel::Part::InputField:
            return Role::AIInputField;
        case AIPanel::Part::OtherControl:
            return Role::AIOtherControl;
        case AIPanel::Part::None:
            break;
    }
    const FindBar& bar = theApp.findBar;
    if (bar.visible && w && w == bar.findEdit) return Role::FindField;
    if (bar.visible && bar.replaceVisible && w && w == bar.replaceEdit) return Role::ReplaceField;
    if (bar.visible && bar.gotoVisible && w && w == bar.gotoEdit) return Role::GotoField;
    // Tested before the root window below, which would class an editor outside the main window as
    // OtherWindow.
    if (w && w == theApp.formatWindow.editor()) return Role::FormatEditor;
    if (!w || GetAncestor(w, GA_ROOT) != theApp.hwnd) return Role::OtherWindow;
    if (const Tab* t = theApp.activeTab()) {
        if (w == theApp.tableView.cellEditor()) return Role::CellEditor;
        if (w == t->documentView()) return Role::DocumentView;
    }
    return Role::OtherView;
}

// Returns true when the key was used up and false when the target should still get it. The tab may
// be null, so the fields that need one keep their defaults.
bool KeyRouter::handleKey(HWND target, WPARAM vk) {
    Tab* t = theApp.activeTab();
    routing::KeyInput in;
    in.role = roleOf(target);
    in.vk = static_cast<int>(vk);
    in.ctrl = keyDown(VK_CONTROL);
    in.shift = keyDown(VK_SHIFT);
    in.alt = keyDown(VK_MENU);
    in.rightAlt = keyDown(VK_RMENU);
    in.mode = theApp.settings.keyMode;
    in.hasTab = t != nullptr;
    in.table = t && t->d->Table;
    if (t) in.vimMode = VimMode::modeName(*t);
    emacs::KbdMacro& macro = theApp.emacsMode.macro();
    if (t && in.mode == settings::KeyMode::Emacs && !isModifier(vk) &&
        (in.role == Role::DocumentView || in.role == Role::FindField)) {
        // A keyboard macro being recorded takes every key typed into the text or the
        // minibuffer, as routing is about to see it.
        const std::string stroke =
            bindingStrokeName(static_cast<unsigned>(vk), in.ctrl, in.shift, in.alt);
        // The virtual key codes of the letters equal their ASCII capitals.
        const bool letter = vk >= 'A' && vk <= 'Z';
        // The low bit of GetKeyState is the toggle state, not whether the key is held down.
        const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
        if (!stroke.empty()) {
            macro.Key(stroke, keybind::TypedText(stroke, letter, capsLock, in.shift),
                      held_.Prefix().empty() && !t->emacs.HasArgument());
        }
    }
    const routing::Decision d = routing::Decide(in);
    switch (d.outcome) {
        case Outcome::PassOn:
            return false;
        case Outcome::Command:
            appCommand(d.command);
            return true;
        case Outcome::OfferSearch:
            // The Emacs incremental search first, then the find bar's own Enter and Esc.
            if (theApp.emacsMode.searchKey(
                    bindingStrokeName(static_cast<unsigned>(vk), in.ctrl, in.shift, in.alt))) {
                return true;
            }
            if (d.command == commands::kCmdNone) return false;
            appCommand(d.command);
            return true;
        case Outcome::OfferEngine:
            return t && runEngineStep(d, *t, vk, in.ctrl, in.shift, in.alt);
    }
    return false;
}

// Reads from the keyboard what a macro key already carries, the stroke name and the typed text, so
// live and replayed keys share offerEngine.
bool KeyRouter::runEngineStep(const routing::Decision& d, Tab& t, WPARAM vk, bool ctrl, bool shift,
                              bool alt) {
    const unsigned key = static_cast<unsigned>(vk);
    const std::string stroke = bindingStrokeName(key, ctrl, shift, alt);
    const bool letter = key >= 'A' && key <= 'Z';
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    const std::string typed = keybind::TypedText(stroke, letter, capsLock, shift);
    return offerEngine(d, t, stroke, typed);
}

bool KeyRouter::offerEngine(const routing::Decision& d, Tab& t, const std::string& stroke,
                            const std::string& typed) {
    // Without an engine factory the engine is null, and the decision is still offered with the
    // binding map and the held keys.
    routing::KeyEngine* engine = engines_ ? engines_(t, theApp.settings.keyMode) : nullptr;
    const routing::KeyOutcome o =
        routing::OfferToEngine(d, {stroke, typed, reinterpret_cast<routing::WindowId>(GetFocus())},
                               engine, held_, bindingMap(), restoreBindingText);
    // Like Emacs's echo area: a swallowed sequence is named in the footer until the next key.
    std::string notice = o.undefined.empty() ? std::string() : o.undefined + " は未定義です";
    // Each key offered here replaces the last notice, mostly with an empty one; the footer is
    // repainted only when the text changes.
    if (notice != notice_) {
        notice_ = std::move(notice);
        theApp.chrome.invalidate();
    }
    // The engine step may have begun, extended or ended a held sequence, so the timer is set again
    // from what is held now.
    syncBindingTimer();
    if (o.prefixChanged) theApp.chrome.invalidate();
    // The Emacs mode gets the command first, and the chain runs only if it declines. The command
    // may close the tab, so `t` is not used from here on.
    if (o.command != commands::kCmdNone && !theApp.emacsMode.command(o.command)) {
        runCommands(o.command, o.then);
    }
    if (o.modeLabel) updateModeLabel();
    return o.consume;
}

// Rebuilds a member and returns a reference to it, so the next call overwrites the text; a caller
// that keeps it must copy it. The first source that is not empty wins, a held key sequence before
// all others.
const std::string& KeyRouter::footerKeys() const {
    footerKeys_ = held_.Prefix();
    // The Vim command line, its last message or the macro being recorded.
    const Tab* t = theApp.activeTab();
    if (footerKeys_.empty() && t && theApp.settings.keyMode == settings::KeyMode::Vim) {
        footerKeys_ = vim::vimStatus(t->vim.state);
    }
    if (footerKeys_.empty()) footerKeys_ = theApp.emacsMode.minibufferPrompt();
    if (footerKeys_.empty()) footerKeys_ = notice_;
    if (footerKeys_.empty() && theApp.settings.keyMode == settings::KeyMode::Emacs &&
        theApp.emacsMode.macro().Recording()) {
        footerKeys_ = std::string(emacs::kDefiningMacroLabel);
    }
    return footerKeys_;
}

void KeyRouter::playMacro() {
    theApp.emacsMode.playMacro([this](const emacs::MacroKey& k) { replayKey(k); });
    theApp.chrome.invalidate();
}

// Tab and focus are read anew for each key, since the key before may have moved them. Recording
// happens in handleKey, which this path does not pass through.
void KeyRouter::replayKey(const emacs::MacroKey& k) {
    Tab* t = theApp.activeTab();
    if (!t) return;
    HWND focus = GetFocus();
    routing::KeyInput in = routing::KeyInputFor(k.stroke, roleOf(focus), theApp.settings.keyMode);
    in.table = t->d->Table;
    in.vimMode = VimMode::modeName(*t);
    const bool rich = focus == t->documentView();
    const routing::Decision d = routing::Decide(in);
    switch (d.outcome) {
        case Outcome::PassOn:
            typeKey(focus, rich, k);
            return;
        case Outcome::Command:
            appCommand(d.command);
            return;
        case Outcome::OfferSearch:
            if (theApp.emacsMode.searchKey(k.stroke)) return;
            if (d.command != commands::kCmdNone) {
                appCommand(d.command);
                return;
            }
            typeKey(focus, rich, k);
            return;
        case Outcome::OfferEngine:
            // An engine that does not consume the key leaves it to be typed into the window that
            // had the focus before the offer.
            if (!offerEngine(d, *t, k.stroke, k.typed)) typeKey(focus, rich, k);
            return;
    }
}

// The text stays until the next key offered to an engine or the next left or right mouse press.
void KeyRouter::showNotice(std::string text) {
    notice_ = std::move(text);
    theApp.chrome.invalidate();
}

void KeyRouter::restoreBindingText(const routing::HeldText& held) {
    HWND w = reinterpret_cast<HWND>(held.target);
    // The target may have been destroyed while its text was held; the text is then dropped.
    if (held.text.empty() || !w || !IsWindow(w)) return;
    insertText(w, held.text);
}

void KeyRouter::syncBindingTimer() {
    // The old timer goes first: SetTimer without a window makes a new timer on each call, and the
    // old id would be lost.
    stopBindingTimer();
    const std::optional<std::uint64_t> left = held_.TimeLeft();
    if (!left) return;
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(*left), expireBinding);
    // Held text must never be stranded: without a timer it is typed at once.
    if (timer_ == 0) resetBindingPrefix();
}

void KeyRouter::stopBindingTimer() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    timer_ = 0;
}

void CALLBACK KeyRouter::expireBinding(HWND, UINT, UINT_PTR id, DWORD) {
    KeyRouter& self = theApp.keys;
    // KillTimer does not remove a WM_TIMER already in the queue, so a late message from an earlier
    // timer can still arrive; its id no longer matches.
    if (id != self.timer_) return;
    if (std::optional<routing::HeldText> h = self.held_.Expire()) {
        self.stopBindingTimer();
        restoreBindingText(*h);
        theApp.chrome.invalidate();
    } else {
        // Fired before the held text's time: wait for the rest.
        self.syncBindingTimer();
    }
}

void KeyRouter::resetBindingPrefix() {
    stopBindingTimer();
    // Read before Reset empties the prefix, which decides whether the footer has anything to take
    // down.
    const bool pending = !held_.Prefix().empty();
    restoreBindingText(held_.Reset());
    if (pending) theApp.chrome.invalidate();
}

void KeyRouter::mouseButton(const MSG& msg) {
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONDOWN) return;
    if (!notice_.empty()) {
        notice_.clear();
        theApp.chrome.invalidate();
    }
    if (std::optional<routing::HeldText> h = held_.MouseButton()) {
        stopBindingTimer();
        restoreBindingText(*h);
        theApp.chrome.invalidate();
    }
    Tab* t = theApp.activeTab();
    if (msg.message != WM_LBUTTONDOWN || !t || msg.hwnd != t->documentView()) return;
    // A press in the text moves the caret, so a sequence that outlived the step above ends here
    // too.
    if (!held_.Prefix().empty()) resetBindingPrefix();
    if (theApp.settings.keyMode == settings::KeyMode::Emacs) {
        theApp.emacsMode.reset(*t);
        theApp.chrome.invalidate();
    }
}

std::string KeyRouter::modeLabel() const {
    const Tab* t = theApp.activeTab();
    chrome::ModeState m;
    m.hasTab = t != nullptr;
    m.table = t && t->d->Table;
    m.keyMode = settings::KeyModeName(theApp.settings.keyMode);
    if (t) m.vimMode = VimMode::modeName(*t);
    const std::string keys = footerKeys();  // the label views it until it is built
    m.pendingKeys = keys;
    m.emacsArg = EmacsMode::argument(t);
    m.emacsMark = EmacsMode::marked(t);
    return chrome::modeLabel(m);
}

void KeyRouter::updateModeLabel() {
    if (!theApp.hwnd) return;
    RECT rc;
    GetClientRect(theApp.hwnd, &rc);
    // Only the footer strip is repainted: with a client height of 800 and a footer of 24, top
    // becomes 776.
    rc.top = rc.bottom - theApp.chrome.footerHeight();
    InvalidateRect(theApp.hwnd, &rc, FALSE);
    // Paints at once instead of when the message queue runs empty.
    UpdateWindow(theApp.hwnd);
    theApp.modalCaret.refresh();
}

// Clears the state of both modes, whichever is in use. The held key sequence belongs to the
// router, not the tab, and is left alone.
void KeyRouter::resetKeyboardStates(Tab& t) {
    theApp.emacsMode.reset(t);
    theApp.vim.reset(t);
}

void KeyRouter::emacsSearchFindChanged() {
    theApp.emacsMode.searchFieldChanged();
}

void KeyRouter::endIncrementalSearch() {
    theApp.emacsMode.endSearch();
}

void KeyRouter::tabCreated(Tab& t) {
    resetKeyboardStates(t);
}

}  // namespace tamsor::shell
