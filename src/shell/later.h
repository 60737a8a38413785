// Entry points of features that later parts of the shell provide (menus, key routing, settings,
// appearance, colouring, gutter, table view, wheel, modal caret, chrome, key binding editor).
// Each does the least the tabs, files, recovery copies and error log need now; the feature's
// own file replaces it.
#pragma once

#include <windows.h>

namespace tamsor::shell {

struct Tab;

// Menus and command dispatch.
void setupMenu();
// Key routing: true when the key is consumed.
bool handleKey(HWND target, WPARAM vk);
void refreshModeLabel();
// Settings file and key bindings.
void loadSettings();
void saveSettings();
void loadKeyBindings();
// Key sequences and the Vim and Emacs states of a tab.
void resetPendingSequence();
void resetKeyboardStates(Tab& t);
// Appearance.
void applyDarkCaption();
void applyFonts();
void applyTheme(Tab& t);
// Syntax colouring and occurrence marks.
void colorActiveTab();
void markOccurrences();
// Line-number gutter.
bool registerGutterClass();
void gutterRepaint();
// Table view and cell editor.
void fillTable(Tab& t);
void openCellEditor(Tab& t, int item, int subItem);
void commitCell();
// Wheel handling.
void wheelInstall(HWND w, int kind, HWND parent);
void zoomWheel(const MSG& msg);
// Modal edit window (block caret and input method).
void modalInstall(HWND edit);
// Emacs incremental search.
void emacsSearchFindChanged();
// Chrome.
void initChrome();
void closeChrome();
void chromePaint(HDC dc);
int chromeTabBottom();
int chromeFooterHeight();
void chromeInvalidate();
void chromeEnsureActiveVisible();
void chromeHover(int x, int y);
bool chromeClick(int x, int y);
bool chromeDrawItem(LPARAM item);
HBRUSH chromeCtlColor(HWND child);
void chromeMenuIdle();
// Key binding editor's message filter: true when it consumed the message.
bool kbFilter(MSG& msg);

}  // namespace tamsor::shell
