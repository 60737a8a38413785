// Tabs and files.
#include "shell/tabs.h"

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shellapi.h>

#include <algorithm>

#include "app/lines.h"
#include "app/same_file.h"
#include "app/tab_order.h"
#include "app/titles.h"
#include "document/language.h"
#include "platform/platform.h"
#include "platform/win32/system_dll.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/disk_watch.h"
#include "shell/failure_log.h"
#include "shell/recovery.h"
#include "shell/richedit.h"
#include "shell/winapi.h"
#include "shell/window.h"

namespace tamsor::shell {
namespace {

constexpr DWORD kEditStyle = WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE |
                             ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
// The visual view wraps its lines: no horizontal scrolling.
constexpr DWORD kVisualStyle = WS_CHILD | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                               ES_NOHIDESEL | ES_WANTRETURN;
// The grid asks the table view for the text of the cells it paints (LVS_OWNERDATA): 20000 rows
// are shown at once instead of being copied into the control one by one.
constexpr DWORD kTableStyle =
    WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
constexpr DWORD kTableExStyle = LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT;
// The size views are created with; layout gives them their place.
constexpr int kInitialSize = 100;
// At most this many files of one drop are opened.
constexpr UINT kMaxDroppedFiles = 64;
// DragQueryFileW's index that asks for the number of files.
constexpr UINT kDropFileCount = 0xFFFFFFFF;
// Room for the longest path the file dialogs return.
constexpr std::size_t kFileNameUnits = 32768;
constexpr DWORD kEventMask = ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE;
// Room for the largest document in UTF-16 units, with every break as CR LF.
constexpr long kTextLimit = 0x7FFFFFFE;

// Puts a whole text into a view with change tracking suppressed; the snapshots the engines keep
// are dropped by the EN_CHANGE this sends.
void putText(HWND edit, std::string_view text) {
    const ScopedFlag suppress(theApp.suppressChange);
    const std::u16string units = app::ControlText(text);
    showCertainScrollBars(edit, units);
    streamText(edit, units);
}

// Texts from this many units on show their load in the footer.
constexpr std::size_t kLoadProgressFrom = 256 * 1024;
// The footer's percent is painted again at most this often while a text loads.
constexpr ULONGLONG kLoadPaintEveryMs = 100;
// Paint messages handled at most per look during a load (each paint validates its window).
constexpr int kLoadPaintsPerLook = 64;

// Paints every window of ours that is waiting for it, except the view taking the text.
void paintWaiting(HWND loading) {
    MSG msg;
    for (int i = 0; i < kLoadPaintsPerLook &&
                    PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT);
         ++i) {
        if (msg.hwnd == loading) {
            ValidateRect(loading, nullptr);
            continue;
        }
        DispatchMessageW(&msg);
    }
}

// Puts a new tab's text into its source view. A long text streams in for seconds under Wine:
// meanwhile the view is hidden (it is asked nothing and paints nothing half-filled), the footer
// shows how much was read, and the rest of the window keeps painting.
void loadText(Tab& t) {
    const ScopedFlag suppress(theApp.suppressChange);
    const std::u16string units = app::ControlText(t.d->Text);
    showCertainScrollBars(t.edit, units);
    if (units.size() < kLoadProgressFrom) {
        streamText(t.edit, units);
        return;
    }
    const bool shown = IsWindowVisible(t.edit) != FALSE;
    const bool focused = GetFocus() == t.edit;
    if (shown) ShowWindow(t.edit, SW_HIDE);
    theApp.chrome.setLoadProgress(0);
    paintWaiting(t.edit);
    ULONGLONG last = GetTickCount64();
    streamText(t.edit, units, [&](std::size_t done, std::size_t total) {
        const ULONGLONG now = GetTickCount64();
        // The last piece always shows: the control's own layout of the text follows it.
        if (total == 0 || (now - last < kLoadPaintEveryMs && done < total)) return;
        last = now;
        theApp.chrome.setLoadProgress(static_cast<int>(done * 100 / total));
        paintWaiting(t.edit);
    });
    theApp.chrome.setLoadProgress(std::nullopt);
    if (shown) ShowWindow(t.edit, SW_SHOW);
    if (focused) SetFocus(t.edit);
    theApp.gutter.repaint();
}

int indexOf(const Tab& t) {
    for (std::size_t i = 0; i < theApp.tabs.size(); ++i) {
        if (theApp.tabs[i].get() == &t) return static_cast<int>(i);
    }
    return -1;
}

// The path of every tab's document, in tab order ("" for unsaved ones).
std::vector<std::string> openPaths() {
    std::vector<std::string> paths;
    paths.reserve(theApp.tabs.size());
    for (const auto& t : theApp.tabs) paths.push_back(t->d->Path);
    return paths;
}

Error nulError() {
    return Error("このファイルにはエディターで表示できないNUL文字(U+0000)が含まれています");
}

// Makes a tab's three views (still empty and hidden), with the features' subclasses and the
// theme.
void makeViews(Tab& t) {
    const auto view = [](const wchar_t* cls, DWORD style) {
        return createChild({.cls = cls,
                            .style = style,
                            .width = kInitialSize,
                            .height = kInitialSize,
                            .parent = theApp.hwnd});
    };
    t.edit = view(MSFTEDIT_CLASS, kEditStyle);
    installWordMoves(t.edit);
    setTextLimit(t.edit, kTextLimit);
    setEventMask(t.edit, kEventMask);
    applyWrap(t.edit);
    t.visual = view(MSFTEDIT_CLASS, kVisualStyle);
    installWordMoves(t.visual);
    setTextLimit(t.visual, kTextLimit);
    setEventMask(t.visual, kEventMask);
    t.table = view(WC_LISTVIEWW, kTableStyle);
    SendMessageW(t.table, LVM_SETEXTENDEDLISTVIEWSTYLE, kTableExStyle, kTableExStyle);
    // The features put their subclasses on the views and reset their states for the tab.
    theApp.announceTabCreated(t);
    applyTheme(t);
}

// Makes a tab at the end of the strip, with its views unless it waits to be shown first (a tab
// the session restored: two rich edits and a list view per tab are most of a start's cost).
Tab& makeTab(std::unique_ptr<document::Document> doc, bool withViews = true) {
    auto tab = std::make_unique<Tab>();
    tab->d = std::move(doc);
    Tab& t = *tab;
    theApp.tabs.push_back(std::move(tab));
    const int index = static_cast<int>(theApp.tabs.size()) - 1;
    std::wstring itemText = wide(t.d->Title);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = itemText.data();
    SendMessageW(theApp.tabCtl, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    if (withViews) makeViews(t);
    return t;
}

// Puts the document's text into the views of the active tab, which is laid out already.
void showText(Tab& t) {
    if (t.d->Table) theApp.tableView.fill(t);
    loadText(t);
    setModify(t.edit, false);
    updateFooter();
}

// Makes a tab for a document and shows it. The text goes into the control last, when the
// control already has its final size, fonts, colours, line height, zoom and wrap, and the
// scroll bars a long text is sure to need: Wine's rich edit lays the whole text out again on
// each of those changes after the text is in (seconds per MiB), and once more when a scroll bar
// appears.
void addTab(std::unique_ptr<document::Document> doc) {
    // The text is kept aside until the control has taken everything else.
    std::string text = std::move(doc->Text);
    doc->Text.clear();
    Tab& t = makeTab(std::move(doc));
    // Active and laid out while still empty, so the control has its final size.
    switchTab(indexOf(t));
    t.d->Text = std::move(text);
    showText(t);
}

}  // namespace

void newTab(std::string_view text, std::string_view title) {
    auto d = std::make_unique<document::Document>();
    d->Text = std::string(text);
    d->Title = title.empty() ? app::UntitledTitle(theApp.tabs.size()) : std::string(title);
    d->Encoding = document::Encoding::UTF8;
    d->Newline = std::string(1, '\n');  // (GCC 12 warns wrongly on assigning "\n")
    d->Language = "Plain Text";
    d->Original = d->Text;
    addTab(std::move(d));
}

void newUnsavedTab(std::string_view text, std::string_view title) {
    newTab(text, title);
    Tab& t = *theApp.tabs.back();
    t.d->Dirty = true;
    setModify(t.edit, true);
    updateTabTitle(t);
    titleBar();
}

namespace {

// After a tab's text was put in anew: its title, and when it is shown, the title bar, the
// footer, the gutter and the chrome. True when the tab is the active one.
bool showNewText(Tab& t) {
    updateTabTitle(t);
    if (&t != theApp.activeTab()) return false;
    titleBar();
    updateFooter();
    theApp.gutter.repaint();
    theApp.chrome.invalidate();
    return true;
}

}  // namespace

void setTabText(Tab& t, std::string_view text) {
    t.d->Text = std::string(text);
    t.d->Original = t.d->Text;
    t.d->Dirty = false;
    putText(t.edit, t.d->Text);
    setModify(t.edit, false);
    selectRange(t.edit, 0, 0);
    (void)showNewText(t);
}

// Opens a file in a new tab, or switches to the tab that has it; false with nothing changed
// when it cannot be opened, and then the failure is shown unless `quiet`.
bool openFile(std::string_view path, bool quiet) {
    std::wstring w = wide(path);
    const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return false;
    full.resize(got);
    const std::string abs = utf8(full);

    // Any spelling of an open file (letter case, a short name, a link) switches to its tab.
    if (const int open = app::SameFileIndex(openPaths(), abs); open >= 0) {
        switchTab(open);
        theApp.session.noteRecent(theApp.tabs[static_cast<std::size_t>(open)]->d->Path);
        return true;
    }
    auto opened = document::Open(abs, platform::decodeSJIS);
    if (!opened) {
        if (!quiet) showError(theApp.hwnd, app::OpenFailure(opened.error().message()));
        return false;
    }
    if (app::ContainsNul(opened.value().Text)) {
        // Dropping or replacing the characters would change the file on the next save.
        if (!quiet) showError(theApp.hwnd, app::OpenFailure(nulError().message()));
        return false;
    }
    addTab(std::make_unique<document::Document>(std::move(opened.value())));
    theApp.diskWatch.remember(*theApp.tabs.back());
    startTimer(theApp.hwnd, kTimerColor, kColorAfterSwitch);
    theApp.session.noteRecent(abs);
    return true;
}

void openPath(std::string_view path) {
    (void)openFile(path, false);
}

bool openPathQuietly(std::string_view path) {
    return openFile(path, true);
}

Tab& addWaitingTab(const std::string& path) {
    auto d = std::make_unique<document::Document>();
    d->Path = path;
    d->Title = platform::BaseName(path);
    d->Language = document::LanguageForPath(path);
    return makeTab(std::move(d), false);
}

bool readWaitingTab(Tab& t, std::optional<document::Encoding> as, bool table) {
    auto opened = as ? document::OpenAs(t.d->Path, *as, platform::decodeSJIS)
                     : document::Open(t.d->Path, platform::decodeSJIS);
    if (!opened || app::ContainsNul(opened.value().Text)) return false;
    opened.value().Title = t.d->Title;
    // The grid is built only for a tab shown as a table (the rows stay for a later toggle).
    opened.value().Table = opened.value().Table && table;
    *t.d = std::move(opened.value());
    theApp.diskWatch.remember(t);
    showText(t);
    // The tab was shown as text while it was empty.
    if (t.d->Table) activateView(t);
    startTimer(theApp.hwnd, kTimerColor, kColorAfterSwitch);
    return true;
}

void moveTab(int from, int to) {
    const int n = static_cast<int>(theApp.tabs.size());
    if (from < 0 || from >= n || to < 0 || to >= n) return;
    if (from != to) {
        auto tab = std::move(theApp.tabs[static_cast<std::size_t>(from)]);
        theApp.tabs.erase(theApp.tabs.begin() + from);
        theApp.tabs.insert(theApp.tabs.begin() + to, std::move(tab));
        SendMessageW(theApp.tabCtl, TCM_DELETEITEM, static_cast<WPARAM>(from), 0);
        const Tab& t = *theApp.tabs[static_cast<std::size_t>(to)];
        std::wstring itemText = wide(app::TabItemText(t.d->Title, t.d->Dirty));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = itemText.data();
        SendMessageW(theApp.tabCtl, TCM_INSERTITEMW, static_cast<WPARAM>(to),
                     reinterpret_cast<LPARAM>(&item));
        // The moved tab stays the active one (its keyboard states are kept).
        theApp.active = -1;
    }
    switchTab(to);
}

Tab* openRecovered(const RecoveredDocument& r) {
    if (app::ContainsNul(r.text)) {
        showError(theApp.hwnd, app::OpenFailure(nulError().message()));
        return nullptr;
    }
    // A file already open keeps its tab; the copy then opens beside it as a new document.
    const app::RecoveredPlace place = app::PlaceRecovered(
        r.path, r.title, !r.path.empty() && app::SameFileIndex(openPaths(), r.path) >= 0);
    // With the file read as usual, a save still writes every line the user had not edited as
    // its old bytes.
    std::unique_ptr<document::Document> doc;
    if (!place.path.empty()) {
        if (auto opened = document::Open(place.path, platform::decodeSJIS);
            opened && !app::ContainsNul(opened.value().Text)) {
            doc = std::make_unique<document::Document>(std::move(opened.value()));
        }
    }
    if (!doc) {
        doc = std::make_unique<document::Document>();
        doc->Path = place.path;
        doc->Language = r.path.empty() ? "Plain Text" : document::LanguageForPath(r.path);
    }
    doc->Title = place.title;
    doc->Encoding = r.encoding;
    doc->Newline = r.newline;
    doc->Table = false;  // shown as text: the rows of the file on disk are not what was lost
    doc->Data.clear();
    doc->Text = r.text;
    addTab(std::move(doc));
    Tab& t = *theApp.tabs.back();
    theApp.diskWatch.remember(t);
    t.recoveredCopy = r.copyName;
    t.d->Dirty = true;
    setModify(t.edit, true);
    updateTabTitle(t);
    titleBar();
    theApp.chrome.invalidate();
    return &t;
}

bool reloadTab(Tab& t, std::optional<document::Encoding> as) {
    auto opened = as ? document::OpenAs(t.d->Path, *as, platform::decodeSJIS)
                     : document::Open(t.d->Path, platform::decodeSJIS);
    if (!opened || app::ContainsNul(opened.value().Text)) return false;
    document::Document& fresh = opened.value();
    auto& d = *t.d;
    const long caret = currentRange(t.edit).first;
    const long row = static_cast<long>(SendMessageW(t.edit, EM_EXLINEFROMCHAR, 0, caret));
    fresh.Title = d.Title;
    fresh.Table = d.Table;
    fresh.Visual = d.Visual;
    if (!d.Table) fresh.Data.clear();
    d = std::move(fresh);
    putText(t.edit, d.Text);
    setModify(t.edit, false);
    const long rows = static_cast<long>(SendMessageW(t.edit, EM_GETLINECOUNT, 0, 0));
    const long start = static_cast<long>(
        SendMessageW(t.edit, EM_LINEINDEX, static_cast<WPARAM>(std::min(row, rows - 1)), 0));
    if (start >= 0) selectRange(t.edit, start, start);
    if (d.Table) theApp.tableView.fill(t);
    if (showNewText(t)) startTimer(theApp.hwnd, kTimerColor, kColorAfterSwitch);
    return true;
}

void switchTab(int i) {
    if (i < 0 || i >= static_cast<int>(theApp.tabs.size())) return;
    // A tab the session restored gets its views when it is first shown.
    if (Tab& target = *theApp.tabs[static_cast<std::size_t>(i)]; !target.edit) makeViews(target);
    if (Tab* cur = theApp.activeTab();
        cur && cur != theApp.tabs[static_cast<std::size_t>(i)].get()) {
        theApp.keys.resetKeyboardStates(*cur);
    }
    theApp.keys.resetBindingPrefix();
    theApp.active = i;
    SendMessageW(theApp.tabCtl, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
    for (std::size_t k = 0; k < theApp.tabs.size(); ++k) {
        Tab& t = *theApp.tabs[k];
        const bool on = static_cast<int>(k) == i;
        show(t.edit, on && !t.d->Table && !t.d->Visual);
        show(t.table, on && t.d->Table);
        show(t.visual, on && !t.d->Table && t.d->Visual);
    }
    updateFooter();
    theApp.chrome.ensureActiveVisible();
    layout();
    startTimer(theApp.hwnd, kTimerColor, kColorAfterSwitch);
    Tab& shown = *theApp.tabs[static_cast<std::size_t>(i)];
    SetFocus(shown.activeView());
    titleBar();
    // A tab the session restored reads its file when it is first shown, laid out already.
    if (shown.waiting) theApp.session.bringIn(shown);
    theApp.session.changed();
}

void activateView(Tab& t) {
    theApp.keys.resetKeyboardStates(t);
    switchTab(theApp.active);
}

void titleBar() {
    Tab* t = theApp.activeTab();
    if (!t || !theApp.hwnd) return;
    setText(theApp.hwnd, app::WindowTitle(t->d->Path, t->d->Title, t->d->Dirty));
}

void updateFooter() {
    if (!theApp.activeTab()) return;
    theApp.keys.updateModeLabel();
    titleBar();
    theApp.chrome.invalidate();
}

void updateTabTitle(Tab& t) {
    const int i = indexOf(t);
    if (i < 0) return;
    std::wstring text = wide(app::TabItemText(t.d->Title, t.d->Dirty));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(theApp.tabCtl, TCM_SETITEMW, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(&item));
    theApp.chrome.invalidate();
}

void onChanged(HWND control) {
    if (!control) return;
    Tab* tab = nullptr;
    for (auto& t : theApp.tabs) {
        if (t->edit == control || t->visual == control) tab = t.get();
    }
    if (!tab) return;
    // The Vim and Emacs text snapshots are dropped here once their engines keep them.
    if (!theApp.formatting && control == tab->edit) Highlighter::noteEdit(*tab);
    if (theApp.suppressChange || theApp.formatting) return;
    if (control == tab->edit) {
        tab->d->Dirty = true;
        theApp.gutter.repaint();
        updateTabTitle(*tab);
        startTimer(theApp.hwnd, kTimerColor, kColorAfterEdit);
        startTimer(theApp.hwnd, kTimerOccurrences, kOccurrencesAfterEdit);
        if (tab == theApp.activeTab()) {
            titleBar();
            theApp.chrome.invalidate();
        }
    } else {
        tab->visualDirty = true;
        tab->d->Dirty = true;
        titleBar();
        theApp.chrome.invalidate();
    }
}

void syncTab(Tab& t) {
    if (&t == theApp.activeTab()) theApp.keys.resetBindingPrefix();
    auto& d = *t.d;
    if (d.Visual && t.visualDirty) {
        theApp.visualView.sync(t);
        return;
    }
    // The table view writes every committed cell into the text at once.
    if (d.Table) return;
    d.Text = getDocumentText(t.edit);
}

bool closeTab(int i) {
    theApp.keys.resetBindingPrefix();
    if (i < 0 || i >= static_cast<int>(theApp.tabs.size())) return true;
    Tab& t = *theApp.tabs[static_cast<std::size_t>(i)];
    // Closing another tab than the active one (its close box) leaves the active tab active,
    // even when saving it first shows the closed tab for a moment.
    const int wasActive = theApp.active;
    if (t.d->Dirty) {
        const int answer = mbox(theApp.hwnd, app::CloseTabQuestion(t.d->Title), app::kAppName,
                                MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) {
            switchTab(i);
            if (!saveCurrent(false)) return false;
        } else {
            // "保存しない": the user discarded the changes; no later start offers them again.
            removeRecovery(t);
        }
    }
    theApp.session.tabClosing(t, i);
    theApp.tableView.forgetTab(t);
    theApp.formatWindow.forgetTab(t);
    theApp.findInFiles.forgetTab(t);
    for (HWND w : {t.edit, t.visual, t.table}) {
        if (w) DestroyWindow(w);
    }
    theApp.tabs.erase(theApp.tabs.begin() + i);
    SendMessageW(theApp.tabCtl, TCM_DELETEITEM, static_cast<WPARAM>(i), 0);
    if (!theApp.tabs.empty()) {
        const int next = app::ActiveAfterClose(wasActive, i, static_cast<int>(theApp.tabs.size()));
        // A tab that stays active is not switched away from (its keyboard states stay).
        theApp.active = wasActive == i ? -1 : next;
        switchTab(next);
    } else {
        theApp.active = -1;
        newTab("", "");
    }
    return true;
}

bool closeAll() {
    theApp.keys.resetBindingPrefix();
    // Copies of tabs answered "保存しない" go only once the window really closes: a later
    // Cancel keeps those tabs open with their edits, and their copies with them.
    std::vector<Tab*> discarded;
    for (int i = static_cast<int>(theApp.tabs.size()) - 1; i >= 0; --i) {
        Tab& t = *theApp.tabs[static_cast<std::size_t>(i)];
        if (!t.d->Dirty) continue;
        const int answer = mbox(theApp.hwnd, app::CloseWindowQuestion(t.d->Title), app::kAppName,
                                MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) {
            switchTab(i);
            if (!saveCurrent(false)) return false;
        } else {
            discarded.push_back(&t);
        }
    }
    for (Tab* t : discarded) removeRecovery(*t);
    return true;
}

void handleDrop(HDROP drop) {
    const UINT count = DragQueryFileW(drop, kDropFileCount, nullptr, 0);
    for (UINT k = 0; k < count && k < kMaxDroppedFiles; ++k) {
        const UINT len = DragQueryFileW(drop, k, nullptr, 0);
        std::wstring name(len + 2, L'\0');
        const UINT got = DragQueryFileW(drop, k, name.data(), len + 2);
        name.resize(got);
        openPath(utf8(name));
    }
    DragFinish(drop);
}

std::string chooseFile(bool save, std::string_view proposed) {
    static constexpr wchar_t kFilter[] =
        L"All supported files\0"
        L"*.txt;*.md;*.csv;*.tsv;*.json;*.jsonl;*.xml;*.go;*.py;*.js;*.ts;*.cpp;*.h;*.html;*.css;"
        L"*.yaml;*.sql\0"
        L"All files\0*.*\0";  // the literal's own terminator ends the list
    std::wstring buf(kFileNameUnits, L'\0');
    const std::wstring p = wide(proposed);
    std::copy_n(p.begin(), std::min<std::size_t>(p.size(), buf.size() - 1), buf.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = theApp.hwnd;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buf.data();
    ofn.nMaxFile = static_cast<DWORD>(buf.size());
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // comdlg32 (and the printing DLLs it brings) loads with the first dialog, not at start.
    using FileDialog = BOOL(WINAPI*)(LPOPENFILENAMEW);
    using DialogError = DWORD(WINAPI*)();
    constexpr const wchar_t* kDialogs = L"comdlg32.dll";
    const auto dialog = platform::SystemFunction<FileDialog>(
        kDialogs, save ? "GetSaveFileNameW" : "GetOpenFileNameW");
    const auto dialogError =
        platform::SystemFunction<DialogError>(kDialogs, "CommDlgExtendedError");
    if (!dialog || !dialogError) {
        showError(theApp.hwnd, app::FileDialogFailure(CDERR_INITIALIZATION));
        return {};
    }
    if (dialog(&ofn)) {
        buf.resize(wcslen(buf.c_str()));
        return utf8(buf);
    }
    if (const DWORD code = dialogError(); code != 0) {
        showError(theApp.hwnd, app::FileDialogFailure(code));
    }
    return {};
}

bool saveCurrent(bool saveAs, std::string_view to) {
    if (theApp.saving) return false;
    const ScopedFlag saving(theApp.saving);
    Tab* t = theApp.activeTab();
    if (!t) return true;
    auto& d = *t->d;
    const bool visualChanges = d.Visual && t->visualDirty;
    syncTab(*t);
    writeRecovery(*t);
    if (visualChanges) putText(t->edit, d.Text);

    std::string target = to.empty() ? d.Path : std::string(to);
    if (to.empty() && (saveAs || d.Path.empty())) {
        target =
            chooseFile(true, app::SaveAsProposal(d.Title, document::SaveAsExtension(d.Language)));
        if (target.empty()) return false;
    }
    if (target != d.Path) {
        // Two tabs saving into one file would silently overwrite each other's edits.
        std::vector<std::string> others = openPaths();
        others[static_cast<std::size_t>(theApp.active)].clear();
        if (app::SameFileIndex(others, target) >= 0) {
            showError(theApp.hwnd, app::SaveFailure(app::HeldByAnotherTab(target)));
            return false;
        }
    }
    // Another program's change to the file is not overwritten unseen.
    if (target == d.Path && !theApp.diskWatch.confirmSave(*t)) return false;
    if (Status saved = d.Save(target, platform::encodeSJIS); !saved) {
        showError(theApp.hwnd, app::SaveFailure(saved.error().message()));
        return false;
    }
    removeRecovery(*t);
    theApp.diskWatch.remember(*t);
    setModify(t->edit, false);
    t->visualDirty = false;
    updateTabTitle(*t);
    updateFooter();
    theApp.session.noteRecent(d.Path);
    return true;
}

bool writeCopy(std::string_view to, bool overwrite, std::string& said) {
    Tab* t = theApp.activeTab();
    if (!t) return true;
    auto& d = *t->d;
    // A document without a file takes the name, as Vim names an unnamed buffer.
    if (d.Path.empty()) return saveCurrent(true, to);
    const std::string target(to);
    if (app::SameFileIndex({d.Path}, target) == 0) return saveCurrent(false);
    std::vector<std::string> others = openPaths();
    if (app::SameFileIndex(others, target) >= 0) {
        showError(theApp.hwnd, app::SaveFailure(app::HeldByAnotherTab(target)));
        return false;
    }
    if (!overwrite && GetFileAttributesW(wide(target).c_str()) != INVALID_FILE_ATTRIBUTES) {
        said = "ファイルが既に存在します（:w! で上書き）: " + target;
        return false;
    }
    if (theApp.saving) return false;
    const ScopedFlag saving(theApp.saving);
    syncTab(*t);
    // A copy of the document writes the file; the tab keeps its own file and stays as it was.
    document::Document copy = d;
    if (Status saved = copy.Save(target, platform::encodeSJIS); !saved) {
        showError(theApp.hwnd, app::SaveFailure(saved.error().message()));
        return false;
    }
    said = "\"" + target + "\" に書き込みました";
    return true;
}

}  // namespace tamsor::shell
