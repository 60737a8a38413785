// The main window: its children, their layout and its window procedure.
#pragma once

#include <windows.h>

namespace tamsor::shell {

/// Creates the main window's own children (hidden until laid out).
void initUI();
/// Places the children for the current client size; keeps their places in a tiny window.
void layout();
/// The main window procedure, run under the failure guard.
LRESULT CALLBACK wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace tamsor::shell
