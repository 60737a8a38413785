// The least the not-yet-built features must do for tabs, files, recovery and the error log.
#include "shell/later.h"

#include <commctrl.h>

#include <string>

#include "app/titles.h"
#include "commands/shortcuts.h"
#include "document/document.h"
#include "shell/about.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

// Both fonts belong to this file: rebuildChromeFonts makes them, closeChrome deletes them, and
// null means not made yet.
HFONT gTabFont = nullptr;
HFONT gFooterFont = nullptr;

// Scales a length given for 96 DPI, with half the divisor added so that the division rounds to
// nearest: at 120 DPI, 46 gives (5520 + 48) / 96 = 58.
int scaled(int v) {
    return (editorDPI() * v + 48) / 96;
}
// A point is 1/72 inch, and 36 is again the half that rounds: 10 points at 96 DPI give (960 + 36)
// / 72 = 13 pixels.
int pointsToPixels(int pt) {
    return (pt * editorDPI() + 36) / 72;
}

// The height is passed negative so that Windows takes it as the character height, without the
// internal leading; a positive one would mean the whole cell. The caller owns the font and must
// delete it.
HFONT uiFont(const wchar_t* face, int points) {
    return CreateFontW(-pointsToPixels(points), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       static_cast<DWORD>(app.fontQuality), DEFAULT_PITCH, face);
}

// The brush lives for this one call, so repeated painting leaves no GDI objects behind.
void fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

bool handleKey(HWND, WPARAM vk) {
    // Program-wide shortcuts only; the views, the Vim and Emacs engines and their sequences come
    // with key routing. Until the Emacs engine takes Ctrl+X Ctrl+S and the like, Emacs mode keeps
    // the Windows rows, so that files can still be opened, saved and closed from the keyboard.
    using commands::Shortcut;
    // A negative value means the high bit is set, so the key is down. GetKeyState answers as of
    // the message being handled, not as of this instant.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const std::string_view mode = app.keyMode == "Emacs" ? "Windows" : app.keyMode;
    const Shortcut s = commands::ProgramShortcut(static_cast<int>(vk), ctrl, shift, alt, mode);
    const int n = static_cast<int>(app.tabs.size());
    switch (s) {
        case Shortcut::None:
            // The one way out that leaves the key to the caller. Every other case ends at the
            // return below and consumes the key, even where it had nothing to do.
            return false;
        case Shortcut::Help:
            showHelp();
            break;
        // The active tab's language picks the view to toggle: CSV and TSV the table, Markdown the
        // visual view, any other the formatter.
        case Shortcut::ViewToggle: {
            const Tab* t = activeTab();
            if (!t) break;
            const std::string& language = t->d->Language;
            if (language == "CSV" || language == "TSV") {
                toggleTable();
            } else if (language == "Markdown") {
                toggleMarkdown();
            } else {
                formatCurrent();
            }
            break;
        }
        case Shortcut::FindNext:
            findNext(false);
            break;
        case Shortcut::FindPrevious:
            findNext(true);
            break;
        case Shortcut::ToggleKeys:
            toggleKeys();
            break;
        case Shortcut::ShowAI:
            showAI();
            break;
        case Shortcut::ToggleMarkdown:
            toggleMarkdown();
            break;
        case Shortcut::NextTab:
            // Wraps from the last tab to the first: with 3 tabs, 2 goes to (2 + 1) % 3 = 0. The
            // test on n keeps an empty list from dividing by zero.
            if (n > 0) switchTab((app.active + 1) % n);
            break;
        case Shortcut::PreviousTab:
            // Adding n keeps the remainder from going negative: with 3 tabs, 0 goes to (0 - 1 + 3)
            // % 3 = 2, where -1 % 3 would stay -1.
            if (n > 0) switchTab((app.active - 1 + n) % n);
            break;
        case Shortcut::New:
            appCommand(kCmdNew);
            break;
        case Shortcut::Open:
            appCommand(kCmdOpen);
            break;
        case Shortcut::Save:
            appCommand(kCmdSave);
            break;
        case Shortcut::SaveAs:
            appCommand(kCmdSaveAs);
            break;
        case Shortcut::CloseTab:
            appCommand(kCmdCloseTab);
            break;
        case Shortcut::Find:
            findBar(false);
            break;
        case Shortcut::Replace:
            findBar(true);
            break;
        case Shortcut::Undo:
            appCommand(commands::kCmdUndo);
            break;
        case Shortcut::Redo:
            appCommand(commands::kCmdRedo);
            break;
        case Shortcut::ZoomReset:
            appCommand(commands::kCmdZoomReset);
            break;
        case Shortcut::ZoomIn:
            appCommand(commands::kCmdZoomIn);
            break;
        case Shortcut::ZoomOut:
            appCommand(commands::kCmdZoomOut);
            break;
        case Shortcut::ToggleWrap:
            appCommand(commands::kCmdToggleWrap);
            break;
    }
    return true;
}

