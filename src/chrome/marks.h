// Language marks: which languages carry a small icon, and the 18 x 18 pixel pictures themselves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "typography/typography.h"

namespace tamsor::chrome {

using typography::Rgb;

/// A language's mark: two characters (or a grid for the table languages) in `foreground` on a
/// rounded square of `background`.
struct LanguageMark {
    std::string text;  ///< empty for the grid
    Rgb background;
    Rgb foreground;
    bool table = false;  ///< draw the two-by-two grid instead of the text
    friend bool operator==(const LanguageMark&, const LanguageMark&) = default;
};

/// The mark of a language name, or nothing for languages without an icon.
std::optional<LanguageMark> languageMarkFor(std::string_view language);

/// Side of an icon in pixels.
inline constexpr int kIconSize = 18;
inline constexpr int kIconPixels = kIconSize * kIconSize;

/// A top-down icon, row by row; each pixel 0xAARRGGBB and either fully opaque or all zero, so
/// the words in memory (B, G, R, A) serve directly as a premultiplied 32-bit DIB.
using LanguageBitmap = std::array<std::uint32_t, kIconPixels>;

/// The opaque pixel value of a colour.
constexpr std::uint32_t opaquePixel(Rgb c) {
    return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b);
}

/// The pixel at row `row`, column `column` of an icon.
constexpr std::uint32_t pixelAt(const LanguageBitmap& b, int row, int column) {
    return b[static_cast<std::size_t>(row * kIconSize + column)];
}

/// The 3 x 5 glyph of a mark character: five rows top to bottom, bit 2 the left pixel of a row.
/// Nothing for characters the font lacks.
std::optional<std::array<std::uint8_t, 5>> markGlyph(char32_t c);

/// Index 0 to 7 of the languages whose icon is a prebuilt picture ("Markdown", "Python", "Go",
/// "JavaScript", "Rust", "HTML", "CSS", "Java"), or nothing.
std::optional<int> prebuiltPictureIndex(std::string_view language);

/// The prebuilt picture with index 0 to 7.
const LanguageBitmap& prebuiltPicture(int index);

/// The icon of a language with the given mark: its prebuilt picture when it has one, else the
/// rounded square with the grid or the mark text drawn in 2 x 2 pixel blocks.
LanguageBitmap newLanguageBitmap(std::string_view language, const LanguageMark& mark);

/// The icon of a language, or nothing for languages without a mark.
std::optional<LanguageBitmap> languageIcon(std::string_view language);

}  // namespace tamsor::chrome
