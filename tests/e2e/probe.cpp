// End-to-end test helper run under Wine beside the editor: reads what the editor shows (window
// titles, message boxes) and sends it what the tests cannot type.
//   probe dialogs        prints every visible dialog box: "caption\ttext" per line (\n as \\n)
//   probe tabs           prints the number of tabs (items of the editor's tab control)
//   probe state          prints whether the editor window is enabled, and the classes of the
//                        active and the focused window of its thread
//   probe close          posts WM_CLOSE to the editor window (what its close box does)
//   probe command ID     posts WM_APP + 9 with the command id, as a pop-up menu does
//   probe view           prints the visible text or table view: "class\tx\ty\twidth\theight"
//                        (client coordinates of the editor window)
//   probe text           prints the whole text of the visible text view, line breaks as given
//   probe selection      prints the visible view's selection: "text\tstart\tend" or "table\trow"
//   probe fault throw    posts the test-only fault message: a C++ exception in the procedure
//   probe fault segv     the same with an access violation
//   probe menuopen       prints "open" while a pop-up menu is shown, else "closed"
//   probe menurect       prints the shown pop-up menu's screen rectangle "left\ttop\tright\tbottom"
//   probe client         prints the editor window's client area on the screen "x\ty\twidth\theight"
//   probe filedialog     prints the open or save dialog: "caption\tfile name field text"
//   probe filedialog NAME  puts NAME into the dialog's file name field and presses its OK button
//   probe filecancel     presses the file dialog's Cancel button
//   probe drop PATH...   drops the files on the editor window (WM_DROPFILES)
//   probe tabitems       prints the items of the tab control: "1\ttext" for the selected one,
//                        "0\ttext" for the others
//   probe labels         prints the text of every visible static label of the editor window,
//                        one a line (the find bar's label is the Emacs minibuffer's prompt)
//   probe center ID      prints the screen point "x y" at the centre of the editor window's
//                        visible child with control id ID (where a click lands on it)
//   probe kb             prints the key binding window: "windows" (how many), "title", "item" (one
//   per list entry,
//                        its tab as \t), "selected", "key", "record", "detail", "status" and
//                        "focus" (control id of the focused control) lines, "name\tvalue"
//   probe kbcenter ID    prints the screen point "x y" at the centre of that control of the key
//                        binding window
//   probe kbitem N       scrolls list entry N into view and prints the screen point at its centre
//   probe kbfault KIND   posts the test-only fault message to the key binding window
//   probe formattext     prints the whole text of the format window's editor
//   probe fifchild ID    the find-in-files window's child ID: "x y\tenabled|disabled\tchecked|-\t
//                        text" (screen centre, whether it takes input, a check box's state)
//   probe fifset ID TEXT puts TEXT into that child (WM_SETTEXT)
//   probe charpoint N    prints the screen point "x y" a little inside character N of the
//                        visible text view (where a click on it lands)
//   probe formatcenter ID  the same as center for a visible child of the format window,
//                        followed by "enabled" or "disabled"
//   probe grid [N]       prints the visible table: "rows\tcolumns\ttop row", the column
//                        captions, then the cells of the first N rows (tab-separated lines)
//   probe cell ROW COL   prints the screen point "x y" at the centre of a cell of the table
//   probe celledit       prints the open cell editor: "start\tend\tx\ty\ttext" (selection,
//                        client position in the table)
//   probe footer         prints the footer's texts as the editor last painted them, left to
//                        right, tab-separated (its hidden footer text window)
//   probe gutter         prints the gutter's numbers as last painted, one per visible row,
//                        "-" for a row that continues a wrapped line
//   probe charformat POS prints the visible text view's character format at position POS:
//                        "height in twips\tbold (1 or 0)" (selects it for the question and
//                        puts the selection back)
//   probe textview       prints the visible text view: "first visible line\tzoom numerator\t
//                        zoom denominator"
//   probe hold PATH...   opens the files without sharing, as a program that locks them does,
//                        prints "held" and keeps them until its standard input ends
//   probe resources      prints the editor process's figures, "name=value" space-separated:
//                        private (bytes, PrivateUsage), working (bytes), handles
//                        (GetProcessHandleCount), gdi and user (GetGuiResources) and windows (its
//                        top-level and child windows, hidden ones included); a figure the system
//                        does not give (or gives as 0) is "-"; then a line of the windows by
//                        class, "class:count" space-separated
// Output is UTF-8. Exit status 0 when an editor window (or, for dialogs, any dialog) was found.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>
#include <richedit.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

