// Appearance: editor font, theme colours, zoom, line height, wrap and the dark caption.
#include "shell/appearance.h"

#include <richedit.h>

#include <functional>
#include <utility>

#include "app/layout.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

// PARAFORMAT2::bLineSpacingRule: dyLineSpacing is the exact spacing in twips.
constexpr BYTE kExactSpacingInTwips = 4;
constexpr int kTwipsPerInch = 1440;
constexpr int kPercent = 100;

// A formatting pass outside the undo history when the control allows it; otherwise directly,
// with change handling suppressed and the modified flag kept, so that a change of look never
// marks a document as edited.
void formatPass(HWND control, const std::function<void()>& action) {
    // A true result ends the pass here, so the action has to have run by then; only on false does
    // the fallback below run it, which keeps it to one run per pass.
    if (withNonUndoFormatting(control, theApp.formatting, action)) return;
    // Read before the action and written back after it, because formatting messages can set the
    // control's modified flag: an unmodified document reads false and gets false back, while one
    // with unsaved edits keeps true. The suppression lasts to the end of the function and so
    // covers the write as well.
    const bool modified = getModify(control);
    const ScopedFlag suppress(theApp.suppressChange);
    action();
    setModify(control, modified);
}

// Looks a function up by name, taking the module already in the process before loading it. The
// module is not released here, so the pointer stays usable for callers that keep it in a static.
// Null means the library or the export is missing. The cast is unchecked: `Fn` must match the real
// signature and calling convention.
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
    // Looked up on the first call only; a failed lookup is kept too, so later calls return false
    // without trying again.
    static const Fn fn = bind<Fn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    return fn && w && SUCCEEDED(fn(w, attribute, &value, sizeof value));
}

void setWindowTheme(HWND w, const wchar_t* appName, const wchar_t* idList) {
    using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    static const Fn fn = bind<Fn>(L"uxtheme.dll", "SetWindowTheme");
    if (fn && w) fn(w, appName, idList);
}

UniqueFont makeFont(std::string_view face, int points, int zoom) {
    // The zoom goes into the height itself. A control that also scales its text needs a font made
    // at 100: one made at 150 and shown at 150 percent would come out at 225 percent.
    const int height = typography::EditorFontHeight(points, zoom, editorDPI(theApp.hwnd));
    HFONT font = CreateFontW(height, 0, 0, 0, typography::kEditorFontWeight, FALSE, FALSE, FALSE,
                             typography::kEditorFontCharset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, static_cast<DWORD>(theApp.settings.fontQuality),
                             typography::kEditorFontPitchAndFamily, wide(face).c_str());
    if (!font) logLastError("CreateFontW (editor)");
    return UniqueFont(font);
}

void fontApply() {
    // Always at zoom 100: the controls apply the zoom themselves.
    UniqueFont created =
        makeFont(theApp.settings.fontFace, theApp.settings.fontSize, typography::kDefaultZoom);
    // A failed creation leaves the old font in place and every view untouched.
    if (!created) return;
    // The old font is freed only once every control has the new one.
    UniqueFont old = std::exchange(theApp.editorFont, std::move(created));
    // A borrowed handle, valid as long as `theApp.editorFont` owns it. The exchange comes before
    // the announcement, so a listener that reads the editor font already gets the new one.
    HFONT font = theApp.editorFont.get();
    // First, since the tabs' grids take the table view's new font below.
    theApp.announceFontsChanged();
    for (auto& t : theApp.tabs) {
        setFont(t->edit, font);
        setFont(t->visual, font);
        applyTheme(*t);
    }
    HFONT barFont = theApp.chrome.menuFont();
    // With this fallback the find bar holds the editor font itself, so the old font may still be
    // in use there until the bar is given the new one.
    if (!barFont) barFont = font;
    theApp.findBar.setFont(barFont);
    old.reset();
}

void applyTheme(Tab& t) {
    if (HFONT font = theApp.editorFont.get()) {
        setFont(t.edit, font);
        setFont(t.visual, font);
    }
    if (HFONT font = theApp.tableView.font()) setFont(t.table, font);
    const auto colors = typography::EditorTheme(theApp.settings.dark);
    for (HWND w : {t.edit, t.visual})
        setColor(w, colors.text.colorref(), colors.background.colorref());
    // Every character of the source view now has the text colour: the tokens are painted again.
    t.colour.filled(colors.text.colorref());
    applyLineHeight(t.edit);
    setRichZoom(t.edit, theApp.settings.zoom);
    if (t.visual) {
        SendMessageW(t.visual, EM_SETZOOM, static_cast<WPARAM>(theApp.settings.zoom), kPercent);
        // The new font and colours replaced the headings' formats.
        theApp.visualView.restyle(t);
    }
    // Back to the default look in the light theme, so that a list view once made dark by the
    // theme toggle does not stay dark.
    if (theApp.settings.dark) {
        setWindowTheme(t.table, L"DarkMode_Explorer", nullptr);
    } else {
        setWindowTheme(t.table, nullptr, nullptr);
    }
    // When every tab is themed in a loop, as in `fontApply`, only the active one starts the
    // colouring timer.
    if (&t == theApp.activeTab()) startTimer(theApp.hwnd, kTimerColor, kColorAfterTheme);
}

