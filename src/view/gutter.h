// The arithmetic of the line-number gutter: the height of one line's box and the size of the
// number font. (Its width is part of the main window's layout, app::GutterWidth.)
#pragma once

#include <array>

namespace tamsor::view {

/// Height in pixels of the box one line number is centred in: the source view's line spacing
/// (typography::LineSpacingTwips) at `dpi`, scaled by `zoom` percent (100 when not positive):
/// (dpi × twips × zoom + 72000) / 144000.
int GutterLineBox(int fontPoints, int lineHeightPercent, int dpi, int zoom);

/// Points of the number font: the editor font size scaled by the zoom, within 9 .. 32.
int GutterFontPoints(int fontPoints, int zoom);

/// Pixel width of the widest number a gutter for `lineCount` lines can show: its digit count
/// times the widest digit of the number font (`digitWidths`: the widths of "0" to "9").
int GutterNumberWidth(int lineCount, const std::array<int, 10>& digitWidths);

/// At most this many numbers are drawn in one paint.
inline constexpr int kGutterMaxLines = 250;
/// A line whose top is at least this far above the gutter still shows its number, cut off.
inline constexpr int kGutterTopSlack = 50;
/// Room between the numbers and the gutter's right edge.
inline constexpr int kGutterRightPad = 10;

}  // namespace tamsor::view