std::wstring textOf(HWND w) {
    wchar_t buf[4096];
    const int n = GetWindowTextW(w, buf, 4096);
    return std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::wstring classOf(HWND w) {
    wchar_t buf[128];
    const int n = GetClassNameW(w, buf, 128);
    return std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::vector<HWND> topLevel(const wchar_t* cls) {
    struct Ctx {
        const wchar_t* cls;
        std::vector<HWND> found;
    } ctx{cls, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(lp);
            if (IsWindowVisible(w) && classOf(w) == c->cls) c->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

std::string escaped(const std::wstring& w) {
    std::string s;
    for (char c : utf8(w)) {
        if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            continue;
        else
            s += c;
    }
    return s;
}

int dialogs() {
    const auto boxes = topLevel(L"#32770");
    for (HWND box : boxes) {
        std::wstring body;
        EnumChildWindows(
            box,
            [](HWND c, LPARAM lp) -> BOOL {
                // The message text is the static control with id 0xFFFF.
                if (GetDlgCtrlID(c) == 0xFFFF && _wcsicmp(classOf(c).c_str(), L"Static") == 0) {
                    *reinterpret_cast<std::wstring*>(lp) += textOf(c);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&body));
        std::printf("%s\t%s\n", escaped(textOf(box)).c_str(), escaped(body).c_str());
    }
    return boxes.empty() ? 1 : 0;
}

int tabs() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND tabCtl = FindWindowExW(w, nullptr, L"SysTabControl32", nullptr);
        if (!tabCtl) continue;
        std::printf("%d\n", static_cast<int>(SendMessageW(tabCtl, TCM_GETITEMCOUNT, 0, 0)));
        return 0;
    }
    return 1;
}

int state() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        GUITHREADINFO gi{};
        gi.cbSize = sizeof gi;
        GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gi);
        std::printf("enabled=%d active=%s focus=%s\n", IsWindowEnabled(w) ? 1 : 0,
                    utf8(gi.hwndActive ? classOf(gi.hwndActive) : L"-").c_str(),
                    utf8(gi.hwndFocus ? classOf(gi.hwndFocus) : L"-").c_str());
        return 0;
    }
    return 1;
}

int post(UINT msg, WPARAM wp) {
    const auto editors = topLevel(L"TamsorEditorWindow");
    for (HWND w : editors) PostMessageW(w, msg, wp, 0);
    return editors.empty() ? 1 : 0;
}

// The visible rich edit or list view child of the editor window, found at once.
HWND visibleViewNow(HWND editor) {
    struct Ctx {
        HWND parent;
        HWND found;
    } ctx{editor, nullptr};
    EnumChildWindows(
        editor,
        [](HWND c, LPARAM lp) -> BOOL {
            auto* x = reinterpret_cast<Ctx*>(lp);
            const std::wstring cls = classOf(c);
            if (GetParent(c) == x->parent && IsWindowVisible(c) &&
                (_wcsicmp(cls.c_str(), L"RICHEDIT50W") == 0 ||
                 _wcsicmp(cls.c_str(), L"SysListView32") == 0)) {
                x->found = c;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

// The same, waiting up to 5 s: while the editor formats a view it turns its redrawing off,
// which hides the view (WM_SETREDRAW FALSE clears WS_VISIBLE) until the pass ends.
HWND visibleView(HWND editor) {
    for (int waited = 0;; waited += 50) {
        if (HWND v = visibleViewNow(editor)) return v;
        if (waited >= 5000) return nullptr;
        Sleep(50);
    }
}

int view() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v) continue;
        RECT r;
        GetWindowRect(v, &r);
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        const bool table = _wcsicmp(classOf(v).c_str(), L"SysListView32") == 0;
        std::printf("%s\t%ld\t%ld\t%ld\t%ld\n", table ? "SysListView32" : "RICHEDIT50W", r.left,
                    r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    return 1;
}

// The selection of the visible view: "text\tstart\tend" for a text view (positions below
// 65536), "table\trow" for a table (-1: no row selected).
int selection() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v) continue;
        if (_wcsicmp(classOf(v).c_str(), L"SysListView32") == 0) {
            std::printf("table\t%d\n",
                        static_cast<int>(SendMessageW(v, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                      LVNI_SELECTED)));
            return 0;
        }
        const auto sel = static_cast<DWORD>(SendMessageW(v, EM_GETSEL, 0, 0));
        std::printf("text\t%u\t%u\n", static_cast<unsigned>(LOWORD(sel)),
                    static_cast<unsigned>(HIWORD(sel)));
        return 0;
    }
    return 1;
}

