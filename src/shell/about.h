// The about box (dialog template 101) and the help tab.
#pragma once

#include <windows.h>

namespace tamsor::shell {

/// Shows the about box modally; returns when it is closed.
void showAbout();
INT_PTR CALLBACK aboutDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
/// Opens a new tab "HELP.md" with the help text, as Markdown.
void showHelp();

}  // namespace tamsor::shell
