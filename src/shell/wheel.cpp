// Wheel handling: rows per notch bounded to a page, partial deltas carried, Ctrl+wheel zoom.
#include "shell/wheel.h"

#include <commctrl.h>
#include <richedit.h>
#include <windowsx.h>

#include <climits>

#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/richedit.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

// Turns the wheel messages of subclassed views into scrolling by rows or into zoom steps.
// Installing hooks the window procedure and records a viewport, which the procedure looks up again
// for each wheel message. Scrolling first settles the rows per notch, then lets the viewport's
// carry turn the delta into rows, and moves a list by pixels or a rich edit to an absolute
// position. The subclass holds a raw pointer to the Wheel object, which must therefore outlive the
// views.
constexpr UINT_PTR kWheelSubclass = 1;

bool withControl(WPARAM wp) {
    return (GET_KEYSTATE_WPARAM(wp) & MK_CONTROL) != 0 || GetKeyState(VK_CONTROL) < 0;
}

int wheelLines() {
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
        return view::kDefaultWheelLines;
    }
    // The "one page per notch" setting arrives as UINT_MAX, which a plain cast would turn into -1.
    // As INT_MAX it takes the branch in scroll that bounds the rows.
    return lines > static_cast<UINT>(INT_MAX) ? INT_MAX : static_cast<int>(lines);
}

// The client y of the first character of a line (wheelRowPoint).
int rowY(HWND edit, int line) {
    // EM_LINEINDEX answers -1 for a line past the end; the first character is measured then.
    const auto first = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    return modalPoint(edit, static_cast<long>(first < 0 ? 0 : first)).y;
}

int firstVisible(HWND edit) {
    const auto first = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    return first < 0 ? 0 : first;
}

int lineCount(HWND edit) {
    return static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
}

// How many rows one step may move a rich edit view (richWheelRows).
int richWheelRows(HWND edit, int lines, bool upward) {
    RECT rect{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const int first = firstVisible(edit);
    const int y0 = rowY(edit, first);
    return view::RichWheelRows(lines, rect.bottom - rect.top, first, lineCount(edit), upward,
                               [&](int k) {
                                   const int y = rowY(edit, upward ? first - k : first + k);
                                   return upward ? y0 - y : y - y0;
                               });
}

}  // namespace

void Wheel::install(HWND w, WheelKind kind, HWND parent) {
    if (!w) return;
    if (!SetWindowSubclass(w, windowProc, kWheelSubclass, reinterpret_cast<DWORD_PTR>(this))) {
        return;
    }
    Viewport v;
    v.kind = kind;
    v.parent = parent;
    viewports_[w] = v;
}

bool Wheel::over(HWND w, LPARAM lp) {
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return false;
    const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void Wheel::zoomWheel(const MSG& msg) {
    zoom(msg.wParam);
}

void Wheel::zoom(WPARAM wp) {
    // One carry serves all views, so partial deltas add up to a zoom step even when the pointer
    // moves between them.
    const int steps = zoomCarry_.Steps(GET_WHEEL_DELTA_WPARAM(wp));
    if (steps != 0) zoomBy(steps * typography::kZoomStep);
}

LRESULT CALLBACK Wheel::windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                   DWORD_PTR data) {
    auto* self = reinterpret_cast<Wheel*>(data);
    if (msg == WM_NCDESTROY) {
        self->viewports_.erase(w);
        RemoveWindowSubclass(w, windowProc, kWheelSubclass);
        return DefSubclassProc(w, msg, wp, lp);
    }
    if (msg == WM_MOUSEWHEEL) {
        auto it = self->viewports_.find(w);
        if (it != self->viewports_.end()) {
            Viewport& v = it->second;
            // The list's own viewport does the scrolling. The coordinates are screen coordinates,
            // so the message can be passed on unchanged.
            if (v.kind == WheelKind::CellEditor) return SendMessageW(v.parent, msg, wp, lp);
            if (withControl(wp)) {
                self->zoom(wp);
            } else {
                self->scroll(w, v, GET_WHEEL_DELTA_WPARAM(wp), wheelLines());
            }
            return 0;
        }
    }
    return DefSubclassProc(w, msg, wp, lp);
}

void Wheel::scroll(HWND w, Viewport& v, int delta, int lines) {
    int perNotch = lines;
    // Zero or one row per notch needs no bound, which saves measuring the view.
    if (lines >= 2) {
        if (v.kind == WheelKind::Table) {
            perNotch = view::TableRowsPerNotch(
                lines, static_cast<int>(SendMessageW(w, LVM_GETCOUNTPERPAGE, 0, 0)));
        } else {
            perNotch = richWheelRows(w, lines, delta > 0);
        }
    }
    const int rows = v.carry.Rows(delta, perNotch);
    if (rows == 0) return;
    if (v.kind == WheelKind::Table) {
        // A positive delta is a turn away from the user, while positive rows scroll down, hence
        // the sign change.
        scrollTableRows(w, -rows);
        theApp.tableView.positionEditor(w);
        return;
    }
    scrollRichRows(w, v, -rows);
    if (const Tab* t = theApp.activeTab(); t && t->edit == w) theApp.gutter.repaint();
}

void Wheel::scrollRichRows(HWND w, Viewport& v, int rows) {
    const int first = firstVisible(w);
    const std::optional<int> target = view::RichScrollTarget(first, lineCount(w) - 1, rows);
    if (!target) return;
    const int last = lineCount(w) - 1;
    const int yFirst = rowY(w, first), yTarget = rowY(w, *target);
    POINT pos{};
    SendMessageW(w, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&pos));
    RECT rect{};
    SendMessageW(w, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const POINT zero = modalPoint(w, 0);
    const std::optional<int> x = v.inset.X(pos.x, rect.left, zero.x);
    // The last line has no following line to measure against, so its height is given as 0.
    const int height = *target < last ? rowY(w, *target + 1) - yTarget : 0;
    POINT to{x ? *x : pos.x,
             view::RichScrollY(*target, last, yTarget, yFirst, zero.y, rect.top, height)};
    SendMessageW(w, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&to));
}

void Wheel::scrollTableRows(HWND list, int rows) {
    const auto top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part from the left field before it fills the rectangle. It
    // fails for an empty list, and nothing scrolls.
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(top),
                      reinterpret_cast<LPARAM>(&r))) {
        return;
    }
    const int h = r.bottom - r.top;
    if (h <= 0) return;
    // LVM_SCROLL takes pixels, so the rows are limited until their product with the height fits an
    // int: 20 pixels allow 107374182 rows.
    const int limit = INT_MAX / h;
    rows = rows > limit ? limit : (rows < -limit ? -limit : rows);
    SendMessageW(list, LVM_SCROLL, 0, static_cast<LPARAM>(rows) * h);
}

void Wheel::tabCreated(Tab& t) {
    install(t.edit, WheelKind::Text);
    install(t.visual, WheelKind::Text);
    install(t.table, WheelKind::Table);
}

}  // namespace tamsor::shell