int text() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v || _wcsicmp(classOf(v).c_str(), L"RICHEDIT50W") != 0) continue;
        // WM_GETTEXT crosses the process boundary; the length is asked for first.
        const auto n = static_cast<std::size_t>(SendMessageW(v, WM_GETTEXTLENGTH, 0, 0));
        std::wstring buf(n + 1, L'\0');
        const auto got = static_cast<std::size_t>(
            SendMessageW(v, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
        buf.resize(got < buf.size() ? got : 0);
        const std::string s = utf8(buf);
        _setmode(_fileno(stdout), _O_BINARY);  // the text exactly, line breaks untranslated
        std::fwrite(s.data(), 1, s.size(), stdout);
        return 0;
    }
    return 1;
}

int charFormat(long pos) {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v || _wcsicmp(classOf(v).c_str(), L"RICHEDIT50W") != 0) continue;
        DWORD pid = 0;
        GetWindowThreadProcessId(v, &pid);
        HANDLE process =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (!process) return 1;
        void* remote = VirtualAllocEx(process, nullptr, sizeof(CHARFORMAT2W),
                                      MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!remote) {
            CloseHandle(process);
            return 1;
        }
        const LRESULT sel = SendMessageW(v, EM_GETSEL, 0, 0);
        SendMessageW(v, EM_SETSEL, static_cast<WPARAM>(pos), pos + 1);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_SIZE | CFM_BOLD;
        WriteProcessMemory(process, remote, &cf, sizeof cf, nullptr);
        SendMessageW(v, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process, remote, &cf, sizeof cf, nullptr);
        SendMessageW(v, EM_SETSEL, LOWORD(sel), HIWORD(sel));
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        CloseHandle(process);
        std::printf("%ld\t%d\n", static_cast<long>(cf.yHeight), (cf.dwEffects & CFE_BOLD) ? 1 : 0);
        return 0;
    }
    return 1;
}

// The visible text view's undo and selection state: whether it can undo, its modified flag and
// its selection (EM_GETSEL's packed answer, which crosses the process boundary).
int undoState() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v || _wcsicmp(classOf(v).c_str(), L"RICHEDIT50W") != 0) continue;
        const LRESULT sel = SendMessageW(v, EM_GETSEL, 0, 0);
        std::printf("canundo=%d modified=%d sel=%u,%u\n", SendMessageW(v, EM_CANUNDO, 0, 0) ? 1 : 0,
                    SendMessageW(v, EM_GETMODIFY, 0, 0) ? 1 : 0, LOWORD(sel), HIWORD(sel));
        return 0;
    }
    return 1;
}

