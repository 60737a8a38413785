// The Emacs keyboard mode in the window.
#include "shell/emacs_mode.h"

#include <string>
#include <vector>

#include "emacs/buffer_menu.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// Connects the window to the Emacs engine: it wraps document views in text ports, hands key
// routing an adapter for one tab, and lends the find bar to incremental search and the minibuffer
// as their input field. A key typed in that field enters through searchKey, where a running
// minibuffer goes before a search; edits of the field come back through searchFieldChanged.
// Search, minibuffer and macro live in one record shared by the tabs, so the field's handlers
// first check that the running one belongs to the active tab.
std::u16string fieldText(HWND field) {
    const int n = GetWindowTextLengthW(field);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    w.resize(static_cast<std::size_t>(GetWindowTextW(field, w.data(), n + 1)));
    return std::u16string(w.begin(), w.end());
}

// The copy supplies the terminating null that a string_view may lack. Setting the text raises the
// field's change notification, so searchFieldChanged can run before this returns.
void setField(HWND field, std::u16string_view text) {
    const std::wstring w(text.begin(), text.end());
    SetWindowTextW(field, w.c_str());
}

/// The shell's services with messages in the footer instead of a box ("3件を置換しました").
class FooterServices final : public port::Services {
public:
    explicit FooterServices(port::Services& base) : base_(base) {}
    void Beep() override { base_.Beep(); }
    void ShowMessage(std::string_view text) override { theApp.keys.showNotice(std::string(text)); }
    void ModeChanged() override { base_.ModeChanged(); }
    std::optional<std::uint32_t> SetClipboard(std::u16string_view text) override {
        return base_.SetClipboard(text);
    }
    std::optional<port::ClipboardText> GetClipboard() override { return base_.GetClipboard(); }
    std::uint32_t ClipboardSequence() override { return base_.ClipboardSequence(); }

private:
    // Borrowed: the wrapper lives for one key in minibufferKey, while the services it wraps are a
    // member of EmacsMode.
    port::Services& base_;
};

}  // namespace

RichEditPort& EmacsMode::port(HWND view) {
    // Views of closed tabs are gone; their ports go with them.
    std::erase_if(ports_, [](const auto& entry) { return !IsWindow(entry.first); });
    // For a view seen for the first time, operator[] inserts a null pointer, which the next line
    // fills. The map owns each port through a pointer, so adding views does not move the existing
    // ports.
    std::unique_ptr<RichEditPort>& p = ports_[view];
    if (!p) p = std::make_unique<RichEditPort>(view);
    return *p;
}

// No pending argument is nullopt rather than a number, so it stays distinct from a count that was
// typed.
std::optional<int> EmacsMode::argument(const Tab* t) {
    if (!t || !t->emacs.HasArgument()) return std::nullopt;
    return static_cast<int>(t->emacs.Count());
}

bool EmacsMode::marked(const Tab* t) {
    return t && t->emacs.Marked();
}

routing::KeyEngine* EmacsMode::engine(Tab& t) {
    // Installed once, on the first call. The callback captures `this`, so the object must stay at
    // its address while shared_ can call it.
    if (!shared_.otherTexts) {
        // M-/ goes on into the other tabs' words.
        shared_.otherTexts = [this] {
            std::vector<std::u16string> out;
            const Tab* active = theApp.activeTab();
            for (const auto& tab : theApp.tabs) {
                if (tab.get() == active || tab->d->Table) continue;
                out.push_back(port(tab->documentView()).Text());
            }
            return out;
        };
    }
    // The adapter is bound to one tab's state and view, so it is rebuilt on each call. emplace
    // destroys the previous one, which is why a returned pointer must not be kept.
    adapter_.emplace(t.emacs, port(t.documentView()), services_, shared_);
    return &*adapter_;
}

// The result tells the caller whether to go on: minibufferKey passes an id refused here to
// appCommand.
bool EmacsMode::command(commands::CommandId id) {
    switch (id) {
        case commands::kCmdEmacsSearch:
            beginSearchBar();
            return true;
        case commands::kCmdEmacsBufferMenu:
            bufferMenu();
            return true;
        case commands::kCmdEmacsMinibuffer:
            beginMinibufferBar();
            return true;
        case commands::kCmdEmacsKbdMacro:
            // Goes through key routing instead of playMacro below, which needs a `feed` function
            // to deliver the keys.
            theApp.keys.playMacro();
            return true;
        default:
            return false;
    }
}

void EmacsMode::playMacro(const std::function<void(const emacs::MacroKey&)>& feed) {
    emacs::PlayMacro(shared_, feed);
}

void EmacsMode::beginSearchBar() {
    // The engine began the search; the find bar is its minibuffer, shown for finding with an
    // empty field (which restores the selection the search began with).
    showingSearchBar_ = true;
    // show() ends a running search or minibuffer as part of opening the bar. The flag makes
    // endSearch ignore that, or the search just begun would be lost.
    theApp.findBar.show(false);
    showingSearchBar_ = false;
    setField(theApp.findBar.findEdit, u"");
    // Set last, because show() puts the bar's ordinary label back and the change notification
    // writes the label too.
    setText(theApp.findBar.findLabel, std::string(emacs::kSearchLabel));
}

