// Where the main window's children go: the arithmetic of the layout, free of the window system.
#pragma once

#include <optional>
#include <string_view>

namespace tamsor::app {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

/// Width of the line-number gutter in pixels: 0 without an active tab or for a tab in table
/// or visual mode; else 50 up to an effective size of 18, then three pixels per point, at most 124;
/// and always wide enough for `numberWidth` (the widest number's pixels in the number font at
/// the current zoom) with the room either side of it (kGutterNumberRoom).
int GutterWidth(bool hasActiveTab, bool tableOrVisual, int fontSize, int zoomPercent,
                int numberWidth = 0);

/// Pixels beside the widest number: 6 left of it and 10 between it and the gutter's edge.
inline constexpr int kGutterNumberRoom = 16;

/// True for the languages whose tabs show the view strip above the text.
bool HasViewStrip(std::string_view language);

/// Height the chrome reserves for the view strip.
inline constexpr int kViewStripHeight = 36;

struct LayoutInput {
    int width = 0;         ///< client width
    int height = 0;        ///< client height
    int chromeTop = 0;     ///< bottom of the menu and tab strips
    int footerHeight = 0;  ///< height of the footer
    bool findVisible = false;
    bool replaceVisible = false;
    bool gotoVisible = false;  ///< the go-to-line field of the find bar is open
    bool hasActiveTab = false;
    bool tableOrVisual = false;  ///< the active tab shows its table or visual view
    std::string_view language;   ///< language of the active tab
    int fontSize = 13;
    int zoom = 100;
    int gutterNumberWidth = 0;  ///< pixels of the widest line number in the number font
};

struct LayoutPlan {
    bool showFind = false;
    bool showReplace = false;
    Rect findLabel, findEdit, findNext, findClose;
    Rect replaceLabel, replaceEdit, replaceButton, replaceAll;
    Rect optionCase, optionWord, optionRegex;  ///< the toggles "Aa", "単語", ".*"
    Rect findCount;                            ///< "3 / 17" or a pattern's error
    bool showGoto = false;
    Rect gotoLabel, gotoEdit;  ///< "行番号" and its field
    int gutterWidth = 0;
    Rect gutter;  ///< shown exactly when gutterWidth > 0
    Rect edit;    ///< the active tab's source view
    Rect full;    ///< the active tab's visual and table views
};

/// The placement of every child, or nothing when the client area is below 230 by 120 pixels
/// (the children then keep their previous places).
std::optional<LayoutPlan> ComputeLayout(const LayoutInput& in);

struct ScrollBars {
    bool vertical = false;
    bool horizontal = false;
    bool operator==(const ScrollBars&) const = default;
};

/// The scroll bars that a text view of width by height pixels, with lines linePixels high, is
/// sure to show for `text` (UTF-16 units with CR line breaks, as the control holds them). Judged
/// with room to spare, so that a bar is never wrongly claimed: vertical when the text's lines
/// would fill twice the height; horizontal, only without wrap, when one line has more units
/// than the view has pixels across.
ScrollBars CertainScrollBars(std::u16string_view text, int width, int height, int linePixels,
                             bool wrap);

}  // namespace tamsor::app