// The text of the main window's child with that control id (a label or a field of the find
// bar), as UTF-8.
int childText(int id) {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND c = GetDlgItem(w, id);
        if (!c) return 1;
        const auto n = static_cast<std::size_t>(SendMessageW(c, WM_GETTEXTLENGTH, 0, 0));
        std::wstring buf(n + 1, L'\0');
        const auto got = static_cast<std::size_t>(
            SendMessageW(c, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
        buf.resize(got < buf.size() ? got : 0);
        const std::string s = utf8(buf);
        _setmode(_fileno(stdout), _O_BINARY);
        std::fwrite(s.data(), 1, s.size(), stdout);
        return 0;
    }
    return 1;
}

// The file name field of a file dialog: the edit with id edt1, or the edit inside the combo box
// cmb13 (the dialog keeps one or the other).
HWND fileNameField(HWND dlg) {
    HWND field = nullptr;
    EnumChildWindows(
        dlg,
        [](HWND c, LPARAM lp) -> BOOL {
            const int id = GetDlgCtrlID(c);
            if (_wcsicmp(classOf(c).c_str(), L"Edit") != 0) return TRUE;
            HWND parent = GetParent(c);
            if (id == 0x480 || (parent && GetDlgCtrlID(parent) == 0x47C)) {
                *reinterpret_cast<HWND*>(lp) = c;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&field));
    return field;
}

HWND fileDialogWindow() {
    for (HWND box : topLevel(L"#32770")) {
        if (fileNameField(box)) return box;
    }
    return nullptr;
}

std::wstring controlText(HWND c) {
    const auto n = static_cast<std::size_t>(SendMessageW(c, WM_GETTEXTLENGTH, 0, 0));
    std::wstring buf(n + 1, L'\0');
    const auto got = static_cast<std::size_t>(
        SendMessageW(c, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
    buf.resize(got < buf.size() ? got : 0);
    return buf;
}

int fileDialog(const wchar_t* name) {
    HWND dlg = fileDialogWindow();
    if (!dlg) return 1;
    HWND field = fileNameField(dlg);
    if (!name) {
        std::printf("%s\t%s\n", escaped(textOf(dlg)).c_str(), escaped(controlText(field)).c_str());
        return 0;
    }
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
    return 0;
}

// Where the editor's client area is on the screen, for clicks on the chrome it paints there.
int client() {
    const auto editors = topLevel(L"TamsorEditorWindow");
    if (editors.empty()) return 1;
    RECT r;
    GetClientRect(editors.front(), &r);
    POINT origin{0, 0};
    ClientToScreen(editors.front(), &origin);
    std::printf("%ld\t%ld\t%ld\t%ld\n", origin.x, origin.y, r.right, r.bottom);
    return 0;
}

// A drop handle is memory of the receiving process: the DROPFILES block is written into the
// editor's address space, as a fixed (pointer) global handle, and its address posted.
int drop(int count, wchar_t** paths) {
    const auto editors = topLevel(L"TamsorEditorWindow");
    if (editors.empty()) return 1;
    HWND w = editors.front();
    std::wstring names;
    for (int k = 0; k < count; ++k) {
        names += paths[k];
        names += L'\0';
    }
    names += L'\0';
    DROPFILES head{};
    head.pFiles = sizeof head;
    head.fWide = TRUE;
    std::vector<char> block(sizeof head + names.size() * sizeof(wchar_t));
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + sizeof head, names.data(), names.size() * sizeof(wchar_t));
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    // Not at the start of the pages: the heap looks in front of a pointer it is asked to free.
    constexpr std::size_t kOffset = 64;
    char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, kOffset + block.size(),
                                                     MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    const bool ok = remote && WriteProcessMemory(process, remote + kOffset, block.data(),
                                                 block.size(), nullptr);
    CloseHandle(process);
    if (!ok) return 1;
    PostMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(remote + kOffset), 0);
    return 0;
}

// The tab control's items are read through a buffer in the editor's own address space, since
// TCM_GETITEMW is not carried across processes.
// The text of the editor window's child of class `cls` (and control id `id` unless 0), shown or
// not.
int childText(const wchar_t* cls, int id) {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        for (HWND c = FindWindowExW(w, nullptr, cls, nullptr); c;
             c = FindWindowExW(w, c, cls, nullptr)) {
            if (id != 0 && GetDlgCtrlID(c) != id) continue;
            std::printf("%s\n", utf8(textOf(c)).c_str());
            return 0;
        }
    }
    return 1;
}

int tabItems() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND tabCtl = FindWindowExW(w, nullptr, L"SysTabControl32", nullptr);
        if (!tabCtl) continue;
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        HANDLE process =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (!process) return 1;
        constexpr int kChars = 1024;
        char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr,
                                                         sizeof(TCITEMW) + kChars * sizeof(wchar_t),
                                                         MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!remote) {
            CloseHandle(process);
            return 1;
        }
        auto* remoteText = reinterpret_cast<wchar_t*>(remote + sizeof(TCITEMW));
        const int count = static_cast<int>(SendMessageW(tabCtl, TCM_GETITEMCOUNT, 0, 0));
        const int selected = static_cast<int>(SendMessageW(tabCtl, TCM_GETCURSEL, 0, 0));
        for (int i = 0; i < count; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = remoteText;
            item.cchTextMax = kChars;
            wchar_t text[kChars] = {};
            WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            WriteProcessMemory(process, remoteText, text, sizeof text, nullptr);
            SendMessageW(tabCtl, TCM_GETITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(remote));
            ReadProcessMemory(process, remoteText, text, sizeof text - sizeof(wchar_t), nullptr);
            std::printf("%d\t%s\n", i == selected ? 1 : 0, escaped(text).c_str());
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        CloseHandle(process);
        return 0;
    }
    return 1;
}

