// Recovery copies of unsaved documents and the window that offers them at the next start.
#include "shell/recovery.h"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "app/error_log.h"
#include "app/lines.h"
#include "app/titles.h"
#include "chrome/layout.h"
#include "document/language.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/disk_watch.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/richedit.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window_object.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

// Keeps copies of unsaved documents in a folder beside the settings file and shows a modal window
// that offers the copies left by earlier runs. Each process takes a random id and holds a lock
// file named after it, which tells other editors that its copies are still in use. A copy is a
// text file plus a meta file with the path, title, encoding, newline, time and owner. The window
// works on offers_ and ticked_, two parallel lists, and its rows carry indices into offers_; the
// handlers end it by setting done_, which stops the message loop in offer.
constexpr wchar_t kRecoveryClass[] = L"TamsorEditorRecovery";
constexpr std::string_view kWindowTitle = "未保存の文書の復元";
constexpr std::string_view kIntro =
    "前回、保存されないまま終了した文書があります。開く文書を選んでください。\n"
    "開いた文書は未保存のタブになり、保存すると元の場所に書き込まれます。";
constexpr std::string_view kOpenLabel = "選んだ文書を開く";
constexpr std::string_view kDiscardLabel = "選んだ復元データを削除";
constexpr std::string_view kLaterLabel = "後で";
constexpr std::string_view kNoPath = "(未保存の新規文書)";
constexpr std::string_view kUnknown = "(不明)";
enum : int { kIdOpen = 101, kIdDiscard = 102, kIdLater = 103, kIdList = 104 };
constexpr int kWidth = 760, kHeight = 380, kMargin = 12, kButtonHeight = 30, kLabelHeight = 44;
// In the order open, discard, later, which is also the order of buttons_.
constexpr int kButtonWidths[3] = {170, 200, 90};
struct Column {
    std::string_view caption;
    int width;
};
// The order must match the cells built in fillList, which also stretches the last column beyond
// the width given here.
constexpr Column kColumns[] = {{"タイトル", 170}, {"パス", 300}, {"時刻", 150}, {"サイズ", 90}};
constexpr int kFontPoints = 9;

// A random 16-digit instance id: the process id and the clock alone could repeat after a reboot.
std::string newInstanceId() {
    std::random_device random;
    const std::uint64_t value = (std::uint64_t{random()} << 32) ^ random() ^
                                (std::uint64_t{GetCurrentProcessId()} << 16) ^ GetTickCount64();
    // Sixteen hexadecimal digits and the terminator; the zero padding keeps the length fixed, so
    // 0x2a gives "000000000000002a".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string localTimeNow() {
    SYSTEMTIME local{}, utc{};
    // The local time is converted from this same UTC reading, so the offset computed from the pair
    // cannot be disturbed by the clock moving between two readings.
    GetSystemTime(&utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    const auto civil = [](const SYSTEMTIME& s) {
        return app::CivilTime{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond};
    };
    return app::Rfc3339(civil(local), app::UtcOffsetMinutes(civil(local), civil(utc)));
}

// "2026-12-15T23:10:05+09:00" -> "2026-12-15 23:10:05".
std::string shownTime(std::string_view rfc3339) {
    // The first 19 characters hold the date and time without the offset. A shorter string is taken
    // whole, and the size check keeps index 10 in range.
    std::string shown(rfc3339.substr(0, 19));
    if (shown.size() > 10 && shown[10] == 'T') shown[10] = ' ';
    return shown;
}

std::string shownSize(std::uint64_t bytes) {
    char text[32];
    // 1023 is shown as "1023 B" and 1536 as "1.5 KB".
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    } else {
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    }
    return text;
}

COLORREF roleColor(chrome::Role role) {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), role).colorref();
}

constexpr UINT_PTR kListSubclass = 1;

