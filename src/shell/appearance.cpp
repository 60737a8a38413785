// Appearance: editor font, theme colours, zoom, line height, wrap and the dark caption.
#include "shell/appearance.h"

#include <richedit.h>

#include <functional>

#include "app/layout.h"
#include "shell/app_state.h"
#include "shell/later.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

// A formatting pass outside the undo history when the control allows it; otherwise directly,
// with change handling suppressed and the modified flag kept, so that a change of look never
// marks a document as edited.
void formatPass(HWND control, const std::function<void()>& action) {
    if (withNonUndoFormatting(control, action)) return;
    const bool modified = getModify(control);
    const bool suppressed = app.suppressChange;
    app.suppressChange = true;
    action();
    setModify(control, modified);
    app.suppressChange = suppressed;
}

template <typename Fn>
Fn bind(const wchar_t* dll, const char* name) {
    HMODULE lib = GetModuleHandleW(dll);
    if (!lib) lib = LoadLibraryW(dll);
    if (!lib) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

}  // namespace

bool dwmSetAttribute(HWND w, DWORD attribute, DWORD value) {
    using Fn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static const Fn fn = bind<Fn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    return fn && w && SUCCEEDED(fn(w, attribute, &value, sizeof value));
}

void setWindowTheme(HWND w, const wchar_t* appName, const wchar_t* idList) {
    using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    static const Fn fn = bind<Fn>(L"uxtheme.dll", "SetWindowTheme");
    if (fn && w) fn(w, appName, idList);
}

HFONT makeFont(std::string_view face, int points, int zoom) {
    const int height = typography::EditorFontHeight(points, zoom, editorDPI());
    return CreateFontW(height, 0, 0, 0, typography::kEditorFontWeight, FALSE, FALSE, FALSE,
                       typography::kEditorFontCharset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       static_cast<DWORD>(app.fontQuality), typography::kEditorFontPitchAndFamily,
                       wide(face).c_str());
}

void fontApply() {
    // Always at zoom 100: the controls apply the zoom themselves.
    HFONT font = makeFont(app.fontFace, app.fontSize, typography::kDefaultZoom);
    if (!font) return;
    HFONT old = app.editorFont;
    app.editorFont = font;
    resizeTableFonts(app.zoom);
    for (auto& t : app.tabs) {
        setFont(t->edit, font);
        setFont(t->visual, font);
        applyTheme(*t);
    }
    aiSetEditorFont(font);
    aiRefreshTheme();
    kbRefreshTheme();
    HFONT barFont = chromeMenuFont();
    if (!barFont) barFont = font;
    for (HWND w :
         {app.findEdit, app.replaceEdit, app.findLabel, app.replaceLabel, app.findNextButton,
          app.replaceButton, app.replaceAllButton, app.findCloseButton}) {
        setFont(w, barFont);
    }
    if (old) DeleteObject(old);
    gutterRepaint();
    chromeInvalidate();
}

void applyTheme(Tab& t) {
    if (app.editorFont) {
        setFont(t.edit, app.editorFont);
        setFont(t.visual, app.editorFont);
    }
    if (app.tableFont) setFont(t.table, app.tableFont);
    const auto colors = typography::EditorTheme(app.dark);
    for (HWND w : {t.edit, t.visual})
        setColor(w, colors.text.colorref(), colors.background.colorref());
    applyLineHeight(t.edit);
    setRichZoom(t.edit, app.zoom);
    if (t.visual) SendMessageW(t.visual, EM_SETZOOM, static_cast<WPARAM>(app.zoom), 100);
    // Back to the default look in the light theme, so that a list view once made dark by the
    // theme toggle does not stay dark.
    if (app.dark) {
        setWindowTheme(t.table, L"DarkMode_Explorer", nullptr);
    } else {
        setWindowTheme(t.table, nullptr, nullptr);
    }
    if (&t == activeTab()) SetTimer(app.hwnd, kTimerColor, 150, nullptr);
}

void setColor(HWND control, COLORREF text, COLORREF background) {
    if (!control) return;
    formatPass(control, [&] {
        SendMessageW(control, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(background));
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = text;
        const auto lp = reinterpret_cast<LPARAM>(&cf);
        SendMessageW(control, EM_SETCHARFORMAT, SCF_DEFAULT, lp);
        SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, lp);
        // Typing continues in the new colour.
        if (const auto [a, b] = currentRange(control); a == b) {
            SendMessageW(control, EM_SETCHARFORMAT, SCF_SELECTION, lp);
        }
    });
}

void applyLineHeight(HWND control) {
    if (!control) return;
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_LINESPACING;
    pf.bLineSpacingRule = 4;  // exact spacing in twips
    pf.dyLineSpacing = typography::LineSpacingTwips(app.fontSize, app.lineHeight);
    formatPass(control, [&] {
        CHARRANGE keep{};
        SendMessageW(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
        CHARRANGE all{0, -1};
        SendMessageW(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
        SendMessageW(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
        SendMessageW(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
    });
}

void showCertainScrollBars(HWND control, std::u16string_view units) {
    if (!control) return;
    RECT rc{};
    GetClientRect(control, &rc);
    const int twips = typography::LineSpacingTwips(app.fontSize, app.lineHeight);
    const int linePixels = MulDiv(twips, editorDPI() * app.zoom, 1440 * 100);
    const auto bars = app::CertainScrollBars(units, rc.right, rc.bottom, linePixels, app.wrap);
    if (bars.vertical) ShowScrollBar(control, SB_VERT, TRUE);
    if (bars.horizontal) ShowScrollBar(control, SB_HORZ, TRUE);
}

void applyWrap(HWND control) {
    if (control) SendMessageW(control, EM_SETTARGETDEVICE, 0, typography::WrapLineWidth(app.wrap));
}

void setRichZoom(HWND control, int zoom) {
    if (!control) return;
    const auto r = typography::ReducedZoomRatio(zoom);
    SendMessageW(control, EM_SETZOOM, static_cast<WPARAM>(r.numerator), r.denominator);
}

void zoomBy(int step) {
    setZoom(typography::ClampZoom(app.zoom + step));
}

void setZoom(int zoom) {
    const auto target = typography::ZoomTarget(app.zoom, zoom);
    if (!target) return;
    const int old = app.zoom;
    app.zoom = *target;
    resizeTableFonts(old);
    for (auto& t : app.tabs) {
        setRichZoom(t->edit, app.zoom);
        setRichZoom(t->visual, app.zoom);
    }
    updateFooter();
    layout();
    saveSettings();
}

void setDarkCaption() {
    dwmSetAttribute(app.hwnd, kDwmDarkMode, app.dark ? 1 : 0);
}

}  // namespace tamsor::shell
