// The main window procedure, its children and their layout.
#include "shell/window.h"

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>
#include <windowsx.h>

#include <stdexcept>

#include "app/layout.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/commands.h"
#include "shell/guard.h"
#include "shell/later.h"
#include "shell/menus.h"
#include "shell/recovery.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {

App app;

Tab* activeTab() {
    if (app.active < 0 || app.active >= static_cast<int>(app.tabs.size())) return nullptr;
    return app.tabs[static_cast<std::size_t>(app.active)].get();
}

HWND activeView(const Tab& t) {
    if (t.d->Table) return t.table;
    if (t.d->Visual) return t.visual;
    return t.edit;
}

void initUI() {
    constexpr DWORD kChild = WS_CHILD;
    constexpr DWORD kField = WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    constexpr DWORD kButton = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW;
    HWND h = app.hwnd;
    app.tabCtl = cw(WC_TABCONTROLW, "", kChild, 0, 0, 0, 5, 5, h, 0);
    app.gutter = cw(L"TamsorEditorGutter", "", kChild, 0, 0, 0, 50, 50, h, 0);
    app.findEdit = cw(L"EDIT", "", kField, 0, 0, 0, 240, 24, h, 705);
    app.replaceEdit = cw(L"EDIT", "", kField, 0, 0, 0, 240, 24, h, 706);
    app.findLabel = cw(L"STATIC", "検索", kChild, 0, 0, 0, 40, 24, h, 0);
    app.replaceLabel = cw(L"STATIC", "置換", kChild, 0, 0, 0, 40, 24, h, 0);
    app.findNextButton = cw(L"BUTTON", "次へ", kButton, 0, 0, 0, 76, 24, h, 707);
    app.replaceButton = cw(L"BUTTON", "置換", kButton, 0, 0, 0, 76, 24, h, 708);
    app.replaceAllButton = cw(L"BUTTON", "全置換", kButton, 0, 0, 0, 86, 24, h, 709);
    app.findCloseButton = cw(L"BUTTON", "×", kButton, 0, 0, 0, 28, 24, h, 710);
    fontApply();
    initChrome();
}

void layout() {
    if (!app.hwnd) return;
    RECT rc;
    GetClientRect(app.hwnd, &rc);
    const Tab* t = activeTab();
    app::LayoutInput in;
    in.width = rc.right;
    in.height = rc.bottom;
    in.chromeTop = chromeTabBottom();
    in.footerHeight = chromeFooterHeight();
    in.findVisible = app.findVisible;
    in.replaceVisible = app.replaceVisible;
    in.hasActiveTab = t != nullptr;
    in.tableOrVisual = t && (t->d->Table || t->d->Visual);
    in.language = t ? std::string_view(t->d->Language) : std::string_view();
    in.fontSize = app.fontSize;
    in.zoom = app.zoom;
    const auto plan = app::ComputeLayout(in);
    if (!plan) return;
    const auto place = [](HWND w, const app::Rect& r) { move(w, r.x, r.y, r.w, r.h); };
    if (plan->showFind) {
        place(app.findLabel, plan->findLabel);
        place(app.findEdit, plan->findEdit);
        place(app.findNextButton, plan->findNext);
        place(app.findCloseButton, plan->findClose);
        if (plan->showReplace) {
            place(app.replaceLabel, plan->replaceLabel);
            place(app.replaceEdit, plan->replaceEdit);
            place(app.replaceButton, plan->replaceButton);
            place(app.replaceAllButton, plan->replaceAll);
        }
    }
    for (HWND w : {app.findLabel, app.findEdit, app.findNextButton, app.findCloseButton}) {
        show(w, plan->showFind);
    }
    for (HWND w : {app.replaceLabel, app.replaceEdit, app.replaceButton, app.replaceAllButton}) {
        show(w, plan->showReplace);
    }
    place(app.gutter, plan->gutter);
    show(app.gutter, plan->gutterWidth > 0);
    // Only the active tab's views: the others are hidden and get their places when they are
    // shown, since under Wine a rich edit lays its whole text out again on every resize.
    if (t) {
        place(t->edit, plan->edit);
        place(t->visual, plan->full);
        place(t->table, plan->full);
    }
    gutterRepaint();
    chromeInvalidate();
}

