// The find-in-files window, its worker thread and the results tab.
#include "shell/find_in_files.h"

#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "chrome/layout.h"
#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/richedit_port.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window_object.h"
#include "text/utf.h"

namespace tamsor::shell {
namespace {

// Searches a folder for text on a worker thread and lists the hits in a read-only tab, from which
// a hit's file can be opened. start() checks the fields on the window thread and gives the worker
// its own copies of the query and the matcher; the two threads share cancel_ and, under
// resultMutex_, result_. The worker reports by posted messages, and kMsgDone leads through
// finished() to showResults(). windowMessage() has to see messages before they are dispatched,
// because Enter and Esc are handled there. Destroying the window joins the worker but leaves the
// results tab usable.
constexpr wchar_t kClass[] = L"TamsorFindInFilesWindow";
constexpr int kIconResource = 1;
constexpr char kTitle[] = "フォルダー内を検索";
constexpr char kResultsTitle[] = "検索結果";

// Control ids (the e2e tests find the children by them).
constexpr int kIdSearch = 9501;
constexpr int kIdFolder = 9502;
constexpr int kIdPatterns = 9503;
constexpr int kIdSubfolders = 9504;
// The three boxes take consecutive ids, kIdOptionFirst + 0 to + 2, that is 9505 to 9507. The next
// free id is therefore 9508.
constexpr int kIdOptionFirst = 9505;  // match case, whole word, regular expression
constexpr int kIdProgress = 9508;
constexpr int kIdStart = 9509;
constexpr int kIdCancel = 9510;
constexpr int kIdBrowse = 9511;

// Messages the worker posts: progress (files done, total) and its end.
constexpr UINT kMsgProgress = WM_APP + 20;
// Posted after result_ has been stored, so finished() can collect the result as soon as this
// arrives.
constexpr UINT kMsgDone = WM_APP + 21;

// The layout of the client area, in pixels at 96 DPI.
constexpr int kMargin = 12, kLabelWidth = 120, kFieldX = kMargin + kLabelWidth + 4;
constexpr int kFieldWidth = 400, kRowHeight = 24, kRowStep = 32, kButtonWidth = 96;
constexpr int kClientWidth = kFieldX + kFieldWidth + kMargin;
// Room for the six rows, 0 to 5, that layout() fills: 12 + 6 * 32 + 12 = 216.
constexpr int kClientHeight = kMargin + 6 * kRowStep + kMargin;

LRESULT CALLBACK wndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return guardedCall("findInFilesWndProc", objectWindowProc<FindInFiles>, w, msg, wp, lp);
}

COLORREF roleColor(chrome::Role role) {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), role).colorref();
}

