// Start-up and the message loop of Tamsor Editor.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "app/titles.h"
#include "keybind/editor_model.h"
#include "platform/platform.h"
#include "platform/win32/system_dll.h"
#include "settings/settings.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/menus.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"

using namespace tamsor::shell;

namespace {

// List views, the tab control and the standard controls.
constexpr DWORD kCommonControls = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;

void fatal(std::string_view text) {
    mbox(nullptr, text, tamsor::app::kAppName, MB_ICONERROR);
}

// The thread's COM apartment (the rich edit controls' object model and the file dialogs live in
// it), entered once the main window shows: ole32 and what it brings load then, not before.
class ComApartment {
public:
    ComApartment() {
        using Enter = HRESULT(WINAPI*)(LPVOID, DWORD);
        if (const auto enter =
                tamsor::platform::SystemFunction<Enter>(L"ole32.dll", "CoInitializeEx")) {
            const HRESULT hr = enter(nullptr, COINIT_APARTMENTTHREADED);
            entered_ = hr == S_OK || hr == S_FALSE;
        }
    }
    ~ComApartment() {
        using Leave = void(WINAPI*)();
        if (!entered_) return;
        if (const auto leave =
                tamsor::platform::SystemFunction<Leave>(L"ole32.dll", "CoUninitialize"))
            leave();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool entered_ = false;
};

// What the start found wrong with the settings and key-binding files, for the footer: each
// once, the files themselves kept as they are.
std::string startNote() {
    std::string note = settingsProblem();
    if (!theApp.keys.bindingLoadStatus().ok()) {
        logFailure("key bindings", theApp.keys.bindingLoadStatus().error().message());
        if (!note.empty()) note += "  ";
        note += tamsor::keybind::editor::kStartRefused;
    }
    return note;
}

int run() {
    // The window system's thread affinity: everything below runs on this one thread.
    installFaultHandler();
    SetProcessDPIAware();
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), kCommonControls};
    InitCommonControlsEx(&icc);
    const std::string folder = tamsor::platform::ExecutableDir();
    theApp.settingsPath = folder + "\\" + std::string(tamsor::settings::kSettingsFileName);
    setFailureLogFolder(folder);
    loadSettings();
    theApp.session.load(folder);
    theApp.keys.loadBindings();
    theApp.keys.setEngineProvider(
        [](Tab& t, tamsor::settings::KeyMode mode) -> tamsor::routing::KeyEngine* {
            if (mode == tamsor::settings::KeyMode::Emacs) return theApp.emacsMode.engine(t);
            if (mode == tamsor::settings::KeyMode::Vim) return theApp.vim.engine(t);
            return nullptr;
        });

    if (!registerMainWindowClass()) {
        fatal("ウィンドウクラスの登録に失敗しました");
        return 1;
    }
    theApp.gutter.registerClass();
    // The main window shows as it is made; the rest of the start follows with it on screen.
    theApp.hwnd = createMainWindow(theApp);
    if (!theApp.hwnd) {
        fatal("メインウィンドウの作成に失敗しました");
        return 1;
    }
    const ComApartment com;
    if (!LoadLibraryW(L"Msftedit.dll")) {
        fatal("Windows RichEditが利用できません: " + systemErrorText(GetLastError()));
        return 1;
    }
    setFailureOwner(theApp.hwnd);
    setDarkCaption();
    setupMenu();
    initUI();
    DragAcceptFiles(theApp.hwnd, TRUE);

    theApp.recovery.start();
    int argc = 0;
    bool hadArguments = false;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        hadArguments = argc > 1;
        for (int i = 1; i < argc; ++i) openPath(utf8(argv[i]));
        LocalFree(argv);
    }
    if (theApp.tabs.empty()) newTab("", "");
    startTimer(theApp.hwnd, kTimerRecovery, kRecoveryPeriod);
    layout();
    ShowWindow(theApp.hwnd, SW_SHOW);
    UpdateWindow(theApp.hwnd);
    theApp.recovery.offer();
    // After the recovery window: what it reopened is not opened again.
    theApp.session.restore(hadArguments, startNote());

    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (theApp.keyBindingEditor.keybindingWindowMessage(msg)) continue;
        if (theApp.findInFiles.windowMessage(msg)) continue;
        theApp.keys.mouseButton(msg);
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            theApp.keys.handleKey(msg.hwnd, msg.wParam)) {
            continue;
        }
        if (msg.message == WM_MOUSEWHEEL &&
            ((GET_KEYSTATE_WPARAM(msg.wParam) & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0)) {
            theApp.wheel.zoomWheel(msg);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return run();
}