int center(int id) {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND child = GetDlgItem(w, id);
        if (!child || !IsWindowVisible(child)) continue;
        RECT r;
        GetWindowRect(child, &r);
        std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return 0;
    }
    return 1;
}

int labels() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child) || _wcsicmp(classOf(child).c_str(), L"Static") != 0) {
                continue;
            }
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
            std::printf("%s\n", utf8(text).c_str());
        }
        return 0;
    }
    return 1;
}

// The key binding window, when one is shown.
HWND keybindingWindow() {
    const auto found = topLevel(L"TamsorKeybindings");
    return found.empty() ? nullptr : found.front();
}

std::string tabsEscaped(const std::wstring& w) {
    std::string s;
    for (char c : escaped(w)) {
        if (c == '\t')
            s += "\\t";
        else
            s += c;
    }
    return s;
}

int keybindings() {
    HWND w = keybindingWindow();
    if (!w) return 1;
    std::printf("windows\t%d\n", static_cast<int>(topLevel(L"TamsorKeybindings").size()));
    std::printf("title\t%s\n", escaped(textOf(w)).c_str());
    HWND list = GetDlgItem(w, 9451);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<std::size_t>(n > 0 ? n : 0) + 1, L'\0');
        const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                         reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(got > 0 ? got : 0));
        std::printf("item\t%s\n", tabsEscaped(item).c_str());
    }
    std::printf("selected\t%d\n", static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
    // An edit control keeps its text itself: ask it (GetWindowText does not, across processes).
    wchar_t keyText[512] = {};
    SendMessageW(GetDlgItem(w, 9452), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(keyText));
    std::printf("key\t%s\n", escaped(keyText).c_str());
    std::printf("record\t%s\n", escaped(textOf(GetDlgItem(w, 9453))).c_str());
    // The detail and status lines are the statics without an id, in that order.
    std::vector<HWND> statics;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == 0 && _wcsicmp(classOf(c).c_str(), L"Static") == 0)
            statics.push_back(c);
    }
    std::printf("detail\t%s\n", statics.size() > 0 ? escaped(textOf(statics[0])).c_str() : "");
    std::printf("status\t%s\n", statics.size() > 1 ? escaped(textOf(statics[1])).c_str() : "");
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gi);
    std::printf("focus\t%d\n", gi.hwndFocus ? GetDlgCtrlID(gi.hwndFocus) : -1);
    return 0;
}

int keybindingCenter(int id) {
    HWND w = keybindingWindow();
    HWND child = w ? GetDlgItem(w, id) : nullptr;
    if (!child) return 1;
    RECT r;
    GetWindowRect(child, &r);
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
}

int keybindingItem(int index) {
    HWND w = keybindingWindow();
    HWND list = w ? GetDlgItem(w, 9451) : nullptr;
    if (!list) return 1;
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    POINT p{40, static_cast<LONG>((index - top) * height + height / 2)};
    ClientToScreen(list, &p);
    std::printf("%ld %ld\n", p.x, p.y);
    return 0;
}

HWND formatWindow() {
    const auto found = topLevel(L"TamsorFormatWindow");
    return found.empty() ? nullptr : found.front();
}

HWND findInFilesChild(int id) {
    for (HWND w : topLevel(L"TamsorFindInFilesWindow")) {
        if (HWND c = GetDlgItem(w, id)) return c;
    }
    return nullptr;
}