void refreshModeLabel() {}
void loadKeyBindings() {}
void resetPendingSequence() {}
void resetKeyboardStates(Tab&) {}

void colorActiveTab() {}
void markOccurrences() {}
namespace {

// Until line numbers are drawn, the gutter is an empty strip in the editor's background colour,
// so it does not stand out as a white bar in the dark theme.
LRESULT CALLBACK gutterWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            // Nonzero tells Windows the background is done. WM_PAINT covers the whole client area,
            // so erasing first would only flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without it Windows would keep sending
            // WM_PAINT.
            HDC dc = BeginPaint(w, &ps);
            // The colour is looked up at each paint, so after a change of theme a repaint is
            // enough.
            HBRUSH brush =
                CreateSolidBrush(typography::EditorTheme(app.dark).background.colorref());
            RECT r;
            GetClientRect(w, &r);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            EndPaint(w, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

}  // namespace

bool registerGutterClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = gutterWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TamsorEditorGutter";
    // Registering the same class name twice in a process fails, so a second call returns false.
    return RegisterClassExW(&wc) != 0;
}
void gutterRepaint() {
    // Without the test, a null window would make InvalidateRect invalidate every window on the
    // screen.
    if (app.gutter) InvalidateRect(app.gutter, nullptr, FALSE);
}
void fillTable(Tab&) {}
void openCellEditor(Tab&, int, int) {}
void commitCell() {}
void wheelInstall(HWND, int, HWND) {}
void zoomWheel(const MSG&) {}
void modalInstall(HWND) {}
void emacsSearchFindChanged() {}

void initChrome() {
    rebuildChromeFonts();
}

// The handles are set to null after deletion so that a later rebuildChromeFonts does not delete
// them twice.
void closeChrome() {
    DeleteObject(gTabFont);
    DeleteObject(gFooterFont);
    gTabFont = gFooterFont = nullptr;
    destroyMenus();
}

// Serves for the first creation, when both handles are null, and for each change of font size or
// DPI, when the old fonts go first.
void rebuildChromeFonts() {
    if (gTabFont) DeleteObject(gTabFont);
    if (gFooterFont) DeleteObject(gFooterFont);
    gTabFont = uiFont(L"Segoe UI", app.tabFontSize);
    gFooterFont = uiFont(L"Segoe UI", app.footerFontSize);
    chromeInvalidate();
}

HFONT chromeMenuFont() {
    return nullptr;
}
void rebuildChromeUIFont() {}
void refreshChromeTheme() {
    chromeInvalidate();
}

// The row height follows the tab font but is at least 36. At 96 DPI, 10 points give 13 + 16 = 29,
// raised to 36, so the bottom is 82; 18 points give 24 + 16 = 40 and a bottom of 86.
int chromeTabBottom() {
    const int tabHeight = std::max(pointsToPixels(app.tabFontSize) + 16, 36);
    return scaled(46) + tabHeight;
}

// Same rule as the tab row, with a least height of 29: at 96 DPI, 12 points give 16 + 14 = 30,
// while 9 points give 26 and are raised to 29.
int chromeFooterHeight() {
    return std::max(pointsToPixels(app.footerFontSize) + 14, 29);
}