document::Encoding encodingNamed(std::string_view name) {
    for (const auto e : document::kEncodings) {
        if (document::EncodingString(e) == name) return e;
    }
    // The name comes from a meta file, so an unknown one falls back to UTF-8 instead of failing.
    return document::Encoding::UTF8;
}

std::string newlineLabelled(std::string_view label) {
    if (label == "CRLF") return "\r\n";
    if (label == "CR") return "\r";
    // "LF" and any unknown label end here.
    return std::string(1, '\n');
}

}  // namespace

std::string Recovery::folder() const {
    return platform::JoinPath(platform::DirName(theApp.settingsPath), app::kRecoveryFolder);
}

void Recovery::start() {
    // The id goes into the lock's name, the copies' names and the meta files, so it must be set
    // before the first write or offer.
    owner_ = newInstanceId();
}

// The folder and the lock come with the first copy: an editor that never writes one leaves no
// trace beside the executable.
bool Recovery::prepare() {
    if (!platform::CreateFolders(folder())) return false;
    // The lock stays in lock_ once taken. After a failed attempt lock_ is still empty, so the next
    // write tries again.
    if (lock_) return true;
    Result<platform::FileLock> lock =
        platform::FileLock::Acquire(platform::JoinPath(folder(), app::InstanceLockName(owner_)));
    if (lock) {
        lock_.emplace(std::move(lock.value()));
    } else {
        // Copies are still written; another editor may then offer them while this one runs.
        logFailure("recovery", lock.error().message());
    }
    return true;
}

// Returns true once the text copy is on disk, and false when the tab has no unsaved edits, the
// text is unsuitable or the folder or file cannot be written. A failed meta file does not change
// the result. openChosen deletes the old copy on the strength of this answer.
bool Recovery::write(Tab& t) {
    auto& d = *t.d;
    if (!d.Dirty) return false;
    // A text sure to be over the limit is not read (a large document's copy would cost a
    // whole-text read every period for nothing).
    if (!d.Table && !d.Visual &&
        !app::RecoveryMayFit(static_cast<std::size_t>(textLength(t.edit)))) {
        return false;
    }
    // d.Text must be current before its size is tested and it is written: table and visual tabs go
    // through syncTab, a plain tab is read straight from its edit control.
    if (d.Table || d.Visual) {
        syncTab(t);
    } else {
        d.Text = getDocumentText(t.edit);
    }
    // The earlier test went by the control's character count; this one uses the byte size of the
    // text that would be written.
    if (!app::WantsRecovery(d.Dirty, d.Text.size())) return false;
    if (!prepare()) return false;
    // The name is chosen at the tab's first copy and then kept, so later writes replace the same
    // file. It is a hash of the owner id and a running number, not of the path, so two untitled
    // tabs get different names.
    if (t.recoveryCopy.empty()) {
        t.recoveryCopy =
            app::RecoveryFileName(platform::Sha256(app::TabRecoveryKey(owner_, ++tabsNamed_)));
    }
    // Each file through its own atomic replace: a crash while a copy is rewritten leaves the
    // previous good copy, never half of each.
    if (!platform::WriteFileAtomically(platform::JoinPath(folder(), t.recoveryCopy), d.Text)) {
        return false;
    }
    // The meta file follows the text. If it is missing, the window can still list the copy under
    // its file name, with path and time unknown.
    const app::RecoveryMeta meta{d.Path,
                                 d.Title,
                                 document::EncodingString(d.Encoding),
                                 document::NewlineLabel(d.Newline),
                                 localTimeNow(),
                                 owner_};
    (void)platform::WriteFileAtomically(
        platform::JoinPath(folder(), app::RecoveryMetaName(t.recoveryCopy)),
        app::FormatRecoveryMeta(meta));
    return true;
}

