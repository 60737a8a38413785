// The chrome's stand-in: a plain strip of tab titles and a footer, enough to see which documents
// are open and in which encoding.
#include "shell/chrome.h"

#include <algorithm>
#include <string>

#include "app/titles.h"
#include "document/document.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// The height of the menu strip at 96 DPI, above the tab strip.
constexpr int kMenuStripHeight = 46;
constexpr int kMinTabStripHeight = 36;
constexpr int kMinFooterHeight = 29;

int scaled(int v) {
    return (editorDPI(theApp.hwnd) * v + 48) / 96;
}
int pointsToPixels(int pt) {
    return (pt * editorDPI(theApp.hwnd) + 36) / 72;
}

UniqueFont uiFont(const wchar_t* face, int points) {
    HFONT f = CreateFontW(-pointsToPixels(points), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          static_cast<DWORD>(theApp.settings.fontQuality), DEFAULT_PITCH, face);
    if (!f) logLastError("CreateFontW (chrome)");
    return UniqueFont(f);
}

void fill(HDC dc, RECT r, COLORREF c) {
    UniqueBrush b(CreateSolidBrush(c));
    if (!b) {
        logLastError("CreateSolidBrush (chrome)");
        return;
    }
    FillRect(dc, &r, b.get());
}

}  // namespace

void Chrome::init() {
    rebuildFonts();
}

void Chrome::release() {
    tabFont_.reset();
    footerFont_.reset();
    destroyMenus();
}

void Chrome::rebuildFonts() {
    tabFont_ = uiFont(L"Segoe UI", theApp.settings.tabFontSize);
    footerFont_ = uiFont(L"Segoe UI", theApp.settings.footerFontSize);
    invalidate();
}

HFONT Chrome::menuFont() const {
    return nullptr;
}
void Chrome::rebuildUIFont() {}
void Chrome::refreshTheme() {
    invalidate();
}

int Chrome::tabBottom() const {
    const int tabHeight =
        std::max(pointsToPixels(theApp.settings.tabFontSize) + 16, kMinTabStripHeight);
    return scaled(kMenuStripHeight) + tabHeight;
}

int Chrome::footerHeight() const {
    return std::max(pointsToPixels(theApp.settings.footerFontSize) + 14, kMinFooterHeight);
}

void Chrome::paint(HDC dc) {
    RECT rc;
    GetClientRect(theApp.hwnd, &rc);
    const bool dark = theApp.settings.dark;
    const COLORREF back = dark ? RGB(24, 26, 29) : RGB(248, 247, 243);
    const COLORREF strip = dark ? RGB(30, 32, 35) : RGB(238, 237, 232);
    const COLORREF primary = dark ? RGB(218, 221, 224) : RGB(42, 47, 50);
    const COLORREF secondary = dark ? RGB(136, 143, 150) : RGB(109, 115, 116);
    const COLORREF accent = dark ? RGB(217, 171, 99) : RGB(146, 99, 36);
    const int top = scaled(kMenuStripHeight), bottom = tabBottom(), fh = footerHeight();
    fill(dc, rc, back);
    fill(dc, {0, 0, rc.right, bottom}, strip);
    fill(dc, {0, rc.bottom - fh, rc.right, rc.bottom}, strip);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, tabFont_.get());
    int x = 8;
    for (std::size_t i = 0; i < theApp.tabs.size(); ++i) {
        const auto& d = *theApp.tabs[i]->d;
        const std::wstring label = wide(app::TabItemText(d.Title, d.Dirty));
        SIZE sz{};
        GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &sz);
        RECT tr{x, top, x + sz.cx + 24, bottom};
        const bool on = static_cast<int>(i) == theApp.active;
        if (on) {
            fill(dc, tr, back);
            fill(dc, {tr.left, tr.top, tr.right, tr.top + 2}, accent);
        }
        SetTextColor(dc, on ? primary : secondary);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &tr,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        x = tr.right + 2;
    }
    if (Tab* t = theApp.activeTab()) {
        SelectObject(dc, footerFont_.get());
        const auto& d = *t->d;
        const std::wstring foot =
            wide(document::EncodingString(d.Encoding) + "   " + document::NewlineLabel(d.Newline) +
                 "   " + d.Language + "   " + std::to_string(theApp.settings.zoom) + "%");
        RECT fr{12, rc.bottom - fh, rc.right - 12, rc.bottom};
        SetTextColor(dc, secondary);
        DrawTextW(dc, foot.c_str(), static_cast<int>(foot.size()), &fr,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The mode label with the pending key prefix, as key routing gives it.
        const std::wstring mode = wide(theApp.keys.modeLabel());
        SetTextColor(dc, accent);
        DrawTextW(dc, mode.c_str(), static_cast<int>(mode.size()), &fr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

void Chrome::invalidate() {
    if (theApp.hwnd) InvalidateRect(theApp.hwnd, nullptr, FALSE);
}
void Chrome::ensureActiveVisible() {}
void Chrome::hover(int, int) {}
bool Chrome::click(int, int) {
    return false;
}
bool Chrome::drawItem(const DRAWITEMSTRUCT&) {
    return false;
}
HBRUSH Chrome::ctlColor(HWND) {
    return nullptr;
}
void Chrome::menuIdle() {}

}  // namespace tamsor::shell
