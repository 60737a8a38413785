// The gutter window: the numbers of the source view's visible lines, the caret's line in the
// accent colour, drawn from the active tab's source view at each paint.
#include "shell/gutter.h"

#include <richedit.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "chrome/layout.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/handles.h"
#include "shell/line_numbers.h"
#include "shell/richedit.h"
#include "shell/winapi.h"
#include "shell/window.h"
#include "shell/window_object.h"
#include "typography/typography.h"
#include "view/gutter.h"
#include "view/lines.h"

namespace tamsor::shell {
namespace {

constexpr wchar_t kGutterClass[] = L"TamsorEditorGutter";
constexpr int kInitialSize = 50;

COLORREF roleRef(const chrome::ChromeColors& colors, chrome::Role role) {
    return chrome::roleColor(colors, role).colorref();
}

// The source view whose numbers the gutter shows, or none in table or visual mode.
HWND sourceView() {
    const Tab* t = theApp.activeTab();
    if (!t || t->d->Table || t->d->Visual) return nullptr;
    return t->edit;
}

}  // namespace

bool Gutter::registerClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = guardedObjectProc<Gutter>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kGutterClass;
    if (RegisterClassExW(&wc) != 0) return true;
    logLastError("RegisterClassExW (gutter)");
    return false;
}

void Gutter::create(HWND parent) {
    hwnd_ = createChild({.cls = kGutterClass,
                         .style = WS_CHILD,
                         .width = kInitialSize,
                         .height = kInitialSize,
                         .parent = parent,
                         .object = this});
}

void Gutter::repaint() {
    if (!hwnd_) return;
    if (theApp.chrome.loading()) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    // A document that grew into another digit needs a wider (or narrower) gutter first.
    HWND edit = sourceView();
    const int digits = edit ? view::DecimalDigits(logicalLineCount(edit)) : 0;
    if (digits != digits_) {
        layout();
        return;
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

UniqueFont Gutter::numberFont() const {
    const settings::Settings& s = theApp.settings;
    const int dpi = editorDPI(theApp.hwnd);
    const int points = view::GutterFontPoints(s.fontSize, s.zoom);
    const std::wstring face = wide(s.fontFace);
    UniqueFont font(CreateFontW(typography::UIFontHeight(points, dpi), 0, 0, 0, FW_NORMAL, FALSE,
                                FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, static_cast<DWORD>(s.fontQuality),
                                DEFAULT_PITCH, face.c_str()));
    if (!font) logLastError("CreateFontW (gutter)");
    return font;
}

void Gutter::draw(HWND w) {
    PaintScope paint(w);
    HDC dc = paint.dc();
    RECT client;
    GetClientRect(w, &client);
    const auto colors = chrome::chromeColors(theApp.settings.dark);
    UniqueBrush background(CreateSolidBrush(roleRef(colors, chrome::Role::WindowBackground)));
    UniqueBrush rule(CreateSolidBrush(roleRef(colors, chrome::Role::Rule)));
    if (!background || !rule) {
        logLastError("CreateSolidBrush (gutter)");
        return;
    }
    FillRect(dc, &client, background.get());
    RECT edge{client.right - 1, 0, client.right, client.bottom};
    FillRect(dc, &edge, rule.get());

    HWND edit = sourceView();
    // A view still taking its text is asked nothing.
    if (!edit || theApp.chrome.loading()) return;
    const settings::Settings& s = theApp.settings;
    const int dpi = editorDPI(theApp.hwnd);
    UniqueFont font = numberFont();
    if (!font) return;
    HGDIOBJ old = SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);

    const int count = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    const int first =
        std::max(0, static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
    CHARRANGE sel{};
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    const int current = logicalLineOf(edit, sel.cpMin).line;
    // The rows on screen: their first positions and tops. With wrap a row may continue a line.
    std::vector<long> starts;
    std::vector<int> tops;
    for (int i = first; i < count && i < first + view::kGutterMaxLines; ++i) {
        const auto index = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        if (index < 0) break;
        const int y = modalPoint(edit, static_cast<long>(index)).y;
        if (y > client.bottom) break;
        starts.push_back(static_cast<long>(index));
        tops.push_back(y);
    }
    std::vector<int> numbers;
    if (wrapsLines(edit)) {
        numbers = view::GutterRowNumbers(logicalLines(edit), starts);
    } else {
        for (std::size_t k = 0; k < starts.size(); ++k) {
            numbers.push_back(first + static_cast<int>(k) + 1);
        }
    }
    // The numbers as text for other programs to read: one per row shown, "-" for a row that
    // continues a wrapped line.
    std::wstring shown;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (tops[k] < -view::kGutterTopSlack) continue;
        if (!shown.empty()) shown += L' ';
        shown += numbers[k] == 0 ? std::wstring(L"-") : std::to_wstring(numbers[k]);
    }
    if (shown != shown_) {
        shown_ = shown;
        SetWindowTextW(w, shown_.c_str());
    }
    const int box = view::GutterLineBox(s.fontSize, s.lineHeight, dpi, s.zoom);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int y = tops[k];
        if (y < -view::kGutterTopSlack || numbers[k] == 0) continue;
        const chrome::Role role =
            numbers[k] == current + 1 ? chrome::Role::Accent : chrome::Role::SecondaryText;
        SetTextColor(dc, roleRef(colors, role));
        RECT r{0, y, client.right - view::kGutterRightPad, y + box};
        const std::wstring number = std::to_wstring(numbers[k]);
        DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &r,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
}

int Gutter::numberWidth() {
    HWND edit = theApp.chrome.loading() ? nullptr : sourceView();
    digits_ = edit ? view::DecimalDigits(logicalLineCount(edit)) : 0;
    if (!edit) return 0;
    UniqueFont font = numberFont();
    if (!font) return 0;
    HDC dc = GetDC(hwnd_);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, font.get());
    std::array<int, 10> widths{};
    for (int d = 0; d < 10; ++d) {
        const wchar_t digit = static_cast<wchar_t>(L'0' + d);
        SIZE size{};
        if (GetTextExtentPoint32W(dc, &digit, 1, &size))
            widths[static_cast<std::size_t>(d)] = size.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return view::GutterNumberWidth(logicalLineCount(edit), widths);
}

LRESULT Gutter::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            draw(w);
            return 0;
        case WM_MOUSEWHEEL:
            if (HWND edit = sourceView()) return SendMessageW(edit, WM_MOUSEWHEEL, wp, lp);
            return 0;
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

void Gutter::themeChanged() {
    repaint();
}

void Gutter::fontsChanged() {
    repaint();
}

}  // namespace tamsor::shell
