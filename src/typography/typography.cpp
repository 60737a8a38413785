// Font-quality names and the arithmetic of fonts, line spacing, zoom and DPI scaling.
#include "typography/typography.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "text/fold.h"

namespace tamsor::typography {

std::optional<int> ParseQuality(std::string_view text) {
    const std::string name = text::ToLowerUtf8(text::TrimSpace(text));
    if (name == "pixel") return kQualityNonAntialiased;
    if (name == "grayscale") return kQualityAntialiased;
    if (name == "cleartype") return kQualityClearType;
    return std::nullopt;
}

std::string_view QualityName(int quality) {
    if (quality == kQualityNonAntialiased) return "pixel";
    if (quality == kQualityClearType) return "cleartype";
    // Also the fallback for other values, so a quality of 0 written as a name and parsed again
    // comes back as 4.
    return "grayscale";
}

int EditorDpi(int reportedDpi) {
    return reportedDpi >= 72 && reportedDpi <= 768 ? reportedDpi : kDefaultDpi;
}

int ScaleForDpi(int dpi, int value) {
    // 48 is half the divisor, so a product of zero or more rounds to the nearest pixel: 10 at 120
    // DPI is 12.5 and gives 13.
    return (dpi * value + 48) / 96;
}

int UIFontHeight(int points, int dpi) {
    return -((points * dpi + 36) / 72);
}

int EditorFontHeight(int points, int zoom, int dpi) {
    const int s = std::clamp(points, kMinFontPoints, kMaxFontPoints);
    const int d = dpi > 0 ? dpi : kDefaultDpi;
    const int p = (s * d + 36) / 72;
    // Pixels are rounded before the zoom is applied and again after it, so the order shows in the
    // result: 11 points at 96 DPI give 15, and 110 percent of that gives 17, where one rounding at
    // the end would give 16.
    const int h = (zoom * p + 50) / 100;
    return h < 2 ? -1 : -h;
}

int LineSpacingTwips(int fontPoints, int lineHeightPercent) {
    const int l = std::clamp(lineHeightPercent, kMinLineHeight, kMaxLineHeight);
    return (std::max(kMinFontPoints, fontPoints) * l * 20 + 50) / 100;
}

int ClampZoom(int zoom) {
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

std::optional<int> ZoomTarget(int current, int requested) {
    const int z = ClampZoom(requested);
    // The comparison uses the clamped value: at 300, a request for 310 gives nothing.
    if (z == current) return std::nullopt;
    return z;
}

std::optional<int> ZoomByTarget(int current, int step) {
    return ZoomTarget(current, current + step);
}

ZoomRatio ReducedZoomRatio(int zoom) {
    const int g = std::gcd(zoom, 100);
    return {zoom / g, 100 / g};
}

EditorColors EditorTheme(bool dark) {
    if (dark) return {{218, 221, 224}, {24, 26, 29}};
    return {{42, 47, 50}, {248, 247, 243}};
}

}  // namespace tamsor::typography
