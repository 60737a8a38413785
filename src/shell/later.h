// Entry points of features that later parts of the shell provide (key routing, colouring,
// gutter, find bar, table and visual views, format editor, wheel, modal caret, chrome, AI panel,
// key binding editor).
// Each does the least the tabs, files, recovery copies and error log need now; the feature's
// own file replaces it.
#pragma once

#include <windows.h>

namespace tamsor::shell {

struct Tab;

// Key routing: true when the key is consumed.
bool handleKey(HWND target, WPARAM vk);
void refreshModeLabel();
// Key bindings.
void loadKeyBindings();
// Key sequences and the Vim and Emacs states of a tab.
void resetPendingSequence();
void resetKeyboardStates(Tab& t);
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

// Commands of features still to come: each does nothing yet.
// Find bar.
void findBar(bool replace);
void findNext(bool backward);
void replaceSelection();
void replaceAll();
void findBarHide();
// Table view, Markdown visual view and format editor.
void toggleTable();
void toggleMarkdown();
void formatCurrent();
/// Rebuilds the table font and rescales the column widths from the zoom before the change.
void resizeTableFonts(int previousZoom);
// AI panel and key binding editor.
void showAI();
void aiSetEditorFont(HFONT font);
void aiRefreshTheme();
void showKeybindings();
void kbRefreshTheme();
// Chrome fonts and colours.
/// The chrome's menu font once the chrome is initialised, else none.
HFONT chromeMenuFont();
void rebuildChromeUIFont();
void rebuildChromeFonts();
void refreshChromeTheme();

}  // namespace tamsor::shell