void Recovery::removeTabCopies(Tab& t) {
    // The tab keeps its copy's name: a later edit writes the copy again under it.
    if (!t.recoveryCopy.empty()) removeCopy(t.recoveryCopy);
    // This is the copy the tab was restored from. Later writes go to recoveryCopy, so the name is
    // dropped together with the file.
    if (!t.recoveredCopy.empty()) {
        removeCopy(t.recoveredCopy);
        t.recoveredCopy.clear();
    }
}

void Recovery::removeCopy(std::string_view copyName) {
    (void)platform::RemoveFile(platform::JoinPath(folder(), copyName));
    (void)platform::RemoveFile(platform::JoinPath(folder(), app::RecoveryMetaName(copyName)));
}

void writeRecovery(Tab& t) {
    (void)theApp.recovery.write(t);
}

void removeRecovery(Tab& t) {
    theApp.recovery.removeTabCopies(t);
}

// ---- The offer window ----

void Recovery::offer() {
    // A folder that cannot be listed means there is nothing to offer, and the start goes on
    // without a message.
    Result<std::vector<platform::FolderEntry>> listing = platform::ListFiles(folder());
    if (!listing) return;
    std::vector<std::pair<std::string, std::uint64_t>> files;
    for (const auto& e : listing.value()) files.emplace_back(e.name, e.size);
    // The first callback reads a meta file, giving nothing when it cannot be read; the second
    // tells whether an owner is still running.
    offers_ = app::RecoveryOffers(
        files,
        [&](const std::string& metaName) -> std::optional<std::string> {
            Result<std::string> text = platform::ReadFile(platform::JoinPath(folder(), metaName));
            if (!text) return std::nullopt;
            return std::move(text.value());
        },
        [&](const std::string& owner) {
            // This process's own id counts as running without a look at the lock, which prepare
            // may have failed to take.
            return owner == owner_ ||
                   platform::IsLockHeld(platform::JoinPath(folder(), app::InstanceLockName(owner)));
        });
    if (offers_.empty()) return;
    // Every copy starts chosen: the usual wish after a crash is to get all of it back.
    ticked_.assign(offers_.size(), true);

    // The static initializer runs once per process, so the class is registered once; a failure is
    // remembered too, and later calls leave here.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = guardedObjectProc<Recovery>;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kRecoveryClass;
        if (RegisterClassExW(&wc) != 0) return true;
        logLastError("RegisterClassExW (recovery)");
        return false;
    }();
    if (!registered) return;

    const std::wstring face = wide("Yu Gothic UI");
    // The font must exist before the window does: WM_CREATE, which hands it to the controls,
    // arrives while CreateWindowExW is still running.
    font_ = CreateFontW(typography::UIFontHeight(kFontPoints, editorDPI(theApp.hwnd)), 0, 0, 0,
                        FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, static_cast<DWORD>(theApp.settings.fontQuality),
                        DEFAULT_PITCH, face.c_str());
    brush_ = CreateSolidBrush(roleColor(chrome::Role::WindowBackground));
    RECT owner{};
    GetWindowRect(theApp.hwnd, &owner);
    RECT frame{0, 0, kWidth, kHeight};
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // kWidth and kHeight describe the client area. The call moves the left and top edges below
    // zero, so the full size is taken from the differences.
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const std::wstring title = wide(kWindowTitle);
    // Reset before the window is created, since its procedure already runs during creation and
    // reads or sets both.
    done_ = false;
    focus_ = nullptr;
    // Centred over the main window: 1000 pixels of owner and 766 of window give an offset of 117.
    // When the owner is the smaller one, the offset is held at 0 and the two corners coincide.
    hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kRecoveryClass, title.c_str(), kStyle,
                            owner.left + std::max(0L, (owner.right - owner.left - width) / 2),
                            owner.top + std::max(0L, (owner.bottom - owner.top - height) / 2),
                            width, height, theApp.hwnd, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) {
        logLastError("CreateWindowExW (recovery)");
        if (font_) DeleteObject(font_);
        font_ = nullptr;
        if (brush_) DeleteObject(brush_);
        brush_ = nullptr;
        return;
    }
    dwmSetAttribute(hwnd_, kDwmDarkMode, theApp.settings.dark ? 1 : 0);
    EnableWindow(theApp.hwnd, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetFocus(list_);
    // The window is modal: its own loop runs until it is closed.
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, and both end the loop.
    // IsDialogMessageW supplies the Tab key and turns Enter and Escape into IDOK and IDCANCEL
    // commands.
    while (!done_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The main window is enabled before this one is destroyed; otherwise Windows would have to
    // pass the activation to some other window.
    EnableWindow(theApp.hwnd, TRUE);
    // Destroyed here, after the handler that set done_ has returned. The font and brush go
    // afterwards because the window and its controls use them until then.
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    if (font_) DeleteObject(font_);
    font_ = nullptr;
    if (brush_) DeleteObject(brush_);
    brush_ = nullptr;
    SetForegroundWindow(theApp.hwnd);
}

void Recovery::layoutWindow() {
    RECT r;
    GetClientRect(hwnd_, &r);
    move(label_, kMargin, kMargin, r.right - 2 * kMargin, kLabelHeight);
    // In a client area 380 high the list starts at 12 + 44 + 6 = 62 and the buttons at 380 - 12 -
    // 30 = 338, which leaves the list 338 - 10 - 62 = 266 pixels.
    const int listTop = kMargin + kLabelHeight + 6;
    const int buttonTop = r.bottom - kMargin - kButtonHeight;
    move(list_, kMargin, listTop, r.right - 2 * kMargin, buttonTop - 10 - listTop);
    // Buttons are placed from the right edge leftwards, 8 pixels apart. In a width of 760 they
    // start at 658 (later), 450 (discard) and 272 (open).
    int x = r.right - kMargin;
    for (int i = 2; i >= 0; --i) {
        x -= kButtonWidths[i];
        move(buttons_[i], x, buttonTop, kButtonWidths[i], kButtonHeight);
        x -= 8;
    }
}

// Rebuilds all rows from offers_ and ticked_, so both must be in their final state before the
// call; it runs at creation and again after a discard.
void Recovery::fillList() {
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < offers_.size(); ++i) {
        const app::RecoveryOffer& o = offers_[i];
        const std::string cells[4] = {
            o.meta ? o.meta->title : o.copyName,
            o.meta ? (o.meta->path.empty() ? std::string(kNoPath) : o.meta->path)
                   : std::string(kUnknown),
            o.meta ? shownTime(o.meta->time) : std::string(kUnknown),
            shownSize(o.size),
        };
        std::wstring text = wide(cells[0]);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = text.data();
        // The index into offers_ travels with the row, and chosen reads it back from there.
        item.lParam = static_cast<LPARAM>(i);
        const int row = static_cast<int>(
            SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int c = 1; c < 4; ++c) {
            std::wstring cell = wide(cells[c]);
            LVITEMW sub{};
            sub.iSubItem = c;
            sub.pszText = cell.data();
            SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&sub));
        }
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        // With check boxes on, state image 1 is the empty box and 2 the ticked one. The bound
        // check shows a row as unticked if ticked_ has no entry for it.
        state.state = INDEXTOSTATEIMAGEMASK(i < ticked_.size() && ticked_[i] ? 2 : 1);
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
    }
    // The first entry has the keyboard focus: Space ticks or unticks it, the arrows move on.
    LVITEMW first{};
    first.stateMask = LVIS_FOCUSED;
    first.state = LVIS_FOCUSED;
    if (!offers_.empty()) {
        SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    }
    // The last column reaches the list's right edge: no strip of the header is left unpainted.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 3, LVSCW_AUTOSIZE_USEHEADER);
}