void chromePaint(HDC dc) {
    // A plain strip of tab titles and a footer, enough to see which documents are open.
    RECT rc;
    GetClientRect(app.hwnd, &rc);
    const COLORREF back = app.dark ? RGB(24, 26, 29) : RGB(248, 247, 243);
    const COLORREF strip = app.dark ? RGB(30, 32, 35) : RGB(238, 237, 232);
    const COLORREF primary = app.dark ? RGB(218, 221, 224) : RGB(42, 47, 50);
    const COLORREF secondary = app.dark ? RGB(136, 143, 150) : RGB(109, 115, 116);
    const COLORREF accent = app.dark ? RGB(217, 171, 99) : RGB(146, 99, 36);
    const int top = scaled(46), bottom = chromeTabBottom(), fh = chromeFooterHeight();
    // Painted back to front: the background covers the whole client area, which chromeInvalidate
    // relies on when it asks for no erase, then the strips and the text go over it.
    fill(dc, rc, back);
    fill(dc, {0, 0, rc.right, bottom}, strip);
    fill(dc, {0, rc.bottom - fh, rc.right, rc.bottom}, strip);
    SetBkMode(dc, TRANSPARENT);
    // The previous font is kept for the end: a font still selected into a device context cannot be
    // deleted, and rebuildChromeFonts deletes these.
    HGDIOBJ old = SelectObject(dc, gTabFont);
    int x = 8;
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
        const auto& d = *app.tabs[i]->d;
        const std::wstring label = wide(app::TabItemText(d.Title, d.Dirty));
        SIZE sz{};
        GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &sz);
        // The 24 extra pixels leave 12 on each side of the centred title. A first title 60 wide
        // spans 8 to 92, and the next tab starts at 94.
        RECT tr{x, top, x + sz.cx + 24, bottom};
        const bool on = static_cast<int>(i) == app.active;
        // The active tab takes the background colour, so it joins the area below the strip, and
        // gets a 2-pixel accent line on top.
        if (on) {
            fill(dc, tr, back);
            fill(dc, {tr.left, tr.top, tr.right, tr.top + 2}, accent);
        }
        SetTextColor(dc, on ? primary : secondary);
        // DT_NOPREFIX shows an ampersand in a title as it is instead of underlining the next
        // letter.
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &tr,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        x = tr.right + 2;
    }
    // Without an active tab the footer strip stays empty.
    if (Tab* t = activeTab()) {
        SelectObject(dc, gFooterFont);
        const auto& d = *t->d;
        const std::wstring foot =
            wide(document::EncodingString(d.Encoding) + "   " + document::NewlineLabel(d.Newline) +
                 "   " + d.Language + "   " + std::to_string(app.zoom) + "%");
        RECT fr{12, rc.bottom - fh, rc.right - 12, rc.bottom};
        SetTextColor(dc, secondary);
        DrawTextW(dc, foot.c_str(), static_cast<int>(foot.size()), &fr,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

void chromeInvalidate() {
    // Before the main window exists there is nothing to repaint, and a null handle would
    // invalidate all windows.
    if (app.hwnd) InvalidateRect(app.hwnd, nullptr, FALSE);
}
void chromeEnsureActiveVisible() {}
void chromeHover(int, int) {}
bool chromeClick(int, int) {
    return false;
}
bool chromeDrawItem(LPARAM) {
    return false;
}
HBRUSH chromeCtlColor(HWND) {
    return nullptr;
}
void chromeMenuIdle() {}
bool kbFilter(MSG&) {
    return false;
}

// handleKey calls several of these empty commands, so their shortcuts are consumed without any
// effect.
void findBar(bool) {}
void findNext(bool) {}
void replaceSelection() {}
void replaceAll() {}
void findBarHide() {}
void toggleTable() {}
void toggleMarkdown() {}
void formatCurrent() {}
void resizeTableFonts(int) {}
void showAI() {}
void aiSetEditorFont(HFONT) {}
void aiRefreshTheme() {}
void showKeybindings() {}
void kbRefreshTheme() {}

}  // namespace tamsor::shell