namespace {

#ifdef TAMSOR_TEST_HOOKS
// Test builds only: a private message that makes the procedure fail, so that the end-to-end
// tests can watch the guard. wParam 0 throws a C++ exception, 1 writes through a null pointer.
UINT testFaultMessage() {
    static const UINT msg = RegisterWindowMessageW(L"TamsorEditorTestFault");
    return msg;
}

[[noreturn]] __attribute__((noinline)) void failForTest(WPARAM kind) {
    if (kind == 1) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    throw std::runtime_error("test fault requested through TamsorEditorTestFault");
}

// Test builds only, until the menu strip opens its menus with the mouse: opens strip menu wParam
// (0 to 5) below the place its title will have, as the strip will, so that the end-to-end tests
// can look at the menus.
UINT testMenuMessage() {
    static const UINT msg = RegisterWindowMessageW(L"TamsorEditorTestMenu");
    return msg;
}

void openMenuForTest(HWND hwnd, WPARAM index) {
    if (index >= menus.menus.size() || !menus.menus[index]) return;
    if (index == 2) markViewMenu();
    POINT pt{static_cast<LONG>(12 + 80 * index), 32};
    ClientToScreen(hwnd, &pt);
    SetForegroundWindow(hwnd);
    const UINT id = static_cast<UINT>(
        TrackPopupMenu(menus.menus[index], TPM_RETURNCMD, pt.x, pt.y, 0, hwnd, nullptr));
    if (id != 0) PostMessageW(hwnd, WM_APP + 9, id, 0);
}
#endif

Tab* tabOfView(HWND w) {
    for (auto& t : app.tabs) {
        if (t->edit == w || t->visual == w || t->table == w) return t.get();
    }
    return nullptr;
}

LRESULT onNotify(HWND hwnd, WPARAM wp, LPARAM lp) {
    const auto* nm = reinterpret_cast<const NMHDR*>(lp);
    if (nm->code == EN_SELCHANGE) {
        if (!app.formatting) {
            if (Tab* t = activeTab(); t && nm->hwndFrom == t->edit) {
                SetTimer(app.hwnd, kTimerOccurrences, 120, nullptr);
            }
        }
        gutterRepaint();
        chromeInvalidate();
        return 0;
    }
    if (nm->hwndFrom == app.tabCtl && nm->code == TCN_SELCHANGE) {
        switchTab(static_cast<int>(SendMessageW(app.tabCtl, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (nm->code == static_cast<UINT>(NM_DBLCLK)) {
        if (Tab* t = tabOfView(nm->hwndFrom); t && nm->hwndFrom == t->table) {
            const auto* ia = reinterpret_cast<const NMITEMACTIVATE*>(lp);
            openCellEditor(*t, ia->iItem, ia->iSubItem);
            return 0;
        }
    }
    return DefWindowProcW(hwnd, WM_NOTIFY, wp, lp);
}

LRESULT onCommand(HWND hwnd, WPARAM wp, LPARAM lp) {
    const WORD id = LOWORD(wp), code = HIWORD(wp);
    const auto from = reinterpret_cast<HWND>(lp);
    if (id == 705 && code == EN_CHANGE) {
        app.findText = getText(app.findEdit);
        emacsSearchFindChanged();
        return 0;
    }
    if (from && code == EN_VSCROLL) {
        gutterRepaint();
        return 0;
    }
    if (from && code == EN_CHANGE) {
        onChanged(from);
        return 0;
    }
    if (id == 711 && code == EN_KILLFOCUS) {
        commitCell();
        return 0;
    }
    if (wp != 0) {
        appCommand(id);
        return 0;
    }
    return DefWindowProcW(hwnd, WM_COMMAND, wp, lp);
}

// Activation gives the keyboard focus to the main window itself (DefWindowProc), where typed keys
// reach no view: after a message box, a file dialog or a switch to another program, the child
// that had the focus when the window was left gets it back, else the active tab's view.
HWND gFocusBeforeDeactivation = nullptr;

void restoreFocus(HWND hwnd) {
    HWND last = gFocusBeforeDeactivation;
    if (last && IsWindow(last) && IsChild(hwnd, last) && IsWindowVisible(last)) {
        SetFocus(last);
    } else if (const Tab* t = activeTab()) {
        SetFocus(activeView(*t));
    }
}

LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_DESTROY:
            closeChrome();
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            layout();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            chromePaint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            if (closeAll()) {
                saveSettings();
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) gFocusBeforeDeactivation = focus;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_SETFOCUS:
            restoreFocus(hwnd);
            return 0;
        case WM_DRAWITEM:
            if (chromeDrawItem(lp)) return 1;
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_NOTIFY:
            return onNotify(hwnd, wp, lp);
        case WM_COMMAND:
            return onCommand(hwnd, wp, lp);
        case WM_TIMER:
            switch (wp) {
                case kTimerColor:
                    KillTimer(hwnd, kTimerColor);
                    colorActiveTab();
                    return 0;
                case kTimerOccurrences:
                    KillTimer(hwnd, kTimerOccurrences);
                    markOccurrences();
                    return 0;
                case kTimerRecovery:
                    for (auto& t : app.tabs) writeRecovery(*t);
                    return 0;
                default:
                    return DefWindowProcW(hwnd, msg, wp, lp);
            }
        case WM_ENTERIDLE:
            if (wp == MSGF_MENU) chromeMenuIdle();
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (HBRUSH b = chromeCtlColor(reinterpret_cast<HWND>(lp))) {
                return reinterpret_cast<LRESULT>(b);
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_MOUSEMOVE:
            chromeHover(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_LBUTTONDOWN:
            if (chromeClick(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))) return 0;
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_MOUSEWHEEL: {
            Tab* t = activeTab();
            if (!t) return DefWindowProcW(hwnd, msg, wp, lp);
            HWND target = activeView(*t);
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            RECT r;
            GetWindowRect(target, &r);
            bool inside = PtInRect(&r, pt);
            if (!inside && !t->d->Table && !t->d->Visual && app.gutter) {
                GetWindowRect(app.gutter, &r);
                inside = PtInRect(&r, pt);
            }
            if (inside) return SendMessageW(target, msg, wp, lp);
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        case WM_DROPFILES:
            handleDrop(reinterpret_cast<HDROP>(wp));
            return 0;
        case kMsgCommand:
            appCommand(static_cast<std::uint16_t>(wp));
            return 0;
        default:
            break;
    }
#ifdef TAMSOR_TEST_HOOKS
    if (msg == testFaultMessage()) failForTest(wp);
    if (msg == testMenuMessage()) {
        openMenuForTest(hwnd, wp);
        return 0;
    }
#endif
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return guardedCall("main", handle, hwnd, msg, wp, lp);
}

}  // namespace tamsor::shell
