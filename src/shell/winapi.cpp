// Window-system utilities.
#include "shell/winapi.h"

#include "app/lines.h"
#include "app/titles.h"
#include "commands/command_ids.h"
#include "shell/failure_log.h"
#include "text/utf.h"

namespace tamsor::shell {

// Wraps the Win32 calls for texts, child windows, menus and fonts so that callers can keep their
// texts in UTF-8. Texts going out pass through one conversion, and window texts coming in are
// first read as UTF-16 units and then converted either plainly or as document text. The asserted
// message number is the one by which a pop-up menu's choice is posted to its owner.
static_assert(commands::kCommandMessage == WM_APP + 9);

std::wstring wide(std::string_view s) {
    // The conversion call fails for a length of zero, so an empty text returns before it.
    if (s.empty()) return {};
    // The first call only measures. With an explicit length no terminator is counted: the three
    // bytes of "あ" give n = 1.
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

void showError(HWND owner, std::string_view text) {
    mbox(owner, text, app::kAppName, MB_ICONERROR);
}

HWND createChild(const ChildParams& params) {
    const std::wstring t = wide(params.text);
    HWND hwnd =
        CreateWindowExW(params.exStyle, params.cls, params.text.empty() ? nullptr : t.c_str(),
                        params.style, params.x, params.y, params.width, params.height,
                        params.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(params.id)),
                        GetModuleHandleW(nullptr), params.object);
    if (!hwnd) logLastError("CreateWindowExW (" + utf8(params.cls) + ")");
    return hwnd;
}

void show(HWND w, bool visible) {
    if (w) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
}

void setText(HWND w, std::string_view text) {
    SetWindowTextW(w, wide(text).c_str());
}

namespace {

std::wstring windowUnits(HWND w) {
    const int n = GetWindowTextLengthW(w);
    std::wstring buf(static_cast<std::size_t>(n) + 4, L'\0');
    const int got = GetWindowTextW(w, buf.data(), static_cast<int>(buf.size()));
    if (got < 0 || static_cast<std::size_t>(got) >= buf.size()) return {};
    // GetWindowTextW ends the text with a null inside the buffer; the resize cuts it and the spare
    // units off.
    buf.resize(static_cast<std::size_t>(got));
    return buf;
}

}  // namespace

std::string getText(HWND w) {
    return utf8(windowUnits(w));
}

std::string getDocumentText(HWND w) {
    const std::wstring units = windowUnits(w);
    // wchar_t is 16 bits wide on Windows, so the units are viewed in place; the string must live
    // until the conversion returns.
    return app::DocumentText(
        std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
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
    // Without the owner in the foreground, a click outside the menu may not close it.
    SetForegroundWindow(owner);
    const UINT id = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
    // Zero means nothing was chosen. Posting instead of sending lets this function destroy the
    // menu before the owner's thread handles the command.
    if (id != 0) PostMessageW(owner, commands::kCommandMessage, id, 0);
    DestroyMenu(menu);
}

void setFont(HWND w, HFONT font) {
    if (w) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int editorDPI(HWND w) {
    constexpr int kDefaultDPI = 96, kMinDPI = 72, kMaxDPI = 768;
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up by name on the first call, so the program also starts on a Windows without this
    // function and then works with 96.
    static const auto fn = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (!fn || !w) return kDefaultDPI;
    const int dpi = static_cast<int>(fn(w));
    return dpi >= kMinDPI && dpi <= kMaxDPI ? dpi : kDefaultDPI;
}

bool keyDown(int vk) {
    // The low bit is the toggle state, so only the high bit counts: Caps Lock switched on but not
    // held gives false.
    return (GetKeyState(vk) & 0x8000) != 0;
}

}  // namespace tamsor::shell
