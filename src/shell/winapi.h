// Small window-system utilities every part of the shell uses, and UTF-8 <-> UTF-16 at the Win32
// edge. They read no program state: what they need is passed in.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamsor::shell {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view units);

/// Whether key `vk` is held down, as the message being handled saw the keyboard.
bool keyDown(int vk);

/// MessageBoxW with UTF-8 texts; returns the button pressed.
int mbox(HWND owner, std::string_view text, std::string_view caption, UINT flags);
/// A failure message: caption "Tamsor Editor", MB_ICONERROR.
void showError(HWND owner, std::string_view text);

/// A window to create with CreateWindowExW and the module instance.
struct ChildParams {
    const wchar_t* cls = nullptr;
    std::string_view text;  ///< none when empty
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    int id = 0;
    /// Handed to the window as its creation parameter (our own classes find their object so).
    void* object = nullptr;
};
/// Creates the window; none, with the failure logged, when that fails.
HWND createChild(const ChildParams& params);

void show(HWND w, bool visible);
void setText(HWND w, std::string_view text);
/// The whole window text; empty when it changed size while being read.
std::string getText(HWND w);
/// The text of a document view exactly as the control holds it, every line break an LF (as
/// documents hold text): a lone surrogate keeps its value (in the three-byte form documents
/// use) instead of becoming U+FFFD. One conversion of the control's units (app::DocumentText).
std::string getDocumentText(HWND w);
/// MoveWindow with repaint; nothing for no window.
void move(HWND w, int x, int y, int width, int height);
void appendMenu(HMENU menu, UINT flags, UINT_PTR id, std::string_view text);
/// Shows a pop-up menu at the mouse; a chosen command is posted to `owner` as
/// commands::kCommandMessage. The menu is destroyed in every case.
void popupAt(HMENU menu, HWND owner);
void setFont(HWND w, HFONT font);
/// The DPI of window `w`, 96 when unknown or outside 72..768.
int editorDPI(HWND w);

}  // namespace tamsor::shell