int findInFilesChild(int id, const wchar_t* text) {
    HWND c = findInFilesChild(id);
    if (!c) return 1;
    if (text) return SendMessageW(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 0 : 1;
    RECT r;
    GetWindowRect(c, &r);
    const bool box = (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX &&
                     _wcsicmp(classOf(c).c_str(), L"Button") == 0;
    const char* state = !box                                                ? "-"
                        : SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked"
                                                                            : "unchecked";
    const std::string s = std::to_string((r.left + r.right) / 2) + " " +
                          std::to_string((r.top + r.bottom) / 2) + "\t" +
                          (IsWindowEnabled(c) ? "enabled" : "disabled") + "\t" + state + "\t" +
                          utf8(controlText(c)) + "\n";
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(s.data(), 1, s.size(), stdout);
    return 0;
}

int formatText() {
    HWND w = formatWindow();
    HWND editor = w ? FindWindowExW(w, nullptr, L"RICHEDIT50W", nullptr) : nullptr;
    if (!editor) return 1;
    const std::string s = utf8(controlText(editor));
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(s.data(), 1, s.size(), stdout);
    return 0;
}

int formatCenter(int id) {
    HWND w = formatWindow();
    HWND child = w ? GetDlgItem(w, id) : nullptr;
    if (!child || !IsWindowVisible(child)) return 1;
    RECT r;
    GetWindowRect(child, &r);
    std::printf("%ld %ld %s\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                IsWindowEnabled(child) ? "enabled" : "disabled");
    return 0;
}

// Memory in the editor's address space, for the messages whose pointers cross no process.
class Remote {
public:
    Remote(HWND w, std::size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        process_ =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) {
            p_ = static_cast<char*>(
                VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        }
    }
    ~Remote() {
        if (p_) VirtualFreeEx(process_, p_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    explicit operator bool() const { return p_ != nullptr; }
    char* at(std::size_t offset) const { return p_ + offset; }
    void put(std::size_t offset, const void* data, std::size_t n) {
        WriteProcessMemory(process_, p_ + offset, data, n, nullptr);
    }
    void get(std::size_t offset, void* data, std::size_t n) {
        ReadProcessMemory(process_, p_ + offset, data, n, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    char* p_ = nullptr;
    std::size_t size_;
};

HWND visibleTable() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (v && _wcsicmp(classOf(v).c_str(), L"SysListView32") == 0) return v;
    }
    return nullptr;
}

std::string itemText(HWND list, Remote& mem, int item, int sub) {
    constexpr int kChars = 2048;
    LVITEMW it{};
    it.iSubItem = sub;
    it.cchTextMax = kChars;
    it.pszText = reinterpret_cast<wchar_t*>(mem.at(sizeof(LVITEMW)));
    wchar_t text[kChars] = {};
    mem.put(0, &it, sizeof it);
    mem.put(sizeof(LVITEMW), text, sizeof text);
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(mem.at(0)));
    mem.get(sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t));
    return escaped(text);
}

int grid(int rows) {
    HWND list = visibleTable();
    if (!list) return 1;
    Remote mem(list, 8192);
    if (!mem) return 1;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::printf("%d\t%d\t%d\n", count, columns,
                static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)));
    std::string captions;
    for (int j = 0; j < columns; ++j) {
        constexpr int kChars = 64;
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cchTextMax = kChars;
        col.pszText = reinterpret_cast<wchar_t*>(mem.at(sizeof(LVCOLUMNW)));
        wchar_t text[kChars] = {};
        mem.put(0, &col, sizeof col);
        mem.put(sizeof(LVCOLUMNW), text, sizeof text);
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(j),
                     reinterpret_cast<LPARAM>(mem.at(0)));
        mem.get(0, &col, sizeof col);
        mem.get(sizeof(LVCOLUMNW), text, sizeof text - sizeof(wchar_t));
        if (j) captions += '\t';
        captions += escaped(text);
        captions += ':';
        captions += std::to_string(col.cx);
    }
    std::printf("%s\n", captions.c_str());
    for (int i = 0; i < rows && i < count; ++i) {
        std::string line;
        for (int j = 0; j < columns; ++j) {
            if (j) line += '\t';
            line += itemText(list, mem, i, j);
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int cell(int row, int col) {
    HWND list = visibleTable();
    if (!list) return 1;
    Remote mem(list, sizeof(RECT));
    if (!mem) return 1;
    RECT r{LVIR_LABEL, col, 0, 0};
    mem.put(0, &r, sizeof r);
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(mem.at(0)))) {
        return 1;
    }
    mem.get(0, &r, sizeof r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    std::printf("%ld %ld\n", p.x, p.y);
    return 0;
}

int cellEdit() {
    HWND list = visibleTable();
    HWND edit = list ? GetDlgItem(list, 711) : nullptr;
    if (!edit || !IsWindowVisible(edit)) return 1;
    const auto sel = static_cast<DWORD>(SendMessageW(edit, EM_GETSEL, 0, 0));
    RECT r;
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&r), 2);
    std::printf("%u\t%u\t%ld\t%ld\t%s\n", LOWORD(sel), HIWORD(sel), r.left, r.top,
                escaped(controlText(edit)).c_str());
    return 0;
}

