// The session: written within a second of a change and at exit, restored at start, the recent
// files submenu and the closed tabs.
#include "shell/session.h"

#include <richedit.h>

#include <algorithm>

#include "app/lines.h"
#include "app/titles.h"
#include "commands/command_ids.h"
#include "commands/menus.h"
#include "document/document.h"
#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/line_numbers.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// A callback timer of the main window; an id of its own so that it never replaces another.
constexpr UINT_PTR kTimerSession = 0x5E55;
constexpr UINT kSessionDelay = 1000;
// Closes the restored tabs whose file could not be read when they were first shown.
constexpr UINT_PTR kTimerUnreadable = 0x5E56;
// Room beside a missing recent file's text in its menu item (besides the check mark's).
constexpr int kMenuTextMargin = 6;
// A session file larger than this is not one this editor wrote.
constexpr std::size_t kMaxSessionBytes = 16 * 1024 * 1024;

bool knownEncoding(std::string_view name) {
    // Every name the document layer prints for its encodings (values past the last print as
    // UTF-8).
    for (int e = 0; e < 32; ++e) {
        if (document::EncodingString(static_cast<document::Encoding>(e)) == name) return true;
    }
    return false;
}

bool isDelimited(const document::Document& d) {
    return d.Language == "CSV" || d.Language == "TSV";
}

// The text view's selection as (anchor, caret): the ends the session put back while the view
// still has that range, else from start to end (the control tells only its range, and under
// Wine its caret stands where a selection began, not at its moving end).
std::pair<long, long> ends(const Tab& t) {
    const auto [a, b] = currentRange(t.documentView());
    if (const auto& known = t.selectionEnds; known && std::min(known->first, known->second) == a &&
                                             std::max(known->first, known->second) == b) {
        return *known;
    }
    return {a, b};
}

int openIndexOf(const std::string& path) {
    std::vector<std::string> paths;
    for (const auto& t : theApp.tabs) paths.push_back(t->d->Path);
    return app::SameFileIndex(paths, path);
}

int indexOfTab(const Tab* t) {
    for (std::size_t i = 0; i < theApp.tabs.size(); ++i) {
        if (theApp.tabs[i].get() == t) return static_cast<int>(i);
    }
    return -1;
}

LRESULT timerHandler(HWND hwnd, UINT, WPARAM, LPARAM) {
    KillTimer(hwnd, kTimerSession);
    theApp.session.writeNow();
    return 0;
}

LRESULT unreadableHandler(HWND hwnd, UINT, WPARAM, LPARAM) {
    KillTimer(hwnd, kTimerUnreadable);
    theApp.session.closeUnreadable();
    return 0;
}

// The encoding a saved tab names, when the user chose one.
std::optional<document::Encoding> chosenEncoding(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (const document::Encoding e : document::kEncodings) {
        if (document::EncodingString(e) == name) return e;
    }
    return std::nullopt;
}

// Menu texts show "&" as an access key marker: a path's own "&" is doubled.
std::string menuLabel(std::string_view path) {
    std::string out;
    for (const char c : path) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

}  // namespace

void CALLBACK SessionKeeper::onTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
    guardedCall("session", timerHandler, hwnd, msg, id, 0);
}

void SessionKeeper::load(const std::string& folder) {
    path_ = platform::JoinPath(folder, app::kSessionFileName);
    Result<std::string> text = platform::ReadFile(path_, kMaxSessionBytes);
    if (!text) {
        if (Result<std::optional<platform::FileStamp>> there = platform::StampFile(path_);
            there && !there.value()) {
            return;  // none yet
        }
        // Held open by another program, for instance: the user's last session stays as it is.
        unreadable_ = true;
        logFailure("session", text.error().message());
        return;
    }
    Result<app::SessionRead> read = Error("larger than a session file can be");
    if (text.value().size() <= kMaxSessionBytes)
        read = app::ParseSession(text.value(), knownEncoding);
    if (!read) {
        // Kept aside for the user to look at; the next write starts a new file.
        const std::string broken = path_ + std::string(app::kBrokenSuffix);
        if (Status moved = platform::replaceFile(path_, broken); !moved) {
            logFailure("session", moved.error().message());
        }
        brokenMessage_ = app::BrokenSessionMessage(broken, read.error().message());
        logFailure("session", brokenMessage_);
        return;
    }
    loaded_ = std::move(read.value().session);
    recent_ = loaded_.recent;
}

