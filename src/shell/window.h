// The main window ("TamsorEditorWindow"): its children, their layout and its window procedure,
// which finds the application object through GWLP_USERDATA and dispatches to the features.
#pragma once

#include <windows.h>

namespace tamsor::shell {

struct App;

/// Registers the main window class; false when that fails.
bool registerMainWindowClass();
/// Creates the main window of `editor` (visible, at its start-up place); none when that fails.
HWND createMainWindow(App& editor);
/// Creates the main window's own children (hidden until laid out).
void initUI();
/// Places the children for the current client size; keeps their places in a tiny window.
void layout();

}  // namespace tamsor::shell
