// Font-quality names and the arithmetic of fonts, line spacing, zoom and DPI scaling.
#pragma once

#include <optional>
#include <string_view>

namespace tamsor::typography {

/// Font-quality values handed to font creation (the GDI quality constants).
inline constexpr int kQualityNonAntialiased = 3;  ///< NONANTIALIASED_QUALITY, setting "pixel"
inline constexpr int kQualityAntialiased = 4;     ///< ANTIALIASED_QUALITY, setting "grayscale"
inline constexpr int kQualityClearType = 5;       ///< CLEARTYPE_QUALITY, setting "cleartype"

/// Trims and lower-cases the text; "pixel", "grayscale" and "cleartype" give 3, 4 and 5,
/// anything else nothing.
std::optional<int> ParseQuality(std::string_view text);

/// The settings-file name of a quality: "pixel" for 3, "cleartype" for 5, "grayscale" otherwise.
std::string_view QualityName(int quality);

/// The DPI assumed where none is known.
inline constexpr int kDefaultDpi = 96;

/// The DPI the editor works with from what the window reports: values outside 72 to 768
/// (including "none", passed as 0) give 96.
int EditorDpi(int reportedDpi);

/// A length given at 96 DPI scaled to `dpi`, rounded: (dpi * value + 48) / 96.
int ScaleForDpi(int dpi, int value);

/// The character height of a user-interface font: -((points * dpi + 36) / 72) pixels.
int UIFontHeight(int points, int dpi);

/// Editor font sizes accepted by font creation; larger or smaller sizes are clamped.
inline constexpr int kMinFontPoints = 7;
inline constexpr int kMaxFontPoints = 40;

/// The height passed to font creation for the editor font: the size clamped to 7..40 points,
/// converted at `dpi` (96 when not positive), scaled by `zoom` percent; negative (character
/// height), and -1 when the scaled height is below 2 pixels.
int EditorFontHeight(int points, int zoom, int dpi);

/// Fixed attributes of the editor font.
inline constexpr int kEditorFontWeight = 400;         ///< FW_NORMAL
inline constexpr int kEditorFontCharset = 1;          ///< DEFAULT_CHARSET
inline constexpr int kEditorFontPitchAndFamily = 49;  ///< FIXED_PITCH | FF_MODERN

/// Line height in percent.
inline constexpr int kMinLineHeight = 100;
inline constexpr int kMaxLineHeight = 200;

/// Exact line spacing of a source view in twips: (max(7, points) * L * 20 + 50) / 100 with
/// L = lineHeightPercent clamped to 100..200. Zoom is not part of it: the control scales the
/// spacing with its own zoom.
int LineSpacingTwips(int fontPoints, int lineHeightPercent);

/// Zoom in percent.
inline constexpr int kMinZoom = 50;
inline constexpr int kMaxZoom = 300;
inline constexpr int kDefaultZoom = 100;
/// One zoom step of the menu, the keys, the footer and one wheel notch.
inline constexpr int kZoomStep = 10;

int ClampZoom(int zoom);

/// The zoom `setZoom` moves to from `current` when asked for `requested`: the clamped value,
/// or nothing when that equals `current` (then nothing changes and nothing is saved).
std::optional<int> ZoomTarget(int current, int requested);

/// The zoom `zoomBy` moves to: ZoomTarget of current + step.
std::optional<int> ZoomByTarget(int current, int step);

/// A zoom as a reduced fraction, for EM_SETZOOM (110 gives 11/10, 125 gives 5/4, 300 gives 3/1).
struct ZoomRatio {
    int numerator;
    int denominator;
    friend bool operator==(const ZoomRatio&, const ZoomRatio&) = default;
};
ZoomRatio ReducedZoomRatio(int zoom);

/// The line width for EM_SETTARGETDEVICE: 0 wraps at the window edge, 1 never wraps.
inline constexpr int WrapLineWidth(bool wrap) {
    return wrap ? 0 : 1;
}

/// An RGB colour; colorref() gives the Win32 COLORREF value 0x00BBGGRR.
struct Rgb {
    unsigned char r, g, b;
    constexpr unsigned colorref() const {
        return unsigned(r) | unsigned(g) << 8 | unsigned(b) << 16;
    }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// Text and background colour of the source and visual views.
struct EditorColors {
    Rgb text;
    Rgb background;
};
EditorColors EditorTheme(bool dark);

}  // namespace tamsor::typography
