// Menus, pop-up menus, and the keyboard-mode, language and newline commands.
#include "shell/menus.h"

#include <string>
#include <vector>

#include "app/lines.h"
#include "app/titles.h"
#include "commands/menus.h"
#include "document/delimited.h"
#include "document/document.h"
#include "document/keep.h"
#include "document/language.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/language_icons.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"

namespace tamsor::shell {

namespace {

using commands::MenuItem;
using commands::RadioMenu;

// Which nested View submenu holds this command, judged by the id ranges of the radio marks.
int radioMenuOf(commands::CommandId id) {
    // The settings affect which item each mark checks; here only the id range and the menu of a
    // mark are used.
    const auto& s = theApp.settings;
    for (const auto& mark :
         commands::ViewRadioMarks(s.tabFontSize, s.footerFontSize, s.lineHeight, s.fontQuality)) {
        // Both ends of the range belong to it.
        if (id >= mark.first && id <= mark.last) return static_cast<int>(mark.menu);
    }
    // A submenu without radio marks; buildMenu then records nothing for it.
    return -1;
}

// Builds the menu depth first. A submenu belongs to the menu it is appended to and is destroyed
// with it, so only the outermost handle needs an owner.
HMENU buildMenu(const std::vector<MenuItem>& items) {
    HMENU m = CreatePopupMenu();
    if (!m) logLastError("CreatePopupMenu");
    for (const MenuItem& it : items) {
        switch (it.kind) {
            case MenuItem::Kind::Command:
                appendMenu(m, MF_STRING, it.id, it.label);
                break;
            case MenuItem::Kind::Separator:
                appendMenu(m, MF_SEPARATOR, 0, "");
                break;
            case MenuItem::Kind::Submenu: {
                HMENU sub = buildMenu(it.children);
                appendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), it.label);
                // An empty submenu has no first item to judge by. Otherwise the first child's id
                // stands for the whole submenu, so radio items must come first in it.
                if (!it.children.empty()) {
                    if (const int k = radioMenuOf(it.children.front().id); k >= 0) {
                        // A borrowed handle, kept so that markViewMenu can reach the submenu; the
                        // parent menu still owns it.
                        theApp.menus.nested[static_cast<std::size_t>(k)] = sub;
                    }
                }
                break;
            }
        }
    }
    return m;
}

// Returns null after logging when the menu cannot be created, so callers test the result. Items
// keep the order of the list, which showLanguageMenu needs to place its icons.
HMENU popupMenu(const std::vector<commands::PopupItem>& items) {
    HMENU m = CreatePopupMenu();
    if (!m) {
        logLastError("CreatePopupMenu");
        return nullptr;
    }
    for (const auto& it : items)
        appendMenu(m, MF_STRING | (it.checked ? MF_CHECKED : 0), it.id, it.label);
    return m;
}

void showPopup(const std::vector<commands::PopupItem>& items) {
    if (HMENU m = popupMenu(items)) popupAt(m, theApp.hwnd);
}

// Puts the document's text back into the source view without marking it changed.
void putSourceText(Tab& t) {
    // The flag has to be up before the text goes in and stays up until the function returns.
    const ScopedFlag suppress(theApp.suppressChange);
    streamText(t.edit, app::ControlText(t.d->Text));
}

}  // namespace

void setupMenu() {
    Menus& menus = theApp.menus;
    // A second call changes nothing while the bar exists. After a failed CreateMenu the bar is
    // still empty, so a later call tries again.
    if (menus.bar) return;
    menus.bar.reset(CreateMenu());
    if (!menus.bar) {
        logLastError("CreateMenu");
        return;
    }
    const auto& tree = commands::MenuTree();
    // Stops at the shorter of the two, so a longer tree cannot write past the strip.
    for (std::size_t i = 0; i < tree.size() && i < menus.strip.size(); ++i) {
        menus.strip[i] = buildMenu(tree[i].items);
        appendMenu(menus.bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(menus.strip[i]),
                   tree[i].title);
    }
}

void destroyMenus() {
    // Replacing the whole struct also clears the borrowed handles in strip and nested, which would
    // otherwise outlive their menus, and lets setupMenu build anew.
    theApp.menus = Menus{};
}

void markViewMenu() {
    const auto& s = theApp.settings;
    for (const auto& mark :
         commands::ViewRadioMarks(s.tabFontSize, s.footerFontSize, s.lineHeight, s.fontQuality)) {
        // A submenu that was never recorded is null and is skipped.
        if (HMENU m = theApp.menus.nested[static_cast<std::size_t>(mark.menu)]) {
            // Checks one item and clears the others from first to last, so the old mark needs no
            // separate removal.
            CheckMenuRadioItem(m, mark.first, mark.last, mark.checked, MF_BYCOMMAND);
        }
    }
    // Index 2 is the third menu of commands::MenuTree, so reordering that tree means changing this
    // index too.
    theApp.session.markMenu(theApp.menus.strip[2]);
}

void showFontMenu() {
    showPopup(commands::FontPopup(theApp.settings.fontFace));
}

void showZoomMenu() {
    showPopup(commands::ZoomPopup(theApp.settings.zoom));
}

void showNewlineMenu() {
    if (Tab* t = theApp.activeTab()) showPopup(commands::NewlinePopup(t->d->Newline));
}