int charPoint(long index) {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v || _wcsicmp(classOf(v).c_str(), L"RICHEDIT50W") != 0) continue;
        Remote mem(v, sizeof(POINTL));
        if (!mem) return 1;
        POINTL at{};
        mem.put(0, &at, sizeof at);
        SendMessageW(v, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(mem.at(0)), index);
        mem.get(0, &at, sizeof at);
        POINT p{at.x + 3, at.y + 6};
        ClientToScreen(v, &p);
        std::printf("%ld %ld\n", p.x, p.y);
        return 0;
    }
    return 1;
}

int textView() {
    for (HWND w : topLevel(L"TamsorEditorWindow")) {
        HWND v = visibleView(w);
        if (!v || _wcsicmp(classOf(v).c_str(), L"RICHEDIT50W") != 0) continue;
        Remote mem(v, 2 * sizeof(int));
        if (!mem) return 1;
        int zoom[2] = {0, 0};
        mem.put(0, zoom, sizeof zoom);
        SendMessageW(v, EM_GETZOOM, reinterpret_cast<WPARAM>(mem.at(0)),
                     reinterpret_cast<LPARAM>(mem.at(sizeof(int))));
        mem.get(0, zoom, sizeof zoom);
        std::printf("%d\t%d\t%d\n", static_cast<int>(SendMessageW(v, EM_GETFIRSTVISIBLELINE, 0, 0)),
                    zoom[0], zoom[1]);
        return 0;
    }
    return 1;
}

}  // namespace

// The clipboard's text as another program reads it, exactly (CR LF untranslated).
int clipboardGet() {
    if (!OpenClipboard(nullptr)) return 1;
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    const std::string s = utf8(text);
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(s.data(), 1, s.size(), stdout);
    return 0;
}

// Another program puts text on the clipboard; "\n" in the argument stands for CR LF.
int clipboardSet(const wchar_t* arg) {
    std::wstring text;
    for (const wchar_t* p = arg; *p; ++p) {
        if (p[0] == L'\\' && p[1] == L'n') {
            text += L"\r\n";
            ++p;
        } else {
            text += *p;
        }
    }
    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!mem) {
        CloseClipboard();
        return 1;
    }
    std::memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    const bool set = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    if (!set) GlobalFree(mem);
    CloseClipboard();
    return set ? 0 : 1;
}

