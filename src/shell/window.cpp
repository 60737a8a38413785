// The main window procedure, its children and their layout.
#include "shell/window.h"

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>
#include <windowsx.h>

#include "app/layout.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/commands.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/line_numbers.h"
#include "shell/menus.h"
#include "shell/recovery.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/timing.h"
#include "shell/winapi.h"
#include "shell/window_object.h"

namespace tamsor::shell {

// Runs the main window: creates its children, places them and routes its messages to the features.
// A message goes from the window procedure through the guard to a dispatcher that looks up the
// window's application object, then to one switch that answers it or passes it to the handlers for
// notifications, commands, timers and the wheel. Those handlers get the object as a parameter,
// while creating and placing the children use the global one. The class must be registered before
// the window is created, and the window must exist before its children.
App theApp;

App::App() {
    // The order in which features hear each event: the wheel's subclass goes on a new view
    // before the modal caret's and the table view's.
    for (WorkspaceListener* l : std::initializer_list<WorkspaceListener*>{
             &wheel, &modalCaret, &keys, &chrome, &gutter, &tableView, &visualView, &aiPanel,
             &keyBindingEditor, &findInFiles}) {
        listen(*l);
    }
}

void initUI() {
    // The tab control is never shown: it keeps one item per tab for other programs to read.
    constexpr int kTabControlSize = 5;
    // The style lacks WS_VISIBLE, which keeps the control hidden. It can still notify its parent
    // of a changed selection, and onNotify then switches the tab.
    theApp.tabCtl = createChild({.cls = WC_TABCONTROLW,
                                 .style = WS_CHILD,
                                 .width = kTabControlSize,
                                 .height = kTabControlSize,
                                 .parent = theApp.hwnd});
    theApp.gutter.create(theApp.hwnd);
    theApp.findBar.create(theApp.hwnd);
    fontApply();
    theApp.chrome.init();
}

// Gathers the window's size and the state of the bars and the active tab, has ComputeLayout work
// out the rectangles, and then moves and shows the windows. When there is no plan, everything
// keeps its place and visibility.
void layout() {
    // WM_SIZE is already sent while the window is being created, when the handle may not be stored
    // yet.
    if (!theApp.hwnd) return;
    RECT rc;
    GetClientRect(theApp.hwnd, &rc);
    const Tab* t = theApp.activeTab();
    app::LayoutInput in;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    in.width = rc.right;
    in.height = rc.bottom;
    in.chromeTop = theApp.chrome.tabBottom();
    in.footerHeight = theApp.chrome.footerHeight();
    const FindBar& bar = theApp.findBar;
    in.findVisible = bar.visible;
    in.replaceVisible = bar.replaceVisible;
    in.gotoVisible = bar.gotoVisible;
    in.hasActiveTab = t != nullptr;
    in.tableOrVisual = t && (t->d->Table || t->d->Visual);
    in.language = t ? std::string_view(t->d->Language) : std::string_view();
    in.fontSize = theApp.settings.fontSize;
    in.zoom = theApp.settings.zoom;
    in.gutterNumberWidth = theApp.gutter.numberWidth();
    const auto plan = app::ComputeLayout(in);
    if (!plan) return;
    const auto place = [](HWND w, const app::Rect& r) { move(w, r.x, r.y, r.w, r.h); };
    // Fields are moved before they are shown, so they do not appear at their old place first.
    // Hidden ones are not moved at all.
    if (plan->showFind) {
        place(bar.findLabel, plan->findLabel);
        place(bar.findEdit, plan->findEdit);
        place(bar.findNextButton, plan->findNext);
        place(bar.closeButton, plan->findClose);
        if (plan->showReplace) {
            place(bar.replaceLabel, plan->replaceLabel);
            place(bar.replaceEdit, plan->replaceEdit);
            place(bar.replaceButton, plan->replaceButton);
            place(bar.replaceAllButton, plan->replaceAll);
        }
    }
    // This runs for a closed bar too, since it is what hides the fields.
    for (HWND w : {bar.findLabel, bar.findEdit, bar.findNextButton, bar.closeButton}) {
        show(w, plan->showFind);
    }
    for (HWND w : {bar.replaceLabel, bar.replaceEdit, bar.replaceButton, bar.replaceAllButton}) {
        show(w, plan->showReplace);
    }
    if (plan->showFind) {
        place(bar.caseButton, plan->optionCase);
        place(bar.wordButton, plan->optionWord);
        place(bar.regexButton, plan->optionRegex);
        place(bar.countLabel, plan->findCount);
        if (plan->showGoto) {
            place(bar.gotoLabel, plan->gotoLabel);
            place(bar.gotoEdit, plan->gotoEdit);
        }
    }
    for (HWND w : {bar.caseButton, bar.wordButton, bar.regexButton, bar.countLabel}) {
        show(w, plan->showFind);
    }
    // The go-to fields were placed only under both conditions, so they are shown only under both.
    for (HWND w : {bar.gotoLabel, bar.gotoEdit}) show(w, plan->showFind && plan->showGoto);
    place(theApp.gutter.window(), plan->gutter);
    show(theApp.gutter.window(), plan->gutterWidth > 0);
    // Only the active tab's views: the others are hidden and get their places when they are
    // shown, since under Wine a rich edit lays its whole text out again on every resize.
    if (t) {
        // A tab waiting to be shown may still have null handles here; move skips those.
        place(t->edit, plan->edit);
        place(t->visual, plan->full);
        place(t->table, plan->full);
    }
    theApp.gutter.repaint();
    theApp.chrome.invalidate();
}

namespace {

// Finds the tab that owns a view, or null for other windows. The null test has to come before the
// loop, because a null handle would match a waiting tab.
Tab* tabOfView(App& self, HWND w) {
    if (!w) return nullptr;  // a tab waiting to be shown has no views yet
    for (auto& t : self.tabs) {
        if (t->edit == w || t->visual == w || t->table == w) return t.get();
    }
    return nullptr;
}

// Tells notifications apart by code and then by sender. Every such structure begins with an NMHDR,
// so lp is cast to the larger type only once the code is known. What no branch takes goes to the
// default handling.
LRESULT onNotify(App& self, HWND hwnd, WPARAM wp, LPARAM lp) {
    const auto* nm = reinterpret_cast<const NMHDR*>(lp);
    if (nm->code == EN_SELCHANGE) {
        const TimedScope timing("selchange");
        // Formatting works by moving the selection, which raises this notice too. The flag keeps
        // such moves from counting as the user's caret moves and from starting the timer.
        if (!self.formatting) {
            noteLinesSelection(nm->hwndFrom);
            if (Tab* t = self.activeTab(); t && nm->hwndFrom == t->edit) {
                Highlighter::noteSelection(*t);
                startTimer(hwnd, kTimerOccurrences, kOccurrencesAfterCaret);
            }
        }
        self.gutter.repaint();
        self.chrome.invalidate();
        return 0;
    }
    if (nm->hwndFrom == self.tabCtl && nm->code == TCN_SELCHANGE) {
        // The control has already changed its selection when it sends this notice, so the index
        // read here is that of the new tab.
        switchTab(static_cast<int>(SendMessageW(self.tabCtl, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    // The list asks for a cell's text when it needs it, and the table view fills it into the
    // structure behind lp.
    if (nm->code == static_cast<UINT>(LVN_GETDISPINFOW)) {
        if (Tab* t = tabOfView(self, nm->hwndFrom); t && nm->hwndFrom == t->table) {
            self.tableView.cellText(*t, *reinterpret_cast<NMLVDISPINFOW*>(lp));
            return 0;
        }
    }
    if (nm->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
        if (Tab* t = tabOfView(self, nm->hwndFrom); t && nm->hwndFrom == t->table) {
            // The result tells the list how to go on drawing, so it must be handed back instead of
            // 0.
            return self.tableView.customDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lp));
        }
    }
    if (nm->code == static_cast<UINT>(NM_DBLCLK)) {
        if (Tab* t = tabOfView(self, nm->hwndFrom); t && nm->hwndFrom == t->table) {
            const auto* ia = reinterpret_cast<const NMITEMACTIVATE*>(lp);
            self.tableView.openCellEditor(*t, ia->iItem, ia->iSubItem);
            return 0;
        }
    }
    return DefWindowProcW(hwnd, WM_NOTIFY, wp, lp);
}

// Sorts WM_COMMAND by control id and notification code. For a control lp is its window; for a menu
// it is null, which is why several branches test from.
LRESULT onCommand(App& self, HWND hwnd, WPARAM wp, LPARAM lp) {
    const WORD id = LOWORD(wp), code = HIWORD(wp);
    const auto from = reinterpret_cast<HWND>(lp);
    // The go-to and find fields have to be tested before the general EN_CHANGE branch below, which
    // would treat their text as an edit of a document.
    if (id == kIdGotoEdit && code == EN_CHANGE) return 0;
    if (id == kIdFindEdit && code == EN_CHANGE) {
        self.findBar.onFindTextChanged();
        self.keys.emacsSearchFindChanged();
        return 0;
    }
    if (from && code == EN_VSCROLL) {
        const TimedScope timing("vscroll");
        self.gutter.repaint();
        return 0;
    }
    if (from && code == EN_CHANGE) {
        const TimedScope timing("change");
        noteTextChange(from);
        noteLinesEdit(from);
        onChanged(from);
        return 0;
    }
    if (code == EN_KILLFOCUS && from) {
        // A half-typed key sequence does not outlive the focus of its view.
        if (const Tab* t = self.activeTab(); t && (from == t->edit || from == t->visual)) {
            self.keys.resetBindingPrefix();
            return 0;
        }
    }
    // Clicking elsewhere also takes the focus, so that ends a cell edit through commitCell as
    // well.
    if (id == kIdCellEditor && code == EN_KILLFOCUS) {
        self.tableView.commitCell();
        return 0;
    }
    // Button clicks and menu choices carry the code 0, so wp then equals the id.
    if (wp != 0) {
        appCommand(id);
        return 0;
    }
    return DefWindowProcW(hwnd, WM_COMMAND, wp, lp);
}

// Activation gives the keyboard focus to the main window itself (DefWindowProc), where typed keys
// reach no view: after a message box, a file dialog or a switch to another program, the child
// that had the focus when the window was left gets it back, else the active tab's view.
void restoreFocus(App& self, HWND hwnd) {
    HWND last = self.focusBeforeDeactivation;
    // The remembered window may be gone by now, its handle may belong to another program's window,
    // or it may be hidden, like a field of a closed find bar. Each test rules out one of these.
    if (last && IsWindow(last) && IsChild(hwnd, last) && IsWindowVisible(last)) {
        SetFocus(last);
    } else if (const Tab* t = self.activeTab()) {
        SetFocus(t->activeView());
    }
}

// A wheel turn over the active view, or over the gutter beside a source view, goes to the view.
LRESULT onMouseWheel(App& self, HWND hwnd, WPARAM wp, LPARAM lp) {
    Tab* t = self.activeTab();
    if (!t) return DefWindowProcW(hwnd, WM_MOUSEWHEEL, wp, lp);
    HWND target = t->activeView();
    // The wheel's position is in screen coordinates, like GetWindowRect's. The macros keep the
    // sign, which matters on a monitor left of the main one: x = -5 would otherwise read as 65531.
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT r;
    GetWindowRect(target, &r);
    bool inside = PtInRect(&r, pt);
    // Only a source view has the gutter beside it; a table or visual view takes the full width.
    if (!inside && !t->d->Table && !t->d->Visual && self.gutter.window()) {
        GetWindowRect(self.gutter.window(), &r);
        inside = PtInRect(&r, pt);
    }
    // The subclass installed by Wheel answers the message there. An unhandled one would be passed
    // up to the parent, which is this window.
    if (inside) return SendMessageW(target, WM_MOUSEWHEEL, wp, lp);
    return DefWindowProcW(hwnd, WM_MOUSEWHEEL, wp, lp);
}

LRESULT onTimer(App& self, HWND hwnd, WPARAM id, LPARAM lp) {
    const TimedScope timing("timer");
    switch (id) {
        case kTimerColor:
            // A window timer repeats until it is killed, so this work runs once per start. Killing
            // it first means that a start made during the work is not undone.
            KillTimer(hwnd, kTimerColor);
            self.highlight.highlightCurrent();
            return 0;
        case kTimerOccurrences:
            KillTimer(hwnd, kTimerOccurrences);
            self.highlight.highlightOccurrences();
            return 0;
        // This timer is not killed, so recovery copies are written again at each interval.
        case kTimerRecovery:
            for (auto& t : self.tabs) writeRecovery(*t);
            return 0;
        case kTimerDiskCheck:
            KillTimer(hwnd, kTimerDiskCheck);
            self.diskWatch.check();
            return 0;
        default:
            return DefWindowProcW(hwnd, WM_TIMER, id, lp);
    }
}

LRESULT handle(App& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_DESTROY:
            self.chrome.release();
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            layout();
            return 0;
        case WM_PAINT: {
            // Declared before the paint scope and therefore destroyed after it, so the measured
            // span includes the end of painting.
            const TimedScope timing("chrome.paint");
            PaintScope paint(hwnd);
            self.chrome.paint(paint.dc());
            return 0;
        }
        case WM_CLOSE:
            // When closeAll returns false, returning 0 without destroying the window keeps the
            // program open.
            if (closeAll()) {
                // Settings and session are written while the window still exists: DestroyWindow
                // runs the WM_DESTROY case before it returns.
                saveSettingsAtExit();
                self.session.writeNow();
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_ERASEBKGND:
            // Nonzero says the background is done, so Windows does not fill it before each
            // WM_PAINT, which would flicker.
            return 1;
        case WM_ACTIVATE:
            // The focus is still on the child at this point. It is noted for restoreFocus; when no
            // child has it, the earlier note stays.
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) self.focusBeforeDeactivation = focus;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_ACTIVATEAPP:
            self.diskWatch.activated(hwnd, wp != 0);
            return 0;
        case WM_SETFOCUS:
            restoreFocus(self, hwnd);
            return 0;
        case WM_MEASUREITEM:
            if (self.session.measureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) return 1;
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_DRAWITEM:
            // The session is asked only when the chrome has not drawn the item.
            if (self.chrome.drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)) ||
                self.session.drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) {
                return 1;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_NOTIFY:
            return onNotify(self, hwnd, wp, lp);
        case WM_COMMAND:
            return onCommand(self, hwnd, wp, lp);
        case WM_TIMER:
            return onTimer(self, hwnd, wp, lp);
        case WM_ENTERIDLE:
            // Windows sends this while a menu's own message loop is waiting, when the program's
            // loop does not run.
            if (wp == MSGF_MENU) self.chrome.menuIdle();
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // Windows fills the control's background with the returned brush. Without one, the
            // default handling picks the colours.
            if (HBRUSH b =
                    self.chrome.ctlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp))) {
                return reinterpret_cast<LRESULT>(b);
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_MOUSEMOVE:
            self.chrome.hover(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_MOUSELEAVE:
            self.chrome.leave();
            return 0;
        case WM_LBUTTONDOWN:
            if (self.chrome.click(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))) return 0;
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_MOUSEWHEEL:
            return onMouseWheel(self, hwnd, wp, lp);
        case WM_DROPFILES:
            handleDrop(reinterpret_cast<HDROP>(wp));
            return 0;
        case commands::kCommandMessage:
            // A choice from popupAt arrives here with its id in wp.
            appCommand(static_cast<commands::CommandId>(wp));
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Under the guard: finds the application object of the window and hands it the message.
LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The object is the one createMainWindow passes along. WM_GETMINMAXINFO, for one, arrives
    // before the creation message that carries it, and such messages get the default handling.
    if (App* self = windowObject<App>(hwnd, msg, lp)) return handle(*self, hwnd, msg, wp, lp);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return guardedCall("main", dispatch, hwnd, msg, wp, lp);
}

// The test program in test_fault.cpp finds editor windows by this exact name, so both must change
// together.
constexpr wchar_t kMainClass[] = L"TamsorEditorWindow";
constexpr int kIconResource = 1;

}  // namespace

bool registerMainWindowClass() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = mainWindowProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = wc.hIcon;
    // A system colour used as a class brush is given as its index plus one, so that index 0
    // differs from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainClass;
    if (RegisterClassExW(&wc) != 0) return true;
    // Logged straight after the failed call, before another call can replace the last error.
    logLastError("RegisterClassExW (main window)");
    return false;
}

HWND createMainWindow(App& editor) {
    // WS_CLIPCHILDREN keeps the chrome's painting off the child windows.
    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE;
    constexpr int kLeft = 90, kTop = 80, kWidth = 1280, kHeight = 820;
    return createChild({.cls = kMainClass,
                        .text = "Tamsor Editor",
                        .style = kStyle,
                        .x = kLeft,
                        .y = kTop,
                        .width = kWidth,
                        .height = kHeight,
                        .object = &editor});
}

}  // namespace tamsor::shell