// Reads the ticks from the control, because the user's clicks change them there and not in
// ticked_, which merely seeds the rows. The indices returned hold until offers_ is replaced.
std::vector<std::size_t> Recovery::chosen() const {
    std::vector<std::size_t> picked;
    const int n = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < n; ++row) {
        const auto state = static_cast<UINT>(
            SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        if ((state & LVIS_STATEIMAGEMASK) != INDEXTOSTATEIMAGEMASK(2)) continue;
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        picked.push_back(static_cast<std::size_t>(item.lParam));
    }
    return picked;
}

// With nothing ticked the window stays open. Otherwise it closes after one pass over the choice,
// even if some copies could not be read; those files stay on disk.
void Recovery::openChosen() {
    const std::vector<std::size_t> picked = chosen();
    if (picked.empty()) return;
    // The empty tab every start makes gives way to the recovered documents.
    Tab* blank = nullptr;
    if (theApp.tabs.size() == 1) {
        Tab& only = *theApp.tabs.front();
        // A tab counts as blank when it has no path, no unsaved edits and no text. The pointer
        // stays good while tabs are added, since theApp.tabs holds pointers to them and not the
        // tabs themselves.
        if (only.d->Path.empty() && !only.d->Dirty && getDocumentText(only.edit).empty()) {
            blank = &only;
        }
    }
    for (const std::size_t i : picked) {
        const app::RecoveryOffer& o = offers_[i];
        Result<std::string> text = platform::ReadFile(platform::JoinPath(folder(), o.copyName));
        if (!text) {
            showError(hwnd_, "復元データを読み込めませんでした: " + text.error().message());
            continue;
        }
        RecoveredDocument doc;
        doc.text = std::move(text.value());
        doc.copyName = o.copyName;
        if (o.meta) {
            doc.path = o.meta->path;
            doc.title = o.meta->title;
            doc.encoding = encodingNamed(o.meta->encoding);
            doc.newline = newlineLabelled(o.meta->newline);
        } else {
            // Without a meta file the path, encoding and newline keep the defaults of
            // RecoveredDocument, and the copy's file name serves as the title.
            doc.title = o.copyName;
        }
        // Once the tab's own copy holds the text, the kept copy is not needed any more (it is
        // kept when that copy cannot be written, e.g. for a text over the limit).
        if (Tab* t = openRecovered(doc); t && write(*t)) {
            removeCopy(doc.copyName);
            // The file is gone, so the tab must stop naming it. When write fails this is skipped,
            // and removeTabCopies can still delete the old copy later.
            t->recoveredCopy.clear();
        }
    }
    // The blank tab is closed last, and not if it is still alone because no document could be
    // opened. The loop reads the size anew on each pass, as closeTab can shorten the list.
    if (blank && theApp.tabs.size() > 1) {
        for (std::size_t i = 0; i < theApp.tabs.size(); ++i) {
            if (theApp.tabs[i].get() == blank) (void)closeTab(static_cast<int>(i));
        }
    }
    done_ = true;
}

