// Gutter arithmetic.
#include "view/gutter.h"

#include <algorithm>

#include "typography/typography.h"
#include "view/lines.h"

namespace tamsor::view {

int GutterLineBox(int fontPoints, int lineHeightPercent, int dpi, int zoom) {
    const long long twips = typography::LineSpacingTwips(fontPoints, lineHeightPercent);
    const long long z = zoom > 0 ? zoom : 100;
    // 144000 is 1440 twips per inch times 100 percent, and 72000 is half of it, for rounding. 11
    // points at 150 percent line height are 330 twips, which at 96 DPI and zoom 100 give 22
    // pixels.
    return static_cast<int>((dpi * twips * z + 72000) / 144000);
}

int GutterFontPoints(int fontPoints, int zoom) {
    return std::clamp(fontPoints * zoom / 100, 9, 32);
}

int GutterNumberWidth(int lineCount, const std::array<int, 10>& digitWidths) {
    const int widest = *std::max_element(digitWidths.begin(), digitWidths.end());
    return DecimalDigits(lineCount) * std::max(widest, 0);
}

}  // namespace tamsor::view
