// The about box and the help tab.
#include "shell/about.h"

#include "about_dialog.h"
#include "app/titles.h"
#include "chrome/layout.h"
#include "commands/help.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/handles.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

// Primary text on the strip background, as the chrome paints its strips.
COLORREF dialogText() {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), chrome::Role::PrimaryText)
        .colorref();
}
COLORREF dialogBack() {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark),
                             chrome::Role::StripBackground)
        .colorref();
}

}  // namespace

void showAbout() {
    const std::wstring face = wide(commands::kAboutFontFace);
    // The font is owned here and only lent to the dialog. DialogBoxParamW returns after the dialog
    // has closed, so the font outlives the control that draws with it.
    UniqueFont font(
        CreateFontW(typography::UIFontHeight(commands::kAboutFontPoints, editorDPI(theApp.hwnd)), 0,
                    0, 0, commands::kAboutFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    static_cast<DWORD>(theApp.settings.fontQuality), DEFAULT_PITCH, face.c_str()));
    // Not fatal: a null font arrives in the dialog as an `lp` of 0, and the product name then
    // keeps the font of the template.
    if (!font) logLastError("CreateFontW (about box)");
    const INT_PTR r =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), theApp.hwnd,
                        aboutDialogProc, reinterpret_cast<LPARAM>(font.get()));
    // -1 means that the dialog could not be created; the button that closed it makes no
    // difference.
    if (r == -1) showError(theApp.hwnd, commands::kAboutFailed);
}

INT_PTR CALLBACK aboutDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            // Icons from LoadIconW are shared, so nothing here destroys them.
            HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ABOUT_APP_ICON));
            SendMessageW(dlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            SendMessageW(dlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
            if (lp) {
                SendDlgItemMessageW(dlg, IDC_ABOUT_PRODUCT, WM_SETFONT, static_cast<WPARAM>(lp),
                                    TRUE);
            }
            if (theApp.settings.dark) {
                dwmSetAttribute(dlg, kDwmDarkMode, 1);
                setWindowTheme(GetDlgItem(dlg, IDOK), L"DarkMode_Explorer", nullptr);
            }
            return TRUE;
        }
        case WM_COMMAND:
            // Enter arrives as IDOK and Escape as IDCANCEL, besides clicks. A modal dialog has to
            // be ended with EndDialog, not destroyed.
            if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
                EndDialog(dlg, LOWORD(wp));
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, dialogText());
            SetBkColor(dc, dialogBack());
            // The stock DC_BRUSH takes its colour from the device context, so there is no brush to
            // create or free. Text background and brush must agree, or the labels would stand out
            // as boxes.
            SetDCBrushColor(dc, dialogBack());
            // For the colour messages the dialog procedure returns the brush itself, not TRUE.
            return reinterpret_cast<INT_PTR>(GetStockObject(DC_BRUSH));
        }
        default:
            return FALSE;
    }
}

void showHelp() {
    newTab(commands::HelpText(), commands::kHelpTitle);
    // Looked up again after newTab, so that the language goes to the tab that is now active; the
    // footer and the layout are refreshed only once it is set.
    if (Tab* t = theApp.activeTab()) {
        t->d->Language = std::string(commands::kHelpLanguage);
        updateFooter();
        // The view strip of a Markdown tab takes room above the text.
        layout();
    }
}

}  // namespace tamsor::shell