void Recovery::discardChosen() {
    std::vector<std::size_t> picked = chosen();
    if (picked.empty()) return;
    const std::string question = "選んだ " + std::to_string(picked.size()) +
                                 " 件の復元データを削除します。元に戻せません。よろしいですか？";
    // No is the default button, so a stray Enter deletes nothing.
    if (mbox(hwnd_, question, app::kAppName, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES) {
        return;
    }
    // The entries left keep their ticks (the discarded ones were the ticked ones, so the rest
    // stay unticked as the user left them).
    std::vector<app::RecoveryOffer> kept;
    std::vector<bool> keptTicks;
    for (std::size_t i = 0; i < offers_.size(); ++i) {
        if (std::find(picked.begin(), picked.end(), i) != picked.end()) {
            removeCopy(offers_[i].copyName);
        } else {
            kept.push_back(std::move(offers_[i]));
            keptTicks.push_back(false);
        }
    }
    // Both lists are replaced together so that an index means the same entry in each. The indices
    // in picked are void from here on: after entry 0 of three is discarded, entries 1 and 2 become
    // 0 and 1, and fillList gives the rows these new numbers.
    offers_ = std::move(kept);
    ticked_ = std::move(keptTicks);
    if (offers_.empty()) {
        done_ = true;
        return;
    }
    fillList();
    // Back to the list (not the discard button that had the focus), to tick or open the rest.
    focus_ = list_;
    SetFocus(list_);
}

LRESULT Recovery::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            // layoutWindow needs hwnd_ below, before CreateWindowExW has returned it to offer.
            hwnd_ = w;
            label_ = createChild(
                {.cls = L"STATIC", .text = kIntro, .style = WS_CHILD | WS_VISIBLE, .parent = w});
            list_ = createChild({.cls = WC_LISTVIEWW,
                                 .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER |
                                          LVS_REPORT | LVS_SHOWSELALWAYS,
                                 .parent = w,
                                 .id = kIdList});
            // The check boxes are switched on before fillList adds rows and sets their state
            // images.
            SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                         LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            // The theme's colours, as in the editor's other windows; the header is drawn by
            // the list's subclass.
            setWindowTheme(list_, theApp.settings.dark ? L"DarkMode_Explorer" : L"Explorer",
                           nullptr);
            SendMessageW(list_, LVM_SETBKCOLOR, 0, roleColor(chrome::Role::WindowBackground));
            SendMessageW(list_, LVM_SETTEXTBKCOLOR, 0, roleColor(chrome::Role::WindowBackground));
            SendMessageW(list_, LVM_SETTEXTCOLOR, 0, roleColor(chrome::Role::PrimaryText));
            SetWindowSubclass(list_, listProc, kListSubclass, 0);
            for (int c = 0; c < 4; ++c) {
                std::wstring caption = wide(kColumns[c].caption);
                LVCOLUMNW col{};
                col.mask = LVCF_TEXT | LVCF_WIDTH;
                col.cx = kColumns[c].width;
                col.pszText = caption.data();
                SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                             reinterpret_cast<LPARAM>(&col));
            }
            const std::string_view labels[3] = {kOpenLabel, kDiscardLabel, kLaterLabel};
            const int ids[3] = {kIdOpen, kIdDiscard, kIdLater};
            // The order of creation is the Tab order: the list first, then open, discard and
            // later.
            for (int i = 0; i < 3; ++i) {
                buttons_[i] = createChild(
                    {.cls = L"BUTTON",
                     .text = labels[i],
                     .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | static_cast<DWORD>(BS_OWNERDRAW),
                     .parent = w,
                     .id = ids[i]});
            }
            for (HWND c : {label_, list_, buttons_[0], buttons_[1], buttons_[2]}) {
                if (c && font_) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
            }
            layoutWindow();
            fillList();
            return 0;
        }
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kIdOpen:
                case IDOK:
                    openChosen();
                    return 0;
                case kIdDiscard:
                    discardChosen();
                    return 0;
                case kIdLater:
                case IDCANCEL:
                    done_ = true;
                    return 0;
                default:
                    break;
            }
            break;
        // Returning without DefWindowProcW keeps the window alive, so offer can enable the main
        // window first and then destroy it.
        case WM_CLOSE:
            done_ = true;
            return 0;
        case WM_ACTIVATE:
            // The keyboard focus goes back to the control that had it (at first the list),
            // after a question box as after another program.
            if (LOWORD(wp) == WA_INACTIVE) {
                // The focus is still on a control of this window at this point; the IsChild test
                // ignores a focus that lies elsewhere.
                if (HWND focus = GetFocus(); focus && IsChild(w, focus)) focus_ = focus;
            } else {
                // IsWindow guards against a remembered control that no longer exists. Returning 0
                // skips the default handling, which would put the focus on the window itself.
                SetFocus(focus_ && IsWindow(focus_) ? focus_ : list_);
            }
            return 0;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(w, &r);
            // Without a brush the message goes to the default handling; the 1 returned below says
            // that the background is done.
            if (!brush_) break;
            FillRect(reinterpret_cast<HDC>(wp), &r, brush_);
            return 1;
        }
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, roleColor(chrome::Role::PrimaryText));
            SetBkColor(dc, roleColor(chrome::Role::WindowBackground));
            if (!brush_) break;
            // The label paints its background with this brush but does not own it; offer deletes
            // it after the window is gone.
            return reinterpret_cast<LRESULT>(brush_);
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item->CtlType != ODT_BUTTON) break;
            drawButton(*item);
            return TRUE;
        }
        case WM_DESTROY:
            // A parent receives WM_DESTROY before its children are destroyed, so the list still
            // exists here.
            if (list_) RemoveWindowSubclass(list_, listProc, kListSubclass);
            break;
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// The buttons in the theme's colours: the one that opens (Enter) in the accent colour.
void Recovery::drawButton(const DRAWITEMSTRUCT& item) const {
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool isOpen = item.CtlID == kIdOpen;
    chrome::Role fill = chrome::Role::ControlFill;
    // The pressed state goes before the accent, so the open button also shows that it is held
    // down.
    if (pressed) {
        fill = chrome::Role::Pressed;
    } else if (isOpen) {
        fill = chrome::Role::Accent;
    }
    drawThemedButton(item, fill, font_);
}