void SessionKeeper::restore(bool hadArguments, const std::string& startNote) {
    started_ = true;
    noteTab_ = theApp.activeTab();
    note_ = startNote;
    const auto addNote = [this](std::string_view text) {
        note_ += note_.empty() ? std::string(text) : "  " + std::string(text);
    };
    if (!brokenMessage_.empty()) addNote(app::kBrokenSessionNote);
    if (unreadable_) addNote(app::kUnreadableSessionNote);
    // The window is already painted: the note shows once it is painted again.
    if (!note_.empty()) theApp.chrome.invalidate();
    if (hadArguments) {
        keepTabs_ = false;
        return;
    }
    if (!theApp.settings.restoreSession || loaded_.tabs.empty()) return;
    restoring_ = true;
    // The empty tab the start made goes when the session brings tabs of its own.
    Tab* blank = nullptr;
    if (theApp.tabs.size() == 1) {
        Tab& t = *theApp.tabs.front();
        if (t.d->Path.empty() && !t.d->Dirty && t.d->Text.empty() && textLength(t.edit) == 0) {
            blank = &t;
        }
    }
    // Only the active tab reads its file now; the others read theirs when first shown.
    int missing = 0;
    const Tab* active = nullptr;
    const Tab* last = nullptr;
    for (std::size_t i = 0; i < loaded_.tabs.size(); ++i) {
        const app::SessionTab& saved = loaded_.tabs[i];
        // What the recovery window reopened is not opened twice.
        if (const int open = openIndexOf(saved.path); open >= 0) {
            if (static_cast<int>(i) == loaded_.active)
                active = theApp.tabs[static_cast<std::size_t>(open)].get();
            continue;
        }
        Result<std::optional<platform::FileStamp>> stamp = platform::StampFile(saved.path);
        if (!stamp || !stamp.value()) {
            ++missing;
            continue;
        }
        Tab& t = addWaitingTab(saved.path);
        t.waiting = saved;
        last = &t;
        if (static_cast<int>(i) == loaded_.active) active = &t;
    }
    if (!active) active = last;
    if (const int k = indexOfTab(active); k >= 0) switchTab(k);
    if (blank && theApp.tabs.size() > 1) closeTab(indexOfTab(blank));
    restoring_ = false;
    if (missing > 0) addNote(app::MissingFilesNote(missing));
    noteTab_ = theApp.activeTab();
    theApp.chrome.invalidate();
}

void SessionKeeper::bringIn(Tab& t) {
    if (!t.waiting) return;
    const app::SessionTab saved = std::move(*t.waiting);
    t.waiting.reset();
    Result<std::optional<platform::FileStamp>> stamp = platform::StampFile(saved.path);
    const std::optional<document::Encoding> as = chosenEncoding(saved.encoding);
    if (!stamp || !stamp.value() || !readWaitingTab(t, as, saved.view == app::SessionView::Table)) {
        // Closed once the switch that showed it is over (its callers still hold its index).
        t.unreadable = true;
        if (theApp.hwnd && SetTimer(theApp.hwnd, kTimerUnreadable, 0, onUnreadable) == 0) {
            logFailure("session", "SetTimer failed");
        }
        return;
    }
    if (as) t.encodingChosen = true;
    showSaved(t, saved, app::SameStamp(saved, *stamp.value()));
}

void CALLBACK SessionKeeper::onUnreadable(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
    guardedCall("session", unreadableHandler, hwnd, msg, id, 0);
}

void SessionKeeper::closeUnreadable() {
    int closed = 0;
    for (int i = static_cast<int>(theApp.tabs.size()) - 1; i >= 0; --i) {
        Tab& t = *theApp.tabs[static_cast<std::size_t>(i)];
        if (!t.unreadable) continue;
        t.d->Path.clear();  // nothing of it is kept: not in the session, not as a closed tab
        if (closeTab(i)) ++closed;
    }
    if (closed == 0) return;
    note_ = app::MissingFilesNote(closed);
    noteTab_ = theApp.activeTab();
    theApp.chrome.invalidate();
}

bool SessionKeeper::reopen(const app::SessionTab& saved) {
    Result<std::optional<platform::FileStamp>> stamp = platform::StampFile(saved.path);
    if (!stamp || !stamp.value()) return false;
    if (!openPathQuietly(saved.path)) return false;
    Tab* t = theApp.activeTab();
    if (!t) return false;
    if (const std::optional<document::Encoding> e = chosenEncoding(saved.encoding)) {
        // Read again in the encoding the user chose for it last time.
        if (*e == t->d->Encoding || reloadTab(*t, *e)) t->encodingChosen = true;
    }
    const bool wantTable = saved.view == app::SessionView::Table && isDelimited(*t->d);
    if (t->d->Table != wantTable) theApp.tableView.toggle();
    showSaved(*t, saved, app::SameStamp(saved, *stamp.value()));
    return true;
}

