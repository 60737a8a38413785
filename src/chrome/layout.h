// The window chrome as data: colours, metrics, the mode label, and the whole painted layout of
// the menu strip, tab strip, view strip and footer with the hit map the mouse is tested against.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "typography/typography.h"

namespace tamsor::chrome {

using typography::Rgb;

/// A rectangle as Win32 keeps it: right and bottom are outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    /// left <= x < right and top <= y < bottom; an empty rectangle holds no point.
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// The eight colour roles of the chrome, in the order `chromeColors` returns them.
enum class Role {
    WindowBackground,
    StripBackground,
    ControlFill,
    PrimaryText,
    SecondaryText,
    Rule,
    Accent,
    Pressed,
};

using ChromeColors = std::array<Rgb, 8>;

/// The colours of the eight roles in the dark or the light theme.
ChromeColors chromeColors(bool dark);

inline Rgb roleColor(const ChromeColors& colors, Role role) {
    return colors[static_cast<std::size_t>(role)];
}

/// Pixel size of a user-interface font of `points` at `dpi`: (points * dpi + 36) / 72.
int fontPixels(int points, int dpi);

/// Heights of the strips, in pixels.
struct Metrics {
    int menuBottom = 0;    ///< menu strip height MB, scaled by the DPI
    int tabHeight = 0;     ///< tab strip height
    int tabBottom = 0;     ///< bottom of the tab strip TB
    int footerHeight = 0;  ///< footer height FH
    friend bool operator==(const Metrics&, const Metrics&) = default;
};

Metrics chromeMetrics(int dpi, int tabFontPoints, int footerFontPoints);
int chromeTabHeight(int dpi, int tabFontPoints);
int chromeTabBottom(int dpi, int tabFontPoints);
int chromeFooterHeight(int dpi, int footerFontPoints);

inline constexpr int kFindBarHeight = 32;

/// Character height of the menu font (13 pixels at 96 dpi), negative as font creation wants it.
int menuFontHeight(int dpi);
inline constexpr std::string_view kMenuFontFace = "Yu Gothic UI";
inline constexpr std::string_view kTabFontFace = "Segoe UI";
inline constexpr std::string_view kFooterFontFace = "Segoe UI";

/// The six menu labels of the strip, in order.
inline constexpr std::array<std::string_view, 6> kMenuLabels = {"ファイル", "編集", "表示",
                                                                "キー操作", "AI",   "ヘルプ"};

/// The menu labels' rectangles: from x = 4, 72 wide for "ファイル" and "キー操作" and 54 for
/// the others (all scaled by the DPI), the whole strip high.
std::array<Rect, 6> menuLabelRects(int dpi);

/// What the mode label needs to know.
struct ModeState {
    bool hasTab = false;
    bool table = false;            ///< the active tab is in table mode
    std::string_view keyMode;      ///< "Windows", "Vim" or "Emacs"
    std::string_view vimMode;      ///< the active tab's Vim mode ("" counts as "normal")
    std::optional<int> emacsArg;   ///< a pending Emacs prefix argument
    bool emacsMark = false;        ///< the Emacs mark is active
    std::string_view pendingKeys;  ///< the resolver's pending prefix, empty when none
};

/// The text of the footer's mode label.
std::string modeLabel(const ModeState& m);

/// Box and text roles of the mode label.
struct ModeColors {
    Role box;
    Role text;
    friend bool operator==(const ModeColors&, const ModeColors&) = default;
};
ModeColors modeLabelColors(const ModeState& m);

enum class Font { Menu, Tab, Footer };

/// Measures a UTF-8 text's width in pixels in one of the chrome fonts.
using TextMeasure = std::function<int(Font, std::string_view)>;

/// A tab's width before the strip limit cuts it: 138 + 6 per character of the title, at most 236.
int tabNaturalWidth(std::string_view title);

/// One tab as the strip shows it.
struct ChromeTab {
    std::string title;
    bool dirty = false;
};

/// The first visible tab after scrolling the strip of a `width` pixel window so that tab
/// `active` is shown (unchanged when `active` is not a tab).
int ensureActiveChromeTab(std::span<const ChromeTab> tabs, int active, int firstVisible, int width);

/// The caption and button text of the view strip, for the languages that have one.
struct ViewStripTexts {
    std::string caption;
    std::string button;
    friend bool operator==(const ViewStripTexts&, const ViewStripTexts&) = default;
};
std::optional<ViewStripTexts> viewStripTexts(std::string_view language, bool table, bool visual);

// ---- the footer ----

/// What the footer shows, as texts; an empty text is a field the footer does not have.
struct FooterTexts {
    std::string mode;           ///< the mode label
    std::string file;           ///< the file's base name or "未保存の文書"
    std::string position;       ///< "Ln %d, Col %d", empty in table mode
    std::string encoding;       ///< the encoding's name
    std::string newline;        ///< "CRLF ▾", "LF ▾" or "CR ▾"
    std::string language;       ///< the language's name followed by "  ▾"
    bool languageIcon = false;  ///< the language has an icon, drawn before its name
    std::string zoom;           ///< "100%  ▾"
};

/// The text beside the loading bar: "読み込み中 42%" (the percent clamped into 0 .. 100).
std::string loadingText(int percent);

/// Where the footer's fields go; an empty rectangle is a field not shown.
struct FooterRects {
    Rect modeLabel, file, position, encoding, newline, language, zoomOut, zoomLabel, zoomIn;
    friend bool operator==(const FooterRects&, const FooterRects&) = default;
};

/// Lays the footer of a window `width` wide (footer from `top` to `bottom`) out from the
/// measured widths of its texts in the footer font. The zoom label, the newline button and the
/// encoding always show, in full. The other fields give way when the width runs short, the
/// first in this list first: the file name (shortened with an ellipsis down to a few letters,
/// then dropped), the caret position, the language button, the zoom step buttons, and last the
/// mode label (shortened, then dropped). A field is shown only when every field that gives way
/// after it is shown too, and every field but the file name and the mode label shows its whole
/// text.
FooterRects layoutFooter(const FooterTexts& texts, int width, int top, int bottom, int dpi,
                         const TextMeasure& measure);

/// The footer's language text: the name, with "Markdown" told apart by its mode.
std::string footerLanguageName(std::string_view language, bool visual);

/// "CRLF", "CR" or, for anything else, "LF".
std::string_view newlineName(std::string_view newline);

// ---- the painted layout ----

/// How a text sits in its rectangle (all single line, vertically centred).
enum class Align { Centered, Right, LeftEllipsis, CenteredEllipsis, RightEllipsis };

/// Fill a rectangle with a role; rules are fills one pixel wide or high.
struct FillOp {
    Rect rect;
    Role role;
    friend bool operator==(const FillOp&, const FillOp&) = default;
};

/// Draw a UTF-8 text with a transparent background.
struct TextOp {
    Rect rect;
    std::string text;
    Role role;
    Font font;
    Align align;
    friend bool operator==(const TextOp&, const TextOp&) = default;
};

/// Draw a language's icon (18 x 18) with its top-left corner at (x, y).
struct IconOp {
    std::string language;
    int x = 0, y = 0;
    friend bool operator==(const IconOp&, const IconOp&) = default;
};

using DrawOp = std::variant<FillOp, TextOp, IconOp>;

/// One entry of the tab and close-box lists of the hit map.
struct ChromeHit {
    Rect rect;
    int index = 0;
    friend bool operator==(const ChromeHit&, const ChromeHit&) = default;
};

/// Everything clickable of the last paint. Empty rectangles are never hit.
struct HitMap {
    int menuBottom = 0;
    int tabBottom = 0;
    std::array<Rect, 6> menus{};
    std::vector<ChromeHit> tabs;
    std::vector<ChromeHit> closeBoxes;
    Rect newTab, overflow, viewButton, modeLabel, newline, language, zoomOut, zoomLabel, zoomIn;
    Rect encoding;  ///< the encoding's field of the footer: it opens the encoding menu
};

/// The active tab's document, as the footer and the view strip show it.
struct ActiveDocument {
    std::string path;  ///< empty for a document never saved
    std::string language;
    bool table = false;
    bool visual = false;
    std::string encodingName;  ///< "UTF-8", "Shift-JIS", ...
    std::string newline;       ///< "\r\n", "\n" or "\r"
    int caretLine = 0;         ///< line of the selection start, from 0
    int caretColumn = 0;       ///< its distance from the line start; negative shows as column 1
    /// While the text is still being read into the view: the percent read so far. The footer
    /// then shows a progress bar and "読み込み中 N%" in place of the file name and position.
    std::optional<int> loadPercent;
};

struct ChromeInput {
    int width = 0;  ///< client area
    int height = 0;
    int dpi = typography::kDefaultDpi;
    bool dark = true;
    int tabFontPoints = 11;
    int footerFontPoints = 11;
    std::vector<ChromeTab> tabs;
    int active = -1;
    int firstVisible = 0;
    int hotMenu = -1;
    bool findVisible = false;
    /// The active tab's document; nothing when there is no active tab.
    std::optional<ActiveDocument> document;
    /// Keyboard state for the mode label (its hasTab and table are taken from the above).
    ModeState mode;
    int zoom = 100;
    /// Widths of texts in the chrome fonts; without one, a width of 0.6 of the font's pixel
    /// size per character is assumed.
    TextMeasure measure;
};

struct ChromeLayout {
    Metrics metrics;
    ChromeColors colors{};
    /// Paint in order, back to front.
    std::vector<DrawOp> ops;
    HitMap hits;
    int firstVisible = 0;  ///< clamped into the tabs
    std::string modeText;
};

/// The whole chrome of a client area: every fill, text and icon to paint and the hit map.
/// An area below 1 x 1 gives no operations and an empty hit map.
ChromeLayout layoutChrome(const ChromeInput& in);

}  // namespace tamsor::chrome
