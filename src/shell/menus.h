// The menu tree of the menu strip, the pop-up menus of the footer and the font command, and the
// keyboard-mode, language and newline commands.
#pragma once

#include <windows.h>

#include <array>

#include "shell/handles.h"

namespace tamsor::shell {

struct Tab;

/// The menus `setupMenu` builds: the bar that owns them all, the six strip menus in order and
/// the four nested View submenus (indexed by commands::RadioMenu).
struct Menus {
    UniqueMenu bar;
    std::array<HMENU, 6> strip{};
    std::array<HMENU, 4> nested{};
};

/// Builds the menu tree once; the chrome opens its menus.
void setupMenu();
/// Destroys the bar and with it every menu it holds (called when the chrome is released).
void destroyMenus();
/// Sets the radio marks of the nested View submenus; the chrome calls it each time it opens
/// the View menu.
void markViewMenu();

void showFontMenu();
void showZoomMenu();
/// Nothing without an active tab.
void showNewlineMenu();
/// Nothing without an active tab.
void showLanguageMenu();
/// The encoding menu: reopen as, or save in, another encoding. Nothing without an active tab.
void showEncodingMenu();

/// Cycles the keyboard mode Windows, Emacs, Vim and saves it.
void toggleKeys();
/// The language with index `index` of document::kLanguageNames for the tab.
void languageCommand(Tab& t, int index);
/// The line-break style with index 0..2 ("\r\n", "\n", "\r") for the tab's document.
void newlineCommand(Tab& t, int index);
/// Reads the tab's file again as encoding `index` of document::kEncodings, asking first (No by
/// default) when the tab has unsaved edits.
void reopenAsCommand(Tab& t, int index);
/// The next save writes encoding `index` of document::kEncodings; the tab becomes unsaved.
void convertToCommand(Tab& t, int index);

}  // namespace tamsor::shell