// A null handle counts as unchecked, so this can be asked about a box that was not created.
bool checked(HWND b) {
    return b && SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void check(HWND b, bool on) {
    if (b) SendMessageW(b, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool isFolder(const std::string& path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    // The failure value has every bit set, the directory bit included, so it must be ruled out
    // before that bit is tested; otherwise a missing path would pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder a new search starts from: the active file's, else the current folder.
std::string defaultFolder() {
    if (const Tab* t = theApp.activeTab(); t && !t->d->Path.empty()) {
        const std::string& p = t->d->Path;
        // Either separator ends the folder part: "C:\docs\a.txt" gives "C:\docs". A path without a
        // separator falls through to the current folder.
        const std::size_t slash = p.find_last_of("\\/");
        if (slash != std::string::npos) return p.substr(0, slash);
    }
    std::wstring cwd(MAX_PATH, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    // On success n is the length without the terminator and so below the buffer size; when the
    // buffer is too small n is the size needed, and on failure it is 0. Both of the latter leave
    // an empty string.
    cwd.resize(n < cwd.size() ? n : 0);
    return utf8(cwd);
}

// The line of `text` (CR breaks) that holds `pos`, as UTF-8.
std::string lineAt(std::u16string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    // The search for the preceding break starts one unit before `pos`, so a caret standing on a CR
    // belongs to the line which that CR ends. In "ab\rcd", position 2 gives "ab" and position 3
    // gives "cd". Position 0 is handled apart because pos - 1 would wrap.
    const std::size_t before = pos == 0 ? std::u16string_view::npos : text.rfind(u'\r', pos - 1);
    const std::size_t start = before == std::u16string_view::npos ? 0 : before + 1;
    std::size_t end = text.find(u'\r', pos);
    if (end == std::u16string_view::npos) end = text.size();
    return text::Utf16ToUtf8(text.substr(start, end - start));
}

}  // namespace

FindInFiles::~FindInFiles() {
    stopWorker();
}

// The flag must be set before the join, or the window thread would wait for the whole search.
// Joining also has to come before the object dies: the worker uses its members, and destroying a
// joinable std::thread ends the program.
void FindInFiles::stopWorker() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    running_ = false;
}

bool FindInFiles::registerClass() {
    if (registered_) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = wndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The class API expects a system colour index plus one here. This brush is the fallback for
    // WM_ERASEBKGND while brush_ is empty.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    if (RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        registered_ = true;
        return true;
    }
    return false;
}

void FindInFiles::create() {
    RECT r{0, 0, kClientWidth, kClientHeight};
    // Without a sizing border or a maximize box the client area keeps its size, so laying the
    // controls out once in create() is enough. WS_VISIBLE is left out so that the window appears
    // only when it is filled.
    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRectEx(&r, kStyle, FALSE, 0);
    RECT owner{};
    GetWindowRect(theApp.hwnd, &owner);
    hwnd_ = CreateWindowExW(0, kClass, wide(kTitle).c_str(), kStyle, owner.left + 80,
                            owner.top + 80, r.right - r.left, r.bottom - r.top, theApp.hwnd,
                            nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) return;
    const auto child = [&](const wchar_t* cls, std::string_view text, DWORD style, int id,
                           DWORD exStyle = 0) {
        return createChild({.cls = cls,
                            .text = text,
                            .style = WS_CHILD | WS_VISIBLE | style,
                            .exStyle = exStyle,
                            .parent = hwnd_,
                            .id = id});
    };
    const auto label = [&](std::string_view text) { return child(L"STATIC", text, SS_LEFT, 0); };
    const DWORD field = WS_TABSTOP | ES_AUTOHSCROLL;
    // The Tab key visits the controls in the order they are created here, so the browse button is
    // created right after the folder field. Moving a line changes the keyboard order.
    labels_[0] = label("検索する文字列");
    searchEdit_ = child(L"EDIT", "", field, kIdSearch, WS_EX_CLIENTEDGE);
    labels_[1] = label("フォルダー");
    folderEdit_ = child(L"EDIT", "", field, kIdFolder, WS_EX_CLIENTEDGE);
    // The push buttons are drawn in the chrome's colours; Enter in a field starts the search
    // (windowMessage), so none needs the default button's style.
    constexpr DWORD kButton = WS_TABSTOP | BS_OWNERDRAW;
    browseButton_ = child(L"BUTTON", "参照…", kButton, kIdBrowse);
    labels_[2] = label("ファイル名");
    patternsEdit_ = child(L"EDIT", "", field, kIdPatterns, WS_EX_CLIENTEDGE);
    subfoldersCheck_ =
        child(L"BUTTON", "サブフォルダーも検索", WS_TABSTOP | BS_AUTOCHECKBOX, kIdSubfolders);
    // The order is the same as in optionChecks_ and in the indexes given to
    // findBar.toggleOption(): 0 case, 1 whole word, 2 regular expression.
    const char* optionNames[3] = {"大文字と小文字を区別 (Aa)", "単語単位 (単語)", "正規表現 (.*)"};
    for (int i = 0; i < 3; ++i) {
        optionChecks_[i] =
            child(L"BUTTON", optionNames[i], WS_TABSTOP | BS_AUTOCHECKBOX, kIdOptionFirst + i);
    }
    // The status line can hold a whole folder path (see start()), so text too long for the label
    // is cut with an ellipsis.
    progressLabel_ = child(L"STATIC", "", SS_LEFT | SS_ENDELLIPSIS, kIdProgress);
    startButton_ = child(L"BUTTON", "検索", kButton, kIdStart);
    cancelButton_ = child(L"BUTTON", "キャンセル", kButton, kIdCancel);
    if (HFONT font = theApp.chrome.menuFont()) {
        for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            setFont(c, font);
        }
    }
    setText(folderEdit_, defaultFolder());
    setText(patternsEdit_, "");
    check(subfoldersCheck_, true);
    refreshTheme();
    layout();
    // Also changes the cancel button's caption from the one it was created with to "閉じる", as no
    // search is running yet.
    setRunning(false);
    ShowWindow(hwnd_, SW_SHOW);
}

void FindInFiles::layout() {
    const int dpi = editorDPI(hwnd_);
    const auto s = [dpi](int v) { return MulDiv(v, dpi, 96); };
    // The offset is summed before scaling, so rounding errors do not add up from row to row. At
    // 144 DPI row 1 is MulDiv(12 + 32, 144, 96) = 66.
    const auto row = [&](int i) { return s(kMargin + i * kRowStep); };
    const int labelY = s(4);
    for (int i = 0; i < 3; ++i)
        move(labels_[i], s(kMargin), row(i) + labelY, s(kLabelWidth), s(20));
    move(searchEdit_, s(kFieldX), row(0), s(kFieldWidth), s(kRowHeight));
    move(folderEdit_, s(kFieldX), row(1), s(kFieldWidth - 80), s(kRowHeight));
    // The folder field gives up 80 units to the button: it ends at 136 + 320 = 456, the button
    // starts at 462 and is 74 wide, so it ends at 536 like the fields above and below.
    move(browseButton_, s(kFieldX + kFieldWidth - 74), row(1), s(74), s(kRowHeight));
    move(patternsEdit_, s(kFieldX), row(2), s(kFieldWidth), s(kRowHeight));
    move(subfoldersCheck_, s(kFieldX), row(3), s(kFieldWidth), s(kRowHeight));
    move(optionChecks_[0], s(kMargin), row(4), s(200), s(kRowHeight));
    move(optionChecks_[1], s(kMargin + 204), row(4), s(140), s(kRowHeight));
    move(optionChecks_[2], s(kMargin + 348), row(4), s(kFieldX + kFieldWidth - kMargin - 348),
         s(kRowHeight));
    // The two buttons are placed from the right edge: 136 + 400 - 192 - 8 = 336. The second starts
    // at 336 + 96 + 8 = 440 and ends at 536, in line with the fields; the progress label gets what
    // is left of 336, less a gap of 8.
    const int buttonsX = kFieldX + kFieldWidth - 2 * kButtonWidth - 8;
    move(progressLabel_, s(kMargin), row(5) + labelY, s(buttonsX - kMargin - 8), s(20));
    move(startButton_, s(buttonsX), row(5), s(kButtonWidth), s(kRowHeight + 2));
    move(cancelButton_, s(buttonsX + kButtonWidth + 8), row(5), s(kButtonWidth), s(kRowHeight + 2));
}

void FindInFiles::refreshTheme() {
    if (!hwnd_) return;
    // The new brush is made before the old one is given up, so a failure keeps the previous
    // background instead of leaving none.
    UniqueBrush brush(CreateSolidBrush(roleColor(chrome::Role::WindowBackground)));
    if (!brush) {
        logLastError("CreateSolidBrush (find in files)");
    } else {
        brush_ = std::move(brush);
    }
    const bool dark = theApp.settings.dark;
    dwmSetAttribute(hwnd_, kDwmDarkMode, dark ? 1 : 0);
    // A themed check box draws its label in the theme's colour, black on the dark background:
    // in the dark theme the boxes are drawn classic, which takes the colours given below.
    for (HWND b : {subfoldersCheck_, optionChecks_[0], optionChecks_[1], optionChecks_[2]}) {
        if (dark) {
            setWindowTheme(b, L"", L"");
        } else {
            setWindowTheme(b, nullptr, nullptr);
        }
    }
    // The children must be redrawn as well, since they get their colours from this window through
    // the WM_CTLCOLOR messages and WM_DRAWITEM.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FindInFiles::themeChanged() {
    refreshTheme();
}

void FindInFiles::show() {
    if (!registerClass()) return;
    if (!hwnd_) create();
    if (!hwnd_) return;
    // The options start as the find bar has them.
    const find::Options bar = theApp.findBar.options();
    // While a search runs the fields stay as they are, so they keep showing what is being searched
    // for.
    if (!running_) {
        check(optionChecks_[0], bar.matchCase);
        check(optionChecks_[1], bar.wholeWord);
        check(optionChecks_[2], bar.regex);
        // The bar's search text is the likely one to look for.
        if (getText(searchEdit_).empty() && !theApp.findBar.findText.empty()) {
            setText(searchEdit_, theApp.findBar.findText);
        }
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    SetFocus(searchEdit_);
    // Selects the whole text, so that typing replaces it.
    SendMessageW(searchEdit_, EM_SETSEL, 0, -1);
}

void FindInFiles::setRunning(bool running) {
    // A plain bool is enough, because it is read and written on the window's thread; the worker
    // looks at cancel_, which is atomic.
    running_ = running;
    EnableWindow(startButton_, !running);
    setText(cancelButton_, running ? "キャンセル" : "閉じる");
}

void FindInFiles::start() {
    // The disabled start button does not cover Enter in a field, which calls start() directly, so
    // a running search is tested for here too.
    if (!hwnd_ || running_) return;
    const std::string search = getText(searchEdit_);
    const std::string folder = getText(folderEdit_);
    if (search.empty()) {
        setText(progressLabel_, "検索する文字列を入力してください");
        return;
    }
    if (!isFolder(folder)) {
        setText(progressLabel_, "フォルダーが見つかりません: " + folder);
        return;
    }
    const find::Options o{checked(optionChecks_[0]), checked(optionChecks_[1]),
                          checked(optionChecks_[2])};
    const std::u16string needle = find::Needle(text::Utf8ToUtf16(search));
    // Built here rather than in the worker, so that a bad pattern is reported at once. Up to this
    // point a refusal has changed nothing but the progress line, and the last search's state stays
    // intact.
    find::Matcher matcher(needle, o);
    if (!matcher.valid()) {
        setText(progressLabel_, matcher.error());
        return;
    }
    // The find bar takes the options and the text used here: one set of options for both.
    const find::Options bar = theApp.findBar.options();
    // toggleOption() flips a setting, so it is called just for the options that differ. `bar` is a
    // copy taken beforehand, which the calls do not disturb.
    if (bar.matchCase != o.matchCase) theApp.findBar.toggleOption(0);
    if (bar.wholeWord != o.wholeWord) theApp.findBar.toggleOption(1);
    if (bar.regex != o.regex) theApp.findBar.toggleOption(2);

    query_ = {folder, getText(patternsEdit_), checked(subfoldersCheck_)};
    searchText_ = search;
    needle_ = needle;
    options_ = o;
    // Assigning to a std::thread that is still joinable ends the program. The join also has to
    // precede the next two lines: clearing cancel_ under a live worker would let it carry on, and
    // result_ is reset without the lock because no worker is left to touch it.
    if (worker_.joinable()) worker_.join();
    cancel_ = false;
    result_.reset();
    setRunning(true);
    setText(progressLabel_, "検索中…");
    HWND w = hwnd_;
#ifdef TAMSOR_TEST_HOOKS
    // Test builds: a folder whose name ends in "hold-until-cancel" holds the walk at its first
    // progress until Cancel, so that a test can cancel a search that is surely still running.
    constexpr std::string_view kHoldName = "hold-until-cancel";
    // The length is tested first, since the subtraction would wrap for a shorter folder name and
    // compare() would throw. The hold ends by itself after 6000 sleeps of 10 ms, about a minute.
    const bool hold =
        folder.size() >= kHoldName.size() &&
        folder.compare(folder.size() - kHoldName.size(), kHoldName.size(), kHoldName) == 0;
#else
    constexpr bool hold = false;
#endif
    // The query is copied and the matcher moved into the thread, so neither is shared with the
    // window. `w` is captured by value, so the worker does not read hwnd_, a plain member that the
    // window thread writes.
    worker_ = std::thread([this, w, hold, query = query_, m = std::move(matcher)]() mutable {
        // The callback posts its progress instead of sending it: stopWorker() may have the window
        // thread blocked in join(), and a sent message would wait for the very thread that waits
        // for this one.
        find::FolderResult r = find::SearchFolder(
            query, m, platform::decodeSJIS, cancel_, [this, w, hold](int done, int total) {
                PostMessageW(w, kMsgProgress, done, total);
                for (int i = 0; hold && i < 6000 && !cancel_; ++i) Sleep(10);
            });
        {
            const std::lock_guard<std::mutex> lock(resultMutex_);
            result_ = std::make_unique<find::FolderResult>(std::move(r));
        }
        // Comes after the result is stored, because finished() ignores the message when result_ is
        // empty.
        PostMessageW(w, kMsgDone, 0, 0);
    });
}

void FindInFiles::cancel() {
    if (!running_) return;
    // Sets the flag and returns; running_ stays true until the worker's kMsgDone reaches
    // finished(), so no second search can start in between.
    cancel_ = true;
    setText(progressLabel_, "中止しています…");
}

void FindInFiles::finished() {
    std::unique_ptr<find::FolderResult> r;
    {
        const std::lock_guard<std::mutex> lock(resultMutex_);
        r = std::move(result_);
    }
    // A message that finds no result, because it was already taken or reset, changes nothing.
    if (!r) return;
    // This wait is short, since posting kMsgDone is the last thing the worker does.
    if (worker_.joinable()) worker_.join();
    setRunning(false);
    // For 3 hits in 12 files the line reads "3件、12ファイルを検索", followed by the notes on cancelling
    // and on the hit limit where they apply.
    std::string line = std::to_string(r->hits.size()) + "件、" + std::to_string(r->filesSearched) +
                       "ファイルを検索";
    if (r->cancelled) line += "（中止）";
    if (r->truncated) line += "（" + std::to_string(find::kMaxHits) + "件で打ち切り）";
    setText(progressLabel_, line);
    // needle_ and options_ are overwritten by the next start(), while the tab still lists the
    // older hits; these copies stay with the hits shown.
    resultsNeedle_ = needle_;
    resultsOptions_ = options_;
    showResults(find::FormatResults(query_, searchText_, *r));
}

void FindInFiles::showResults(const std::string& text) {
    int index = -1;
    for (std::size_t i = 0; i < theApp.tabs.size(); ++i) {
        // The tab is recognised by its address, not its title, so another tab of the same name is
        // not overwritten.
        if (theApp.tabs[i].get() == resultsTab_) index = static_cast<int>(i);
    }
    if (index < 0) {
        newTab(text, kResultsTitle);
        resultsTab_ = theApp.tabs.back().get();
        SendMessageW(resultsTab_->edit, EM_SETREADONLY, TRUE, 0);
    } else {
        Tab& t = *theApp.tabs[static_cast<std::size_t>(index)];
        setTabText(t, text);
        switchTab(index);
    }
    // The window, owned by the main window, would cover the results: it steps aside, keeping its
    // fields and the summary for the next Ctrl+Shift+F.
    ShowWindow(hwnd_, SW_HIDE);
    SetForegroundWindow(theApp.hwnd);
    SetFocus(resultsTab_->edit);
}

void FindInFiles::forgetTab(const Tab& t) {
    // Must run before the tab is freed: windowMessage() reads resultsTab_->edit for incoming
    // messages, and a stale pointer would be followed there.
    if (resultsTab_ == &t) resultsTab_ = nullptr;
}

bool FindInFiles::openHitAtCaret() {
    const Tab* results = resultsTab_;
    if (!results || theApp.activeTab() != results) return false;
    RichEditPort resultsPort(results->edit);
    const std::optional<find::HitRef> hit = find::ParseHitLine(
        lineAt(resultsPort.Text(), static_cast<std::size_t>(resultsPort.GetSelection().start())));
    if (!hit) return false;
    if (!openPathQuietly(hit->path)) {
        openPath(hit->path);  // says why it cannot be opened
        return true;
    }
    Tab* t = theApp.activeTab();
    // The hit's line and column refer to the source text, so in a table or visual view the file is
    // just left open. The key still counts as handled.
    if (!t || t->d->Table || t->d->Visual) return true;
    RichEditPort port(t->edit);
    const std::u16string text = port.Text();
    const find::Pos16 pos = find::GoToLinePosition(text, {hit->line, hit->column});
    find::Pos16 end = pos;
    const find::Matcher m(resultsNeedle_, resultsOptions_);
    find::Groups g;
    // The search is repeated from the hit's position to learn the length of the match. If the text
    // has changed and no match begins exactly there, `end` stays equal to `pos` and only the caret
    // is placed.
    if (m.valid() && m.First(text, pos, g) == find::Outcome::Found && g.group[0].start == pos) {
        end = g.group[0].end;
    }
    port.Select(pos, end);
    SetFocus(t->edit);
    return true;
}

void FindInFiles::browse() {
    const std::wstring title = wide("検索するフォルダー");
    BROWSEINFOW bi{};
    bi.hwndOwner = hwnd_;
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE id = SHBrowseForFolderW(&bi);
    if (!id) return;
    std::wstring path(MAX_PATH, L'\0');
    if (SHGetPathFromIDListW(id, path.data())) {
        // The buffer is MAX_PATH units long; without the cut the trailing nulls would go into the
        // path.
        path.resize(wcslen(path.c_str()));
        setText(folderEdit_, utf8(path));
    }
    // The caller owns the returned id list, so it is freed even when it has no file system path.
    CoTaskMemFree(id);
}

bool FindInFiles::windowMessage(MSG& msg) {
    const bool key = msg.message == WM_KEYDOWN;
    // GetKeyState() is negative while a key is down, so `plain` means that Ctrl, Alt and Shift are
    // all up.
    const bool plain =
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
    // The results tab: Enter or a double click on a hit line opens it.
    if (resultsTab_ && msg.hwnd == resultsTab_->edit &&
        ((key && msg.wParam == VK_RETURN && plain) || msg.message == WM_LBUTTONDBLCLK)) {
        if (msg.message == WM_LBUTTONDBLCLK) {
            // The click has put the caret on the line; the control selects the word first.
            DispatchMessageW(&msg);
        }
        (void)openHitAtCaret();
        return true;
    }
    // Messages for other windows go back to the caller. The results tab is tested before this
    // because its editor is not a child of this window, and it must answer even when hwnd_ is
    // null.
    if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
    if (key && msg.wParam == VK_RETURN && plain) {
        if (msg.hwnd == cancelButton_) {
            running_ ? cancel() : (void)PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        } else if (msg.hwnd == browseButton_) {
            browse();
        } else {
            start();
        }
        return true;
    }
    if (key && msg.wParam == VK_ESCAPE) {
        running_ ? cancel() : (void)PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    // Enter and Esc have to be dealt with above, as the dialog handling would turn them into IDOK
    // and IDCANCEL commands. What remains for it here is mainly moving with Tab.
    if (IsDialogMessageW(hwnd_, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

LRESULT FindInFiles::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kMsgProgress:
            // Progress posted before a cancel can still arrive after it and would overwrite the
            // "中止しています…" line.
            if (running_ && !cancel_) {
                setText(progressLabel_,
                        "検索中… " + std::to_string(wp) + " / " + std::to_string(lp) + " ファイル");
            }
            return 0;
        case kMsgDone:
            finished();
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kIdStart:
                    start();
                    return 0;
                case kIdCancel:
                    running_ ? cancel() : (void)PostMessageW(w, WM_CLOSE, 0, 0);
                    return 0;
                case kIdBrowse:
                    browse();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE) SetFocus(searchEdit_);
            // Returns without the default handling, which would put the focus on the window
            // itself.
            return 0;
        case WM_ERASEBKGND: {
            if (!brush_) break;
            RECT r;
            GetClientRect(w, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, brush_.get());
            return 1;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item->CtlType != ODT_BUTTON) break;
            const bool pressed = (item->itemState & ODS_SELECTED) != 0;
            chrome::Role fill = chrome::Role::ControlFill;
            if (pressed) {
                fill = chrome::Role::Pressed;
            } else if (item->CtlID == kIdStart && IsWindowEnabled(item->hwndItem)) {
                fill = chrome::Role::Accent;
            }
            drawThemedButton(*item, fill, theApp.chrome.menuFont());
            return TRUE;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: {
            if (!brush_) break;
            HDC dc = reinterpret_cast<HDC>(wp);
            const bool secondary = reinterpret_cast<HWND>(lp) == progressLabel_;
            SetTextColor(
                dc, roleColor(secondary ? chrome::Role::SecondaryText : chrome::Role::PrimaryText));
            SetBkColor(dc, roleColor(chrome::Role::WindowBackground));
            // The brush remains owned by brush_; the control just paints with it. The text
            // background set above has the same colour, so no box shows behind the text.
            return reinterpret_cast<LRESULT>(brush_.get());
        }
        case WM_CLOSE:
            DestroyWindow(w);
            return 0;
        case WM_DESTROY: {
            // A search still running is stopped; its results are dropped with the window.
            stopWorker();
            const std::lock_guard<std::mutex> lock(resultMutex_);
            result_.reset();
            // Null handles make show() build a new window and make start() and refreshTheme()
            // return at once. resultsTab_ and its needle are kept, so hits can still be opened
            // after the window is closed.
            hwnd_ = searchEdit_ = folderEdit_ = patternsEdit_ = subfoldersCheck_ = nullptr;
            progressLabel_ = startButton_ = cancelButton_ = browseButton_ = nullptr;
            for (HWND& c : optionChecks_) c = nullptr;
            for (HWND& c : labels_) c = nullptr;
            brush_.reset();
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace tamsor::shell
