// Window-system utilities.
#include "shell/winapi.h"

#include "app/titles.h"
#include "shell/app_state.h"
#include "shell/later.h"

namespace tamsor::shell {

std::wstring wide(std::string_view s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string utf8(std::wstring_view w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

int mbox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
    return MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), flags);
}

void showError(std::string_view text) {
    mbox(app.hwnd, text, app::kAppName, MB_ICONERROR);
}

HWND cw(const wchar_t* cls, std::string_view text, DWORD style, DWORD exStyle, int x, int y, int w,
        int h, HWND parent, int id) {
    const std::wstring t = wide(text);
    HWND hwnd = CreateWindowExW(exStyle, cls, text.empty() ? nullptr : t.c_str(), style, x, y, w, h,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return nullptr;
    if (lstrcmpiW(cls, L"RICHEDIT50W") == 0) {
        wheelInstall(hwnd, 1, nullptr);
    } else if (lstrcmpiW(cls, L"SysListView32") == 0 && (style & 3) == 1) {
        wheelInstall(hwnd, 2, nullptr);
    } else if (lstrcmpiW(cls, L"EDIT") == 0 && id == 711) {
        wheelInstall(hwnd, 3, parent);
    }
    return hwnd;
}

void show(HWND w, bool visible) {
    if (w) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
}

void setText(HWND w, std::string_view text) {
    SetWindowTextW(w, wide(text).c_str());
}

std::string getText(HWND w) {
    const int n = GetWindowTextLengthW(w);
    std::wstring buf(static_cast<std::size_t>(n) + 4, L'\0');
    const int got = GetWindowTextW(w, buf.data(), static_cast<int>(buf.size()));
    if (got < 0 || static_cast<std::size_t>(got) >= buf.size()) return {};
    buf.resize(static_cast<std::size_t>(got));
    return utf8(buf);
}

void move(HWND w, int x, int y, int width, int height) {
    if (w) MoveWindow(w, x, y, width, height, TRUE);
}

void appendMenu(HMENU menu, UINT flags, UINT_PTR id, std::string_view text) {
    if (flags & MF_SEPARATOR) {
        AppendMenuW(menu, flags, id, nullptr);
        return;
    }
    AppendMenuW(menu, flags, id, wide(text).c_str());
}

void popupAt(HMENU menu, HWND owner) {
    POINT pt{};
    GetCursorPos(&pt);
    SetForegroundWindow(owner);
    const UINT id = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
    if (id != 0) PostMessageW(app.hwnd, kMsgCommand, id, 0);
    DestroyMenu(menu);
}

void setFont(HWND w, HFONT font) {
    if (w) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int editorDPI() {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto fn = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (!fn || !app.hwnd) return 96;
    const int dpi = static_cast<int>(fn(app.hwnd));
    return dpi >= 72 && dpi <= 768 ? dpi : 96;
}

}  // namespace tamsor::shell