void setColor(HWND control, COLORREF text, COLORREF background) {
    if (!control) return;
    formatPass(control, [&] {
        SendMessageW(control, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(background));
        // The mask limits the change to the colour, so font, size and weight stay. The zeroed
        // effects matter too: with the automatic colour effect set, `crTextColor` would be
        // ignored.
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = text;
        const auto lp = reinterpret_cast<LPARAM>(&cf);
        // The default format serves text that arrives later, even in an empty control; the next
        // message recolours the text already there.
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
    pf.bLineSpacingRule = kExactSpacingInTwips;
    pf.dyLineSpacing =
        typography::LineSpacingTwips(theApp.settings.fontSize, theApp.settings.lineHeight);
    formatPass(control, [&] {
        // Paragraph formatting acts on the selected paragraphs, so the whole text (0 to -1) is
        // selected for the message. The user's selection must be put back: otherwise the next key
        // typed would replace the document.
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
    const int twips =
        typography::LineSpacingTwips(theApp.settings.fontSize, theApp.settings.lineHeight);
    // Twips to pixels at the current zoom: 360 twips at 96 DPI and zoom 150 give 360 * 14400 /
    // 144000 = 36 pixels. `MulDiv` keeps the product in 64 bits and rounds the quotient.
    const int linePixels =
        MulDiv(twips, editorDPI(theApp.hwnd) * theApp.settings.zoom, kTwipsPerInch * kPercent);
    const auto bars =
        app::CertainScrollBars(units, rc.right, rc.bottom, linePixels, theApp.settings.wrap);
    // Bars are only ever shown here; a false answer leaves a bar as it is.
    if (bars.vertical) ShowScrollBar(control, SB_VERT, TRUE);
    if (bars.horizontal) ShowScrollBar(control, SB_HORZ, TRUE);
}

void applyWrap(HWND control) {
    // With no target device, the line width alone decides the wrapping.
    if (control)
        SendMessageW(control, EM_SETTARGETDEVICE, 0,
                     typography::WrapLineWidth(theApp.settings.wrap));
}

void setRichZoom(HWND control, int zoom) {
    if (!control) return;
    const auto r = typography::ReducedZoomRatio(zoom);
    SendMessageW(control, EM_SETZOOM, static_cast<WPARAM>(r.numerator), r.denominator);
}

void zoomBy(int step) {
    // Clamped before the comparison in `setZoom`: at 300 a step of 10 gives 300 again, which
    // counts as no change, so nothing is laid out or saved.
    setZoom(typography::ClampZoom(theApp.settings.zoom + step));
}

void setZoom(int zoom) {
    const auto target = typography::ZoomTarget(theApp.settings.zoom, zoom);
    if (!target) return;
    // Kept for the listeners, which are told the previous zoom once the settings hold the new one
    // and the views show it.
    const int old = theApp.settings.zoom;
    theApp.settings.zoom = *target;
    for (auto& t : theApp.tabs) {
        setRichZoom(t->edit, theApp.settings.zoom);
        setRichZoom(t->visual, theApp.settings.zoom);
    }
    theApp.announceZoomChanged(old);
    updateFooter();
    layout();
    saveSettings();
}

void setDarkCaption() {
    dwmSetAttribute(theApp.hwnd, kDwmDarkMode, theApp.settings.dark ? 1 : 0);
}

void drawThemedButton(const DRAWITEMSTRUCT& item, chrome::Role fill, HFONT font) {
    const auto colors = chrome::chromeColors(theApp.settings.dark);
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    UniqueBrush brush(CreateSolidBrush(chrome::roleColor(colors, fill).colorref()));
    if (brush) FillRect(dc, &r, brush.get());
    const std::wstring label = wide(getText(item.hwndItem));
    // Without a font the label is drawn in whatever font the device context already has.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const bool onAccent = fill == chrome::Role::Accent;
    chrome::Role text = onAccent ? chrome::Role::WindowBackground : chrome::Role::PrimaryText;
    // Tested last so that a disabled button gets the secondary colour even on an accent face.
    if (item.itemState & ODS_DISABLED) text = chrome::Role::SecondaryText;
    SetTextColor(dc, chrome::roleColor(colors, text).colorref());
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The device context is lent for this one drawing, so its own font goes back in.
    if (oldFont) SelectObject(dc, oldFont);
    // Windows sets the no-focus-rectangle state while keyboard cues are hidden, so a button
    // focused by mouse may show no frame.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT f = r;
        InflateRect(&f, -2, -2);
        // Drawn by XOR, so a second call on the same pixels would erase it; the face filled above
        // gives it a fresh ground each time.
        DrawFocusRect(dc, &f);
    }
}

}  // namespace tamsor::shell