void SessionKeeper::showSaved(Tab& t, const app::SessionTab& saved, bool unchanged) {
    if (saved.view == app::SessionView::Visual && !t.d->Visual && t.d->Language == "Markdown")
        theApp.visualView.toggle();
    putPlace(t, saved, unchanged);
}

void SessionKeeper::putPlace(Tab& t, const app::SessionTab& saved, bool unchanged) {
    if (t.d->Table) {
        theApp.tableView.showRow(t, saved.caret, saved.firstLine);
        return;
    }
    const HWND w = t.documentView();
    const std::u16string text = app::ControlText(getDocumentText(w));
    const app::RestoredPlace p = app::PlaceToRestore(saved, unchanged, text);
    selectEnds(w, static_cast<long>(p.anchor), static_cast<long>(p.caret));
    t.selectionEnds = {static_cast<long>(p.anchor), static_cast<long>(p.caret)};
    const auto first = static_cast<long long>(SendMessageW(w, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(w, EM_LINESCROLL, 0, static_cast<LPARAM>(p.firstLine - first));
}

app::SessionTab SessionKeeper::capture(const Tab& t) const {
    if (t.waiting) return *t.waiting;  // not shown since the start: as it was saved
    app::SessionTab s;
    const document::Document& d = *t.d;
    s.path = d.Path;
    if (t.encodingChosen) s.encoding = document::EncodingString(d.Encoding);
    s.view = d.Table    ? app::SessionView::Table
             : d.Visual ? app::SessionView::Visual
                        : app::SessionView::Source;
    if (t.disk.known) {
        s.size = t.disk.known->size;
        s.modified = t.disk.known->modified;
    }
    if (d.Table) {
        const TableView::Place p = theApp.tableView.place(t);
        s.caret = s.anchor = s.caretLine = p.row;
        s.firstLine = p.top;
        return s;
    }
    const auto [anchor, b] = ends(t);
    s.anchor = anchor;
    s.caret = b;
    const HWND w = t.documentView();
    s.caretLine = logicalLineOf(w, b).line;
    s.firstLine = std::max<long long>(SendMessageW(w, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    return s;
}

void SessionKeeper::changed() {
    if (!started_ || restoring_) return;
    if (!note_.empty() && theApp.activeTab() != noteTab_) {
        note_.clear();
        theApp.chrome.invalidate();
    }
    if (timerRunning_ || !theApp.hwnd) return;
    timerRunning_ = SetTimer(theApp.hwnd, kTimerSession, kSessionDelay, onTimer) != 0;
    if (!timerRunning_) write();
}

void SessionKeeper::writeNow() {
    if (timerRunning_) KillTimer(theApp.hwnd, kTimerSession);
    timerRunning_ = false;
    write();
}

void SessionKeeper::write() {
    if (!started_ || path_.empty() || unreadable_) return;
    app::Session s;
    if (keepTabs_) {
        for (std::size_t i = 0; i < theApp.tabs.size(); ++i) {
            const Tab& t = *theApp.tabs[i];
            // Unsaved work is the recovery copies' business; an unreadable tab is about to go.
            if (t.d->Path.empty() || t.unreadable) continue;
            if (static_cast<int>(i) <= theApp.active) s.active = static_cast<int>(s.tabs.size());
            s.tabs.push_back(capture(t));
        }
        if (s.active >= static_cast<int>(s.tabs.size())) s.active = 0;
    } else {
        s.tabs = loaded_.tabs;
        s.active = loaded_.active;
    }
    s.recent = recent_;
    if (Status written = platform::WriteFileAtomically(path_, app::FormatSession(s)); !written) {
        logFailure("session", written.error().message());
    }
}

void SessionKeeper::noteRecent(const std::string& path) {
    app::NoteRecent(recent_, path);
    changed();
}

void SessionKeeper::tabClosing(const Tab& t, int index) {
    if (t.d->Path.empty()) return;
    closed_.push({index, capture(t)});
    changed();
}

void SessionKeeper::reopenClosed() {
    const std::optional<app::ClosedTab> c = closed_.pop();
    if (!c) return;
    if (const int open = openIndexOf(c->tab.path); open >= 0) {
        switchTab(open);
        return;
    }
    if (!reopen(c->tab)) {
        showError(theApp.hwnd, app::OpenFailure("ファイルが見つかりません: " + c->tab.path));
        return;
    }
    const int last = static_cast<int>(theApp.tabs.size()) - 1;
    moveTab(last, app::ReopenIndex(c->index, last));
}

void SessionKeeper::fillRecentMenu(HMENU fileMenu) {
    HMENU sub = nullptr;
    const std::wstring label = wide(commands::kRecentMenuLabel);
    for (int i = 0, n = GetMenuItemCount(fileMenu); i < n && !sub; ++i) {
        wchar_t text[64] = {};
        if (GetSubMenu(fileMenu, i) &&
            GetMenuStringW(fileMenu, static_cast<UINT>(i), text, 64, MF_BYPOSITION) > 0 &&
            label == text) {
            sub = GetSubMenu(fileMenu, i);
        }
    }
    if (!sub) return;
    while (GetMenuItemCount(sub) > 0) DeleteMenu(sub, 0, MF_BYPOSITION);
    if (recent_.empty()) {
        appendMenu(sub, MF_STRING | MF_GRAYED, 0, commands::kRecentMenuEmpty);
        return;
    }
    for (std::size_t k = 0; k < recent_.size() && k < app::kMaxRecentFiles; ++k) {
        const UINT_PTR id = commands::kCmdRecentFirst + k;
        if (GetFileAttributesW(wide(recent_[k]).c_str()) != INVALID_FILE_ATTRIBUTES) {
            appendMenu(sub, MF_STRING, id, menuLabel(recent_[k]));
            continue;
        }
        // A missing file is drawn grey but stays a command: choosing it takes it off the list
        // (a disabled item could not be chosen).
        AppendMenuW(sub, MF_OWNERDRAW, id, reinterpret_cast<LPCWSTR>(k));
    }
}

bool SessionKeeper::measureItem(MEASUREITEMSTRUCT& m) const {
    if (m.CtlType != ODT_MENU || m.itemID < commands::kCmdRecentFirst ||
        m.itemID > commands::kCmdRecentLast || m.itemData >= recent_.size()) {
        return false;
    }
    const std::wstring text = wide(recent_[m.itemData]);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const UniqueFont font(CreateFontIndirectW(&metrics.lfMenuFont));
    const HDC dc = GetDC(theApp.hwnd);
    const HGDIOBJ old = SelectObject(dc, font.get());
    RECT r{};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(theApp.hwnd, dc);
    m.itemWidth = static_cast<UINT>(r.right - r.left + 2 * kMenuTextMargin);
    m.itemHeight = static_cast<UINT>(
        std::max<LONG>(r.bottom - r.top + kMenuTextMargin, GetSystemMetrics(SM_CYMENU)));
    return true;
}

bool SessionKeeper::drawItem(const DRAWITEMSTRUCT& d) const {
    if (d.CtlType != ODT_MENU || d.itemID < commands::kCmdRecentFirst ||
        d.itemID > commands::kCmdRecentLast || d.itemData >= recent_.size()) {
        return false;
    }
    const std::wstring text = wide(recent_[d.itemData]);
    const bool hot = (d.itemState & ODS_SELECTED) != 0;
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(COLOR_GRAYTEXT));
    RECT r = d.rcItem;
    // Where the other items' texts start: after the room for a check mark.
    r.left += GetSystemMetrics(SM_CXMENUCHECK) + kMenuTextMargin;
    DrawTextW(d.hDC, text.c_str(), static_cast<int>(text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    return true;
}

void SessionKeeper::openRecent(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= recent_.size()) return;
    const std::string path = recent_[static_cast<std::size_t>(index)];
    Result<std::optional<platform::FileStamp>> stamp = platform::StampFile(path);
    if (!stamp || !stamp.value()) {
        app::ForgetRecent(recent_, path);
        changed();
        mbox(theApp.hwnd, app::MissingRecentMessage(path), app::kAppName, MB_ICONWARNING);
        return;
    }
    openPath(path);
}

void SessionKeeper::toggleRestore() {
    theApp.settings.restoreSession = !theApp.settings.restoreSession;
    saveSettings();
}

void SessionKeeper::markMenu(HMENU viewMenu) const {
    if (!viewMenu) return;
    CheckMenuItem(viewMenu, commands::kCmdToggleRestoreSession,
                  MF_BYCOMMAND | (theApp.settings.restoreSession ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace tamsor::shell
