// End-to-end test helper run under Wine beside the editor: reads what the editor shows (window
// titles, message boxes) and sends it what the tests cannot type.
//   probe dialogs        prints every visible dialog box: "caption\ttext" per line (\n as \\n)
//   probe tabs           prints the number of tabs (items of the editor's tab control)
//   probe state          prints whether the editor window is enabled, and the classes of the
//                        active and the focused window of its thread
//   probe close          posts WM_CLOSE to the editor window (what its close box does)
//   probe fault throw    posts the test-only fault message: a C++ exception in the procedure
//   probe fault segv     the same with an access violation
// Output is UTF-8. Exit status 0 when an editor window (or, for dialogs, any dialog) was found.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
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
        if (c == '\n') s += "\\n";
        else if (c == '\r') continue;
        else s += c;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring cmd = argc > 1 ? argv[1] : L"";
    if (cmd == L"dialogs") return dialogs();
    if (cmd == L"tabs") return tabs();
    if (cmd == L"state") return state();
    if (cmd == L"close") return post(WM_CLOSE, 0);
    if (cmd == L"fault" && argc > 2) {
        const UINT msg = RegisterWindowMessageW(L"TamsorEditorTestFault");
        return post(msg, std::wcscmp(argv[2], L"segv") == 0 ? 1 : 0);
    }
    std::fprintf(stderr, "usage: probe dialogs | tabs | state | close | fault throw|segv\n");
    return 2;
}
