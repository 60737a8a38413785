// Small window-system utilities every part of the shell uses, and UTF-8 <-> UTF-16 at the Win32
// edge.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamsor::shell {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view units);

/// MessageBoxW with UTF-8 texts; returns the button pressed.
int mbox(HWND owner, std::string_view text, std::string_view caption, UINT flags);
/// A failure message: caption "Tamsor Editor", MB_ICONERROR, owner the main window.
void showError(std::string_view text);

/// CreateWindowExW with the module instance; installs wheel handling on the new window.
HWND cw(const wchar_t* cls, std::string_view text, DWORD style, DWORD exStyle, int x, int y, int w,
        int h, HWND parent, int id);
void show(HWND w, bool visible);
void setText(HWND w, std::string_view text);
/// The whole window text; empty when it changed size while being read.
std::string getText(HWND w);
void move(HWND w, int x, int y, int width, int height);
void appendMenu(HMENU menu, UINT flags, UINT_PTR id, std::string_view text);
/// Shows a pop-up menu at the mouse; a chosen command is posted to the main window as
/// WM_APP + 9. The menu is destroyed in every case.
void popupAt(HMENU menu, HWND owner);
void setFont(HWND w, HFONT font);
/// The main window's DPI, 96 when unknown or outside 72..768.
int editorDPI();

}  // namespace tamsor::shell
