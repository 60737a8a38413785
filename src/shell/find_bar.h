// The find and replace bar above the view: its eight children, whether it is shown, and its
// commands (findBar, findBarHide, findNext, replaceSelection, replaceAll).
#pragma once

#include <windows.h>

#include <string>

#include "commands/command_ids.h"
#include "find/find.h"
#include "find/matcher.h"

namespace tamsor::shell {

// Control ids; the buttons' ids are the commands they run.
inline constexpr int kIdFindEdit = 705;
inline constexpr int kIdReplaceEdit = 706;
inline constexpr int kIdFindNextButton = commands::kCmdFindNextButton;
inline constexpr int kIdReplaceButton = commands::kCmdReplaceOne;
inline constexpr int kIdReplaceAllButton = commands::kCmdReplaceAll;
inline constexpr int kIdFindCloseButton = commands::kCmdFindClose;
inline constexpr int kIdFindMatchCase = commands::kCmdFindMatchCase;
inline constexpr int kIdFindWholeWord = commands::kCmdFindWholeWord;
inline constexpr int kIdFindRegex = commands::kCmdFindRegex;
inline constexpr int kIdGotoEdit = 715;
inline constexpr int kIdFindCount = 716;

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

    // The options, the count and go to line (find_bar_options.cpp).

    /// The options as the settings keep them.
    find::Options options() const;
    /// Alt+C / Alt+W / Alt+R and the buttons: flips one option (0 match case, 1 whole word,
    /// 2 regular expression), saves the settings and counts again.
    void toggleOption(int which);
    /// The count label: "3 / 17" for the search field's text, or the pattern's error.
    void updateCount();
    /// Ctrl+G: shows the bar with its "行番号" field focused.
    void showGoto();
    /// Enter in that field: moves the caret to the line (and column), clamped.
    void goToLine();
    /// For the chrome's drawing: whether `button` is an option toggle that is on.
    bool toggleOn(HWND button) const;
    /// The new children, for layout, fonts and colours.
    bool gotoVisible = false;
    HWND caseButton = nullptr;
    HWND wordButton = nullptr;
    HWND regexButton = nullptr;
    HWND countLabel = nullptr;
    HWND gotoLabel = nullptr;
    HWND gotoEdit = nullptr;

private:
    /// The keyboard focus is in one of the shown bar's fields or buttons.
    bool holdsFocus() const;
    /// After a match was found and selected: where the keyboard focus goes.
    void focusAfterFound(HWND target);
    void createOptions(HWND parent);
    /// A child of the bar, one row high.
    static HWND barChild(HWND parent, const wchar_t* cls, std::string_view text, DWORD style,
                         int width, int id);
    void findNextWithOptions(bool backward);
    void replaceSelectionWithOptions();
    void replaceAllWithOptions();
    /// The outcome of a search with options: focus on a match, the not-found message, or the
    /// error in the count label.
    void finishedWithOptions(HWND target, find::Outcome outcome);

    /// Focus on a match, the message when there is none, the bar when nothing was searched.
    void finished(HWND target, std::u16string_view search, find::FindResult result);
};

}  // namespace tamsor::shell
