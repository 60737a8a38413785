// The find and replace bar above the view: its eight children, whether it is shown, and its
// commands. Stand-in: the children exist and are laid out, the commands do nothing yet.
#pragma once

#include <windows.h>

#include <string>

#include "commands/command_ids.h"

namespace tamsor::shell {

// Control ids; the buttons' ids are the commands they run.
inline constexpr int kIdFindEdit = 705;
inline constexpr int kIdReplaceEdit = 706;
inline constexpr int kIdFindNextButton = commands::kCmdFindNextButton;
inline constexpr int kIdReplaceButton = commands::kCmdReplaceOne;
inline constexpr int kIdReplaceAllButton = commands::kCmdReplaceAll;
inline constexpr int kIdFindCloseButton = commands::kCmdFindClose;

class FindBar {
public:
    /// Creates the hidden children of the main window.
    void create(HWND parent);
    /// Gives the children their font.
    void setFont(HFONT font);

    void show(bool replace);
    void hide();
    void findNext(bool backward);
    void replaceSelection();
    void replaceAll();
    /// EN_CHANGE of the find box: keeps `findText`.
    void onFindTextChanged();

    bool visible = false;
    bool replaceVisible = false;
    std::string findText;
    HWND findEdit = nullptr;
    HWND replaceEdit = nullptr;
    HWND findLabel = nullptr;
    HWND replaceLabel = nullptr;
    HWND findNextButton = nullptr;
    HWND replaceButton = nullptr;
    HWND replaceAllButton = nullptr;
    HWND closeButton = nullptr;
};

}  // namespace tamsor::shell