int hold(int count, wchar_t** paths) {
    std::vector<HANDLE> held;
    for (int i = 0; i < count; ++i) {
        const HANDLE h = CreateFileW(paths[i], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 1;
        held.push_back(h);
    }
    std::printf("held\n");
    std::fflush(stdout);
    char c = 0;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {
    }
    for (const HANDLE h : held) CloseHandle(h);
    return 0;
}

int resources() {
    const auto editors = topLevel(L"TamsorEditorWindow");
    if (editors.empty()) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(editors.front(), &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return 1;
    const auto figure = [](bool known, unsigned long long value) {
        return known ? std::to_string(value) : std::string("-");
    };
    PROCESS_MEMORY_COUNTERS_EX memory{};
    const bool haveMemory =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory) != 0;
    DWORD handles = 0;
    const bool haveHandles = GetProcessHandleCount(process, &handles) != 0 && handles > 0;
    SetLastError(0);
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const bool haveGdi = gdi > 0 || GetLastError() == 0;
    SetLastError(0);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    const bool haveUser = user > 0 || GetLastError() == 0;
    CloseHandle(process);
    // Windows of the process, hidden ones and children included.
    struct Count {
        DWORD pid;
        unsigned long long windows = 0;
        std::map<std::wstring, int> classes;
    } count{pid};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Count*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != c->pid) return TRUE;
            ++c->windows;
            ++c->classes[classOf(w)];
            EnumChildWindows(
                w,
                [](HWND child, LPARAM inner) -> BOOL {
                    auto* ci = reinterpret_cast<Count*>(inner);
                    ++ci->windows;
                    ++ci->classes[classOf(child)];
                    return TRUE;
                },
                lp);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    std::printf("private=%s working=%s handles=%s gdi=%s user=%s windows=%llu\n",
                figure(haveMemory && memory.PrivateUsage > 0, memory.PrivateUsage).c_str(),
                figure(haveMemory && memory.WorkingSetSize > 0, memory.WorkingSetSize).c_str(),
                figure(haveHandles, handles).c_str(), figure(haveGdi, gdi).c_str(),
                figure(haveUser, user).c_str(), count.windows);
    // The windows by class, for a failure to name what grew.
    for (const auto& [cls, n] : count.classes) std::printf("%s:%d ", utf8(cls).c_str(), n);
    std::printf("\n");
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    const std::wstring cmd = argc > 1 ? argv[1] : L"";
    if (cmd == L"dialogs") return dialogs();
    if (cmd == L"tabs") return tabs();
    if (cmd == L"state") return state();
    if (cmd == L"resources") return resources();
    if (cmd == L"close") return post(WM_CLOSE, 0);
    // What the system sends when the user comes back to the editor from another program.
    if (cmd == L"activateapp") return post(WM_ACTIVATEAPP, TRUE);
    if (cmd == L"command" && argc > 2) return post(WM_APP + 9, std::wcstoul(argv[2], nullptr, 10));
    if (cmd == L"view") return view();
    if (cmd == L"text") return text();
    if (cmd == L"selection") return selection();
    if (cmd == L"labels") return labels();
    if (cmd == L"undostate") return undoState();
    if (cmd == L"childtext" && argc > 2)
        return childText(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (cmd == L"fault" && argc > 2) {
        const UINT msg = RegisterWindowMessageW(L"TamsorEditorTestFault");
        return post(msg, std::wcscmp(argv[2], L"segv") == 0 ? 1 : 0);
    }
    if (cmd == L"kb") return keybindings();
    if (cmd == L"kbcenter" && argc > 2)
        return keybindingCenter(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (cmd == L"kbitem" && argc > 2)
        return keybindingItem(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (cmd == L"kbfault" && argc > 2) {
        HWND w = keybindingWindow();
        if (!w) return 1;
        PostMessageW(w, RegisterWindowMessageW(L"TamsorEditorTestFault"),
                     std::wcscmp(argv[2], L"segv") == 0 ? 1 : 0, 0);
        return 0;
    }
    if (cmd == L"menuopen") {
        HWND menu = FindWindowW(L"#32768", nullptr);
        const bool open = menu && IsWindowVisible(menu);
        std::printf("%s\n", open ? "open" : "closed");
        return 0;
    }
    if (cmd == L"menurect") {
        HWND menu = FindWindowW(L"#32768", nullptr);
        RECT r;
        if (!menu || !IsWindowVisible(menu) || !GetWindowRect(menu, &r)) return 1;
        std::printf("%ld\t%ld\t%ld\t%ld\n", r.left, r.top, r.right, r.bottom);
        return 0;
    }
    if (cmd == L"client") return client();
    if (cmd == L"clipget") return clipboardGet();
    if (cmd == L"clipset" && argc > 2) return clipboardSet(argv[2]);
    if (cmd == L"filedialog") return fileDialog(argc > 2 ? argv[2] : nullptr);
    if (cmd == L"drop" && argc > 2) return drop(argc - 2, argv + 2);
    if (cmd == L"tabitems") return tabItems();
    if (cmd == L"hold" && argc > 2) return hold(argc - 2, argv + 2);
    if (cmd == L"footer") return childText(L"Static", 731);
    if (cmd == L"charformat" && argc > 2) return charFormat(std::wcstol(argv[2], nullptr, 10));
    if (cmd == L"gutter") return childText(L"TamsorEditorGutter", 0);
    if (cmd == L"center" && argc > 2)
        return center(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (cmd == L"formattext") return formatText();
    if (cmd == L"fifchild" && argc > 2)
        return findInFilesChild(static_cast<int>(std::wcstol(argv[2], nullptr, 10)), nullptr);
    if (cmd == L"fifset" && argc > 3)
        return findInFilesChild(static_cast<int>(std::wcstol(argv[2], nullptr, 10)), argv[3]);
    if (cmd == L"formatcenter" && argc > 2)
        return formatCenter(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (cmd == L"grid")
        return grid(argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 0);
    if (cmd == L"cell" && argc > 3) {
        return cell(static_cast<int>(std::wcstol(argv[2], nullptr, 10)),
                    static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    }
    if (cmd == L"celledit") return cellEdit();
    if (cmd == L"textview") return textView();
    if (cmd == L"charpoint" && argc > 2) return charPoint(std::wcstol(argv[2], nullptr, 10));
    if (cmd == L"filecancel") {
        HWND dlg = fileDialogWindow();
        if (!dlg) return 1;
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
        return 0;
    }
    std::fprintf(
        stderr,
        "usage: probe dialogs | tabs | state | close | command ID | view | text | fault throw|segv"
        " | filedialog [NAME] | filecancel | drop PATH... | tabitems | menuopen | menurect | "
        "client\n");
    return 2;
}