void EmacsMode::beginMinibufferBar() {
    // The find bar as the minibuffer of goto-line and query-replace: an empty field under the
    // prompt.
    showingSearchBar_ = true;
    theApp.findBar.show(false);
    showingSearchBar_ = false;
    // show() may have filled the field with the last search text. With the minibuffer running,
    // searchFieldChanged ignores this clearing.
    setField(theApp.findBar.findEdit, u"");
    setText(theApp.findBar.findLabel, std::string(shared_.minibuffer.Label()));
    theApp.chrome.invalidate();
}

bool EmacsMode::minibufferKey(std::string_view stroke) {
    emacs::Minibuffer& minibuffer = shared_.minibuffer;
    Tab* t = theApp.activeTab();
    // The owner is recognised by the address of the tab's Emacs state, so a minibuffer begun in
    // one tab takes no keys while another is active.
    if (!t || !minibuffer.Running() || minibuffer.Tab() != &t->emacs || !theApp.findBar.visible) {
        return false;
    }
    HWND field = theApp.findBar.findEdit;
    FooterServices footer(services_);
    const emacs::MinibufferKeyResult r =
        minibuffer.Key(port(t->documentView()), footer, stroke, fieldText(field));
    if (!r.taken) return false;
    if (r.setField) {
        setField(field, *r.setField);
        // A start of -1 leaves nothing selected, so the next typed character does not replace the
        // text just put in.
        SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    }
    // The bar is closed before r.command runs below. In the other order, a command that opens the
    // bar again, such as the search, would have it hidden at once.
    if (r.ended) {
        setText(theApp.findBar.findLabel, std::string(emacs::kSearchLabel));
        theApp.findBar.hide();
        SetFocus(t->documentView());
    } else {
        setText(theApp.findBar.findLabel, std::string(minibuffer.Label()));
    }
    // What a command run by M-x asks for (save, open, the search...).
    if (r.command != commands::kCmdNone && !command(r.command)) appCommand(r.command);
    theApp.chrome.invalidate();
    return true;
}

std::string EmacsMode::minibufferPrompt() const {
    return shared_.minibuffer.Running() ? std::string(shared_.minibuffer.Label()) : std::string();
}

bool EmacsMode::searchKey(std::string_view stroke) {
    // The minibuffer's answer is final: a key it refuses is not offered to the search.
    if (shared_.minibuffer.Running()) return minibufferKey(stroke);
    emacs::Search& search = shared_.search;
    Tab* t = theApp.activeTab();
    if (!t || !search.Running() || search.Tab() != &t->emacs || !theApp.findBar.visible) {
        return false;
    }
    HWND field = theApp.findBar.findEdit;
    const emacs::SearchKeyResult r = search.Key(port(t->documentView()), stroke, fieldText(field));
    if (!r.taken) return false;
    if (r.setField) {
        // The change notification searches again.
        setField(field, *r.setField);
        SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    } else {
        // Only needed when the field is unchanged; otherwise searchFieldChanged sets the label
        // after searching again.
        setText(theApp.findBar.findLabel, std::string(search.Label()));
    }
    if (r.ended) theApp.findBar.hide();
    return true;
}

void EmacsMode::searchFieldChanged() {
    if (shared_.minibuffer.Running()) return;  // an answer, not a search text
    emacs::Search& search = shared_.search;
    const std::u16string field = fieldText(theApp.findBar.findEdit);
    Tab* t = theApp.activeTab();
    if (!t || !search.Running() || search.Tab() != &t->emacs || !theApp.findBar.visible) {
        // No search of this tab: the text is only remembered for the next Ctrl+S.
        search.Remember(field);
        return;
    }
    // Change both moves the search on to the new text and returns the label for its outcome.
    setText(theApp.findBar.findLabel, std::string(search.Change(port(t->documentView()), field)));
}

// Search and minibuffer share the one field, so both end together. The early return covers the
// moments when beginSearchBar or beginMinibufferBar is itself opening the bar.
void EmacsMode::endSearch() {
    if (showingSearchBar_) return;
    shared_.search.End();
    shared_.minibuffer.End();
}

void EmacsMode::reset(Tab& t) {
    // The visibility check matters because hide() also moves the keyboard focus to the text.
    if (t.emacs.Reset(shared_) && theApp.findBar.visible) theApp.findBar.hide();
}

void EmacsMode::bufferMenu() {
    Tab* t = theApp.activeTab();
    if (!t) return;
    std::vector<std::string> titles;
    // Titles are collected in tab order, so an index given back by BufferMenuChoice is also an
    // index into theApp.tabs.
    for (const auto& tab : theApp.tabs) titles.push_back(tab->d->Title);
    const auto current = static_cast<std::size_t>(theApp.active);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const emacs::MenuItem& item : emacs::BufferMenu(titles, current)) {
        const std::wstring label = wide(item.label);
        AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : 0), item.id, label.c_str());
    }
    POINT at{12, 12};
    ClientToScreen(t->documentView(), &at);
    // TPM_RETURNCMD makes the call return the chosen item's id instead of sending a command
    // message; dismissing the menu gives 0. BufferMenuChoice turns the id into a tab index, or
    // into nothing, in which case the tab stays.
    const auto chosen = static_cast<commands::CommandId>(
        TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, theApp.hwnd, nullptr));
    DestroyMenu(menu);
    if (const auto index = emacs::BufferMenuChoice(chosen, theApp.tabs.size())) {
        switchTab(static_cast<int>(*index));
    }
}

}  // namespace tamsor::shell