// The list's column header (its notifications go to the list) in the theme's colours.
LRESULT CALLBACK Recovery::listProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        const HWND header = reinterpret_cast<HWND>(SendMessageW(w, LVM_GETHEADER, 0, 0));
        // Other notifications fall through to the list's own procedure, which needs them, for
        // instance, to follow a column being resized.
        if (hdr->hwndFrom == header && hdr->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lp);
            if (cd->dwDrawStage == CDDS_PREPAINT) {
                RECT all;
                GetClientRect(header, &all);
                if (HBRUSH strip = CreateSolidBrush(roleColor(chrome::Role::StripBackground))) {
                    FillRect(cd->hdc, &all, strip);
                    DeleteObject(strip);
                }
                // This answer requests the per-item stage; without it the branch below would not
                // be reached. The fill above also covers the strip to the right of the last
                // column.
                return CDRF_NOTIFYITEMDRAW;
            }
            if (cd->dwDrawStage == CDDS_ITEMPREPAINT) {
                RECT r = cd->rc;
                if (HBRUSH strip = CreateSolidBrush(roleColor(chrome::Role::StripBackground))) {
                    FillRect(cd->hdc, &r, strip);
                    DeleteObject(strip);
                }
                // A separator one pixel wide at the item's right edge: an item from 0 to 170 gets
                // it at 169.
                RECT rule{r.right - 1, r.top, r.right, r.bottom};
                if (HBRUSH line = CreateSolidBrush(roleColor(chrome::Role::Rule))) {
                    FillRect(cd->hdc, &rule, line);
                    DeleteObject(line);
                }
                // Holds 63 characters and the terminator, so a longer caption is cut. Zero-filled,
                // it draws as empty text if the header supplies none.
                wchar_t caption[64] = {};
                HDITEMW item{};
                item.mask = HDI_TEXT;
                item.pszText = caption;
                item.cchTextMax = static_cast<int>(std::size(caption));
                SendMessageW(header, HDM_GETITEMW, cd->dwItemSpec, reinterpret_cast<LPARAM>(&item));
                SetBkMode(cd->hdc, TRANSPARENT);
                SetTextColor(cd->hdc, roleColor(chrome::Role::SecondaryText));
                r.left += 6;
                DrawTextW(cd->hdc, caption, -1, &r,
                          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                // Keeps the header from painting its own version over this one.
                return CDRF_SKIPDEFAULT;
            }
        }
    }
    return DefSubclassProc(w, msg, wp, lp);
}

}  // namespace tamsor::shell
