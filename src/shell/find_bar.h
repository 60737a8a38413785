// The find and replace bar above the view: its eight children, whether it is shown, and its
// commands (findBar, findBarHide, findNext, replaceSelection, replaceAll).
#pragma once

#include <windows.h>

#include <string>

#include "commands/command_ids.h"
#include "find/find.h"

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

    /// findBar: shows the bar, in replace mode or not, with the focus in the search field.
    void show(bool replace);
    /// findBarHide: hides it and gives the focus back to the text.
    void hide();
    /// The next match (wrapping), from the field while the bar is shown, else from findText;
    /// an empty search text shows the bar. The match is selected; the focus stays in the bar
    /// when it was there, else it goes to the text.
    void findNext(bool backward);
    /// Replaces a selection that matches the search text, then finds the next match.
    void replaceSelection();
    /// Replaces every occurrence (letter case kept) as one undo step and says how many.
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

private:
    /// The keyboard focus is in one of the shown bar's fields or buttons.
    bool holdsFocus() const;
    /// Focus on a match, the message when there is none, the bar when nothing was searched.
    void finished(HWND target, std::u16string_view search, find::FindResult result);
};

}  // namespace tamsor::shell
