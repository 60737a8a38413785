// The one application record (`app`) and the per-tab record (`Tab`) of the editor shell.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"

namespace tamsor::shell {

/// One open document and its views. The Vim and Emacs states join this record with their
/// engines; until then `resetKeyboardStates` has nothing to reset.
struct Tab {
    std::unique_ptr<document::Document> d = std::make_unique<document::Document>();
    HWND edit = nullptr;    ///< source view (rich edit)
    HWND visual = nullptr;  ///< Markdown visual view (rich edit)
    HWND table = nullptr;   ///< table view (report list view)
    HWND cell = nullptr;    ///< cell editor while one is open
    int row = 0, col = 0;
    std::string visualText;
    bool visualDirty = false;
    bool activeVisual = false;
    std::string originalSig;
    int matchCount = 0;
};

struct App {
    HWND hwnd = nullptr;
    HWND tabCtl = nullptr;
    HWND gutter = nullptr;
    HWND findEdit = nullptr;
    HWND replaceEdit = nullptr;
    HWND findLabel = nullptr;
    HWND replaceLabel = nullptr;
    HWND findNextButton = nullptr;
    HWND replaceButton = nullptr;
    HWND replaceAllButton = nullptr;
    HWND findCloseButton = nullptr;
    std::vector<std::unique_ptr<Tab>> tabs;
    int active = -1;
    HFONT editorFont = nullptr;
    HFONT tableFont = nullptr;
    std::string fontFace = "Cascadia Code";
    int fontSize = 13;
    int zoom = 100;
    int tabFontSize = 11;
    int footerFontSize = 11;
    int lineHeight = 140;
    int fontQuality = 4;
    bool dark = true;
    bool wrap = false;
    std::string keyMode = "Emacs";
    bool findVisible = false;
    bool replaceVisible = false;
    bool suppressChange = false;
    bool formatting = false;
    bool saving = false;
    std::string settingsPath;
    Tab* editingTab = nullptr;
    std::string findText;
};

extern App app;

/// The active tab, or none when `active` lies outside `tabs`.
Tab* activeTab();

/// The view of a tab that is shown: table, else visual, else source.
HWND activeView(const Tab& t);

// Timers of the main window.
inline constexpr UINT_PTR kTimerColor = 1;
inline constexpr UINT_PTR kTimerRecovery = 2;
inline constexpr UINT_PTR kTimerOccurrences = 3;

/// Carries a command id from a pop-up menu (or another program part) to the main window.
inline constexpr UINT kMsgCommand = WM_APP + 9;

}  // namespace tamsor::shell
