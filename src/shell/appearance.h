// The look of the tabs' views: editor font, light or dark colours, zoom, fixed line height,
// word wrap and the dark window caption.
#pragma once

#include <windows.h>

#include <string_view>

#include "chrome/layout.h"
#include "shell/handles.h"

namespace tamsor::shell {

struct Tab;

/// The editor font of `face` at `points` and `zoom` percent for the main window's DPI, with the
/// rendering quality of the settings; none when it cannot be created.
UniqueFont makeFont(std::string_view face, int points, int zoom);
/// Re-creates the editor font from the settings and gives it to every view and the find bar.
void fontApply();
/// Font, colours, line height and zoom of one tab's views.
void applyTheme(Tab& t);
/// Text and background colour of a whole rich edit control (COLORREF values).
void setColor(HWND control, COLORREF text, COLORREF background);
/// Fixed line spacing of a source view from the font size and the line height.
void applyLineHeight(HWND control);
/// Word wrap of a source view by the wrap setting.
void applyWrap(HWND control);
/// Shows the scroll bars the text `units` (as the control will hold it) is sure to need in the
/// control at its present size, before the text goes in: under Wine a bar that appears after
/// the text lays the whole text out again.
void showCertainScrollBars(HWND control, std::u16string_view units);
void setRichZoom(HWND control, int zoom);
/// Zoom by a step in percent, within 50..300.
void zoomBy(int step);
/// Zoom to a value (clamped to 50..300); nothing when it is the current zoom.
void setZoom(int zoom);
/// Dark or light caption of the main window by the theme.
void setDarkCaption();

/// Bound at run time from dwmapi.dll: DwmSetWindowAttribute with a 4-byte value; false when
/// the function is missing or fails.
bool dwmSetAttribute(HWND w, DWORD attribute, DWORD value);
/// Bound at run time from uxtheme.dll: SetWindowTheme (null texts revert to the default theme).
void setWindowTheme(HWND w, const wchar_t* app, const wchar_t* idList);
/// An owner-drawn button of our dialogs in the theme's colours: the face in `fill`, the text
/// centred in `font` (in the window's background colour on an unpressed accent face, else the
/// primary text colour), and the focus frame while the keyboard is on it.
void drawThemedButton(const DRAWITEMSTRUCT& item, chrome::Role fill, HFONT font);
/// DWMWA_USE_IMMERSIVE_DARK_MODE.
inline constexpr DWORD kDwmDarkMode = 20;

}  // namespace tamsor::shell