void showLanguageMenu() {
    Tab* t = theApp.activeTab();
    if (!t) return;
    const auto items = commands::LanguagePopup(document::kLanguageNames, t->d->Language);
    // Built here rather than through showPopup, because the icons have to be set between building
    // the menu and showing it.
    HMENU m = popupMenu(items);
    if (!m) return;
    // Item k is language k of the list.
    for (std::size_t k = 0; k < items.size(); ++k) {
        setLanguageMenuIcon(theApp.chrome.icons(), m, static_cast<UINT>(k),
                            document::kLanguageNames[k]);
    }
    popupAt(m, theApp.hwnd);
}

namespace {

// The encodings' names in menu order.
std::vector<std::string_view> encodingNames() {
    // Built once and kept for the life of the program: the views returned below point into these
    // strings and would dangle if the vector were local.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const document::Encoding e : document::kEncodings) {
            v.push_back(document::EncodingString(e));
        }
        return v;
    }();
    return {names.begin(), names.end()};
}

int encodingIndex(document::Encoding e) {
    for (std::size_t i = 0; i < std::size(document::kEncodings); ++i) {
        if (document::kEncodings[i] == e) return static_cast<int>(i);
    }
    // An encoding outside the list counts as the first one.
    return 0;
}

}  // namespace

void showEncodingMenu() {
    Tab* t = theApp.activeTab();
    if (!t) return;
    HMENU m = CreatePopupMenu();
    if (!m) {
        logLastError("CreatePopupMenu");
        return;
    }
    for (const auto& sub :
         commands::EncodingPopup(encodingNames(), encodingIndex(t->d->Encoding))) {
        HMENU items = popupMenu(sub.items);
        // A submenu that cannot be created is left out; the others still show.
        if (!items) continue;
        // A reopen needs the file on disk.
        const UINT disabled =
            sub.items.front().id == commands::kCmdReopenAsFirst && t->d->Path.empty() ? MF_GRAYED
                                                                                      : 0;
        // From here the submenu belongs to m, so m alone is passed on to be shown.
        appendMenu(m, MF_POPUP | disabled, reinterpret_cast<UINT_PTR>(items), sub.label);
    }
    popupAt(m, theApp.hwnd);
}

void toggleKeys() {
    // A half-typed sequence means nothing in the next mode, so the pending prefix and the key
    // states of every tab, not just the active one, are cleared before the mode changes.
    theApp.keys.resetBindingPrefix();
    for (auto& t : theApp.tabs) theApp.keys.resetKeyboardStates(*t);
    theApp.settings.keyMode = commands::NextKeyMode(theApp.settings.keyMode);
    updateFooter();
    layout();
    saveSettings();
}

void languageCommand(Tab& t, int index) {
    auto& d = *t.d;
    const auto plan =
        commands::PlanLanguageCommand(d.Table, d.Visual, index, document::kLanguageNames);
    // No plan means the command changes nothing, so the tab is left untouched.
    if (!plan) return;
    if (plan->leaveMode) {
        // The sync comes first: putSourceText overwrites the control from the document's text, and
        // Table and Visual must still describe the view being left.
        syncTab(t);
        putSourceText(t);
        applyLineHeight(t.edit);
        d.Table = false;
        d.Visual = false;
    }
    d.Language = plan->language;
    if (plan->parseDelimited) {
        syncTab(t);
        // A text that does not parse stays in text mode; the error is not shown.
        d.Table = theApp.tableView.load(t) && !d.Data.empty();
        theApp.tableView.refresh(t);
    }
    // Comes after Table, Visual and Language are settled, since they decide the view.
    activateView(t);
    updateFooter();
    startTimer(theApp.hwnd, kTimerColor, kColorAfterSwitch);
}

void reopenAsCommand(Tab& t, int index) {
    // The index is checked before it is used on the encoding table.
    if (index < 0 || index >= static_cast<int>(std::size(document::kEncodings))) return;
    if (t.d->Path.empty() || t.d->Visual) return;
    const document::Encoding encoding = document::kEncodings[static_cast<std::size_t>(index)];
    // Synced before Dirty is read and before the reload replaces the text.
    syncTab(t);
    // Only unsaved changes raise the question, and No is the default button, so pressing Enter
    // keeps them.
    if (t.d->Dirty &&
        mbox(theApp.hwnd, app::ReopenQuestion(t.d->Title, document::EncodingString(encoding)),
             app::kAppName, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES) {
        return;
    }
    // On failure the function ends before the encoding is marked as chosen or the file is
    // remembered.
    if (!reloadTab(t, encoding)) {
        showError(theApp.hwnd, app::OpenFailure(t.d->Path));
        return;
    }
    t.encodingChosen = true;
    theApp.diskWatch.remember(t);
}

void convertToCommand(Tab& t, int index) {
    // The command works on positions in the encoding list, so it gets a local index, which is
    // written back as an encoding only when the command accepts.
    int encoding = encodingIndex(t.d->Encoding);
    if (!commands::ApplyConvertCommand(encoding, t.d->Dirty, index,
                                       static_cast<int>(std::size(document::kEncodings)))) {
        return;
    }
    t.d->Encoding = document::kEncodings[static_cast<std::size_t>(encoding)];
    // Saved, the file is in the new encoding; until then it is still read as it was.
    t.encodingChosen = false;
    updateTabTitle(t);
    updateFooter();
}

void newlineCommand(Tab& t, int index) {
    auto& d = *t.d;
    // True when some break in the source differs from the document's newline style; choosing the
    // style already shown can then still be a real change.
    const bool mixed = !document::BreaksAllAre(d.Source, d.Newline);
    if (!commands::ApplyNewlineCommand(d.Newline, d.RewriteBreaks, d.Dirty, index, mixed)) return;
    updateTabTitle(t);
    updateFooter();
}

}  // namespace tamsor::shell
