// Layout arithmetic of the main window.
#include "app/layout.h"

#include <algorithm>
#include <array>

namespace tamsor::app {

int GutterWidth(bool hasActiveTab, bool tableOrVisual, int fontSize, int zoomPercent,
                int numberWidth) {
    if (!hasActiveTab || tableOrVisual) return 0;
    // Integer division drops the fraction: size 13 at 150 percent gives 19 and a base of 57. The
    // cap of 124 takes hold from an effective size of 42.
    const int effective = fontSize * zoomPercent / 100;
    const int base = effective <= 18 ? 50 : std::min(3 * effective, 124);
    // The number's room is applied after the cap, so long line numbers can widen the gutter beyond
    // 124.
    return std::max(base, numberWidth + kGutterNumberRoom);
}

bool HasViewStrip(std::string_view language) {
    static constexpr std::array<std::string_view, 6> kStrip = {"CSV",  "TSV",   "XML",
                                                               "JSON", "JSONL", "Markdown"};
    return std::find(kStrip.begin(), kStrip.end(), language) != kStrip.end();
}

std::optional<LayoutPlan> ComputeLayout(const LayoutInput& in) {
    if (in.width < 230 || in.height < 120) return std::nullopt;
    const int w = in.width;
    LayoutPlan p;
    // `y` is the top of the next free row. Each visible strip moves it down, so the strips have to
    // be handled from top to bottom before the text area is placed.
    int y = in.chromeTop;
    if (in.findVisible) {
        p.showFind = true;
        p.findLabel = {10, y + 3, 34, 24};
        p.findEdit = {44, y, 220, 24};
        p.findNext = {272, y, 72, 24};
        p.findClose = {w - 39, y, 28, 24};
        if (in.replaceVisible) {
            p.showReplace = true;
            p.replaceLabel = {352, y + 3, 34, 24};
            p.replaceEdit = {386, y, 210, 24};
            p.replaceButton = {602, y, 65, 24};
            p.replaceAll = {674, y, 80, 24};
        }
        // Then the three option toggles, the count (or a pattern's error) and, while it is
        // open, the go-to-line field just before the close button.
        int x = in.replaceVisible ? 762 : 352;
        // The toggles start 8 pixels after the last button before them: the replace-all button
        // ends at 674 + 80 = 754, the find-next button at 272 + 72 = 344.
        p.optionCase = {x, y, 30, 24};
        p.optionWord = {x + 34, y, 42, 24};
        p.optionRegex = {x + 80, y, 30, 24};
        x += 118;
        // The right limit for the count lies 8 pixels before the close button at w - 39.
        int right = w - 47;
        if (in.gotoVisible) {
            p.showGoto = true;
            p.gotoEdit = {right - 80, y, 80, 24};
            p.gotoLabel = {right - 134, y + 3, 50, 24};
            // The label starts 134 pixels before the old limit; 8 more keep a gap between it and
            // the count.
            right -= 142;
        }
        // In a narrow window the toggles can pass the limit: at a width of 230 without replace, x
        // is 470 and right is 183, so the count gets width 0 instead of a negative one.
        p.findCount = {x, y + 3, std::max(right - x, 0), 24};
        y += 32;
    }
    if (in.hasActiveTab && HasViewStrip(in.language)) y += kViewStripHeight;
    // Tall strips can use up the whole height; the text area still keeps one pixel.
    const int h = std::max(in.height - in.footerHeight - y, 1);
    p.gutterWidth =
        GutterWidth(in.hasActiveTab, in.tableOrVisual, in.fontSize, in.zoom, in.gutterNumberWidth);
    p.gutter = {0, y, p.gutterWidth, h};
    p.edit = {p.gutterWidth, y, std::max(w - p.gutterWidth, 1), h};
    p.full = {0, y, w, h};
    return p;
}

ScrollBars CertainScrollBars(std::u16string_view text, int width, int height, int linePixels,
                             bool wrap) {
    long long lines = 1;
    std::size_t longest = 0, start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The end of the text acts as a last break, so the final line is measured too, but it adds
        // no line: an empty text counts as one.
        if (i == text.size() || text[i] == u'\r') {
            longest = std::max(longest, i - start);
            start = i + 1;
            if (i < text.size()) ++lines;
        }
    }
    ScrollBars bars;
    // At 20 pixels a line and a height of 400, 40 lines are not enough and 41 are. Wrapping can
    // only add rows, so the count also holds with wrap on. The product is taken in long long to
    // keep large texts from overflowing int.
    bars.vertical =
        height > 0 && linePixels > 0 && lines * static_cast<long long>(linePixels) > 2LL * height;
    bars.horizontal = !wrap && width > 0 && longest > static_cast<std::size_t>(width);
    return bars;
}

}  // namespace tamsor::app
