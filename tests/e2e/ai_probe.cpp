// End-to-end test helper for the AI panel, run under Wine beside the editor: reads and sets the
// panel's controls.
//   ai-probe panels          prints the title of every visible AI panel window, one a line
//   ai-probe get ID          prints the text of the panel's child with control id ID
//   ai-probe set ID TEXT     sets that child's text ("\n" in TEXT stands for a line break)
//   ai-probe center ID       prints the screen point "x y" at the centre of that child
//   ai-probe enabled ID      prints 1 when that child is enabled, else 0
//   ai-probe client          prints the panel's client area on the screen "x y width height"
//   ai-probe close           posts WM_CLOSE to the panel (what its close box does)
// Output is UTF-8. Exit status 0 when a panel (and the child) was found.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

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

std::vector<HWND> panels() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[64];
            if (IsWindowVisible(w) && GetClassNameW(w, cls, 64) > 0 &&
                std::wcscmp(cls, L"TamsorAIWindow") == 0) {
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring textOf(HWND c) {
    const auto n = static_cast<std::size_t>(SendMessageW(c, WM_GETTEXTLENGTH, 0, 0));
    std::wstring buf(n + 1, L'\0');
    const auto got = static_cast<std::size_t>(
        SendMessageW(c, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
    buf.resize(got < buf.size() ? got : 0);
    return buf;
}

void print(const std::string& s) {
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(s.data(), 1, s.size(), stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring cmd = argc > 1 ? argv[1] : L"";
    const std::vector<HWND> all = panels();
    if (cmd == L"panels") {
        std::string out;
        for (HWND w : all) out += utf8(textOf(w)) + "\n";
        print(out);
        return all.empty() ? 1 : 0;
    }
    if (all.empty()) return 1;
    HWND panel = all.front();
    if (cmd == L"close") return PostMessageW(panel, WM_CLOSE, 0, 0) ? 0 : 1;
    if (cmd == L"client") {
        RECT r;
        GetClientRect(panel, &r);
        POINT origin{0, 0};
        ClientToScreen(panel, &origin);
        std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, r.right, r.bottom);
        return 0;
    }
    if (argc < 3) return 2;
    HWND child = GetDlgItem(panel, static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (!child) return 1;
    if (cmd == L"get") {
        print(utf8(textOf(child)));
        return 0;
    }
    if (cmd == L"set" && argc > 3) {
        std::wstring text;
        for (const wchar_t* p = argv[3]; *p; ++p) {
            if (p[0] == L'\\' && p[1] == L'n') {
                text += L"\r\n";
                ++p;
            } else {
                text += *p;
            }
        }
        SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return 0;
    }
    if (cmd == L"center") {
        RECT r;
        GetWindowRect(child, &r);
        std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return 0;
    }
    if (cmd == L"enabled") {
        std::printf("%d\n", IsWindowEnabled(child) ? 1 : 0);
        return 0;
    }
    return 2;
}
