// Gutter arithmetic.
#include "view/gutter.h"

#include <algorithm>

#include "typography/typography.h"

namespace tamsor::view {

int GutterLineBox(int fontPoints, int lineHeightPercent, int dpi, int zoom) {
    const long long twips = typography::LineSpacingTwips(fontPoints, lineHeightPercent);
    const long long z = zoom > 0 ? zoom : 100;
    return static_cast<int>((dpi * twips * z + 72000) / 144000);
}

int GutterFontPoints(int fontPoints, int zoom) {
    return std::clamp(fontPoints * zoom / 100, 9, 32);
}

}  // namespace tamsor::view
