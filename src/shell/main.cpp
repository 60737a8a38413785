// Start-up and the message loop of Tamsor Editor.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "app/titles.h"
#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/guard.h"
#include "shell/later.h"
#include "shell/menus.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"

using namespace tamsor::shell;

namespace {

void fatal(std::string_view text) {
    mbox(nullptr, text, tamsor::app::kAppName, MB_ICONERROR);
}

std::string systemErrorText(DWORD code) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring text = n && buf ? std::wstring(buf, n) : L"error " + std::to_wstring(code);
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return utf8(text);
}

int run() {
    // The window system's thread affinity: everything below runs on this one thread.
    installFaultHandler();
    SetProcessDPIAware();
    if (!LoadLibraryW(L"Msftedit.dll")) {
        fatal("Windows RichEditが利用できません: " + systemErrorText(GetLastError()));
        return 1;
    }
    INITCOMMONCONTROLSEX icc{8, 0x4009};
    InitCommonControlsEx(&icc);
    app.settingsPath = tamsor::platform::ExecutableDir() + "\\tamsor-editor.ini";
    loadSettings();
    loadKeyBindings();

    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = wndproc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"TamsorEditorWindow";
    if (!RegisterClassExW(&wc)) {
        fatal("ウィンドウクラスの登録に失敗しました");
        return 1;
    }
    registerGutterClass();
    app.hwnd = CreateWindowExW(0, L"TamsorEditorWindow", L"Tamsor Editor", 0x12CF0000, 90, 80, 1280,
                               820, nullptr, nullptr, inst, nullptr);
    if (!app.hwnd) {
        fatal("メインウィンドウの作成に失敗しました");
        return 1;
    }
    setDarkCaption();
    setupMenu();
    initUI();
    DragAcceptFiles(app.hwnd, TRUE);

    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) openPath(utf8(argv[i]));
        LocalFree(argv);
    }
    if (app.tabs.empty()) newTab("", "");
    SetTimer(app.hwnd, kTimerRecovery, 15000, nullptr);
    layout();
    ShowWindow(app.hwnd, SW_SHOW);
    UpdateWindow(app.hwnd);

    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (kbFilter(msg)) continue;
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            handleKey(msg.hwnd, msg.wParam)) {
            continue;
        }
        if (msg.message == WM_MOUSEWHEEL &&
            ((GET_KEYSTATE_WPARAM(msg.wParam) & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0)) {
            zoomWheel(msg);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = run();
    if (com == S_OK || com == S_FALSE) CoUninitialize();
    return code;
}
