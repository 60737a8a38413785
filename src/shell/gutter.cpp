// The gutter window: the numbers of the source view's visible lines, the caret's line in the
// accent colour, drawn from the active tab's source view at each paint.
#include "shell/gutter.h"

#include <richedit.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "chrome/layout.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/handles.h"
#include "shell/line_numbers.h"
#include "shell/richedit.h"
#include "shell/timing.h"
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
// A line placed this many rows away from where the scroll position put it is asked again.
constexpr int kMostRowsOff = 100;

COLORREF roleRef(const chrome::ChromeColors& colors, chrome::Role role) {
    return chrome::roleColor(colors, role).colorref();
}

// The source view whose numbers the gutter shows, or none in table or visual mode.
HWND sourceView() {
    const Tab* t = theApp.activeTab();
    if (!t || t->d->Table || t->d->Visual) return nullptr;
    return t->edit;
}

// Where the rows of a view are: they are all one pitch apart (the line spacing is exact).
struct RowGrid {
    int pitch = 1;  ///< pixels from one row's top to the next
    RECT rect{};    ///< the formatting rectangle: where rows are shown
    int guess = 0;  ///< a row near the top of the view, from the scroll position
};

// The pitch from the positions of the first two rows (near the start of the text, which the
// control finds at once) and a row near the top from the scroll position, which the control
// keeps (in 16 bits: a large text's is scaled to 0 .. 0xFFFF): no walk through the text.
RowGrid rowGrid(HWND edit, int box) {
    RowGrid g;
    const POINT zero = modalPoint(edit, 0);
    const auto second = SendMessageW(edit, EM_LINEINDEX, 1, 0);
    const int below = second > 0 ? modalPoint(edit, static_cast<long>(second)).y - zero.y : 0;
    g.pitch = below > 0 ? below : std::max(box, 1);
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&g.rect));
    POINT scroll{};
    SendMessageW(edit, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    const long long rows = std::max<LRESULT>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
    const long long height = rows * g.pitch;
    constexpr long long kScrollRange = 0xFFFF;
    const long long y = height > kScrollRange ? scroll.y * height / kScrollRange : scroll.y;
    g.guess = static_cast<int>(std::clamp<long long>(y / g.pitch, 0, rows - 1));
    return g;
}

// a / b rounded down (b > 0).
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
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

    const TimedScope timing("gutter.paint");
    const view::LogicalLines& lines = logicalLines(edit);
    CHARRANGE sel{};
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    const int current = lines.lineOf(sel.cpMin);
    const int box = view::GutterLineBox(s.fontSize, s.lineHeight, dpi, s.zoom);
    const RowGrid grid = rowGrid(edit, box);
    // The rows on screen: the number each shows (0: it continues a wrapped line) and its top.
    std::vector<int> numbers;
    std::vector<int> tops;
    const auto row = [&](int number, int y) {
        if (y > client.bottom || static_cast<int>(tops.size()) >= view::kGutterMaxLines) {
            return false;
        }
        numbers.push_back(number);
        tops.push_back(y);
        return true;
    };
    if (!wrapsLines(edit)) {
        // Every row is a line: one question places a line near the top, the others are a row
        // apart from it. A guess far off (a scaled scroll position) is asked once more.
        const int last = lines.count() - 1;
        // The caret's row needs no question when the caret is on screen: its top is the
        // caret's y less the caret's place in its row, found at a paint that asked.
        POINT caret{};
        const bool caretShown = sel.cpMin == sel.cpMax && GetFocus() == edit &&
                                GetCaretPos(&caret) && caret.y >= grid.rect.top &&
                                caret.y < client.bottom;
        const CaretPlace place{edit, grid.pitch, s.zoom, s.fontSize, s.fontFace};
        int anchor = std::clamp(grid.guess, 0, last);
        int y = 0;
        if (caretShown && caretPlace_ && caretPlace_->first == place) {
            anchor = current;
            y = caret.y - caretPlace_->second;
        } else {
            y = modalPoint(edit, lines.startOf(anchor)).y;
            const int first = anchor + floorDiv(grid.rect.top - y, grid.pitch);
            if (std::abs(first - anchor) > kMostRowsOff) {
                anchor = std::clamp(first, 0, last);
                y = modalPoint(edit, lines.startOf(anchor)).y;
            }
            const int caretTop = y + (current - anchor) * grid.pitch;
            caretPlace_.reset();
            if (caretShown && caretTop >= grid.rect.top - grid.pitch && caretTop < client.bottom) {
                caretPlace_.emplace(place, caret.y - caretTop);
            }
        }
        const int first = std::clamp(anchor + floorDiv(grid.rect.top - y, grid.pitch), 0, last);
        for (int k = first; k <= last && row(k + 1, y + (k - anchor) * grid.pitch); ++k) {
        }
    } else {
        // Rows continue lines: the first row's position, then the top of each line starting
        // on screen, and the rows between them continuation rows.
        POINTL at{grid.rect.left, grid.rect.top};
        const auto firstPos =
            static_cast<long>(SendMessageW(edit, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at)));
        int line = lines.lineOf(firstPos);
        int y = modalPoint(edit, firstPos).y;
        bool more = row(lines.startOf(line) == firstPos ? line + 1 : 0, y);
        const long end = lines.length();
        while (more) {
            const bool last = line + 1 >= lines.count();
            const int next = last ? modalPoint(edit, end).y + grid.pitch
                                  : modalPoint(edit, lines.startOf(line + 1)).y;
            for (y += grid.pitch; more && y < next; y += grid.pitch) more = row(0, y);
            if (last || !more) break;
            ++line;
            y = next;
            more = row(line + 1, y);
        }
    }
    // The numbers as text for other programs to read: one per row shown, "-" for a row that
    // continues a wrapped line.
    std::wstring shown;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        if (tops[k] < -view::kGutterTopSlack) continue;
        if (!shown.empty()) shown += L' ';
        shown += numbers[k] == 0 ? std::wstring(L"-") : std::to_wstring(numbers[k]);
    }
    if (shown != shown_) {
        shown_ = shown;
        SetWindowTextW(w, shown_.c_str());
    }
    for (std::size_t k = 0; k < numbers.size(); ++k) {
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
