// The gutter window. Until line numbers are drawn it is an empty strip in the editor's background
// colour, so it does not stand out as a white bar in the dark theme.
#include "shell/gutter.h"

#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/handles.h"
#include "shell/winapi.h"
#include "shell/window_object.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

constexpr wchar_t kGutterClass[] = L"TamsorEditorGutter";
constexpr int kInitialSize = 50;

}  // namespace

bool Gutter::registerClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = objectWindowProc<Gutter>;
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
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT Gutter::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(w);
            UniqueBrush brush(CreateSolidBrush(
                typography::EditorTheme(theApp.settings.dark).background.colorref()));
            if (!brush) {
                logLastError("CreateSolidBrush (gutter)");
                return 0;
            }
            RECT r;
            GetClientRect(w, &r);
            FillRect(paint.dc(), &r, brush.get());
            return 0;
        }
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

}  // namespace tamsor::shell
