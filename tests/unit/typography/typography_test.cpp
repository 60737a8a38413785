// Font heights, line spacing, zoom steps and ratios, DPI scaling and quality names.
#include "typography/typography.h"

#include <gtest/gtest.h>

namespace tamsor::typography {
namespace {

// Pixels come first, (points * dpi + 36) / 72 in whole numbers, and zoom then scales that rounded
// result, so 13 points at 150 % start from 17 and not 17.33. Points are held to 7 .. 40
// beforehand. Heights are negative, the Windows form for character height rather than cell height,
// and even zoom 0 must not yield 0.
TEST(EditorFontHeight, ConvertsPointsAtTheDpiAndScalesByZoom) {
    struct {
        int points, zoom, dpi, height;
    } cases[] = {
        {13, 100, 96, -17},                        // 1284 / 72
        {13, 100, 144, -26},                       // 1908 / 72
        {13, 150, 96, -26},                        // (150 * 17 + 50) / 100
        {32, 100, 96, -43},                        // the largest setting stays itself
        {40, 100, 96, -53},   {41, 100, 96, -53},  // capped at 40 points
        {500, 100, 96, -53},  {6, 100, 96, -9},    // raised to 7 points
        {13, 100, 0, -17},                         // no DPI: 96
        {13, 100, -120, -17}, {13, 10, 96, -2},    // (170 + 50) / 100 = 2 is still a height
        {13, 1, 96, -1},                           // below 2 pixels: -1
        {7, 0, 96, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorFontHeight(c.points, c.zoom, c.dpi), c.height)
            << c.points << " pt, " << c.zoom << "%, " << c.dpi;
}

TEST(DpiRule, ScalesLengthsAndUIFontHeights) {
    // 96 DPI is the base: lengths come back unchanged.
    EXPECT_EQ(ScaleForDpi(96, 36), 36);
    EXPECT_EQ(ScaleForDpi(144, 36), 54);   // (5184 + 48) / 96
    EXPECT_EQ(ScaleForDpi(120, 10), 13);   // 12.5 rounds up
    EXPECT_EQ(ScaleForDpi(120, 9), 11);    // 11.25 rounds down
    EXPECT_EQ(UIFontHeight(14, 96), -19);  // (1344 + 36) / 72
    // (2016 + 36) / 72 = 28.5, cut to 28; the added 36 rounds and must not push an exact 28 up.
    EXPECT_EQ(UIFontHeight(14, 144), -28);
    EXPECT_EQ(UIFontHeight(9, 96), -12);
}

// A value outside 72 .. 768 falls back to 96 and is not pulled to the nearer bound: 769 gives 96,
// not 768. Both bounds themselves are accepted.
TEST(EditorDpi, KeepsPlausibleValuesOnly) {
    struct {
        int reported, dpi;
    } cases[] = {{0, 96}, {-1, 96}, {71, 96}, {72, 72}, {144, 144}, {768, 768}, {769, 96}};
    for (const auto& c : cases) EXPECT_EQ(EditorDpi(c.reported), c.dpi) << c.reported;
}

// A point is 20 twips, so 13 points at 140 % give 260 * 140 / 100 = 364. The percentage is held to
// 100 .. 200 and the size raised to at least 7 points, which is why 6 points give 140.
TEST(LineSpacingTwips, FollowsSizeAndClampedLineHeight) {
    struct {
        int points, percent, twips;
    } cases[] = {
        {13, 140, 364}, {13, 100, 260}, {13, 99, 260}, {13, 0, 260},    {13, 200, 520},
        {13, 250, 520}, {11, 110, 242}, {6, 100, 140}, {32, 200, 1280}, {10, 115, 230},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineSpacingTwips(c.points, c.percent), c.twips) << c.points << " " << c.percent;
}

// The first argument is the current zoom; the second is a step for ZoomByTarget and the wanted
// value for ZoomTarget. The result is clamped to 50 .. 300 before it is compared with the current
// zoom.
TEST(Zoom, StepsAndAbsoluteChangesClampAndSkipTheCurrentValue) {
    EXPECT_EQ(ZoomByTarget(100, 10), 110);
    EXPECT_EQ(ZoomByTarget(100, -10), 90);
    // 305 is cut to 300, which still differs from 295, so a value comes back.
    EXPECT_EQ(ZoomByTarget(295, 10), 300);
    EXPECT_EQ(ZoomByTarget(55, -10), 50);
    EXPECT_EQ(ZoomByTarget(300, 10), std::nullopt);  // stays 300: nothing to do, nothing saved
    EXPECT_EQ(ZoomByTarget(50, -10), std::nullopt);
    EXPECT_EQ(ZoomTarget(100, 100), std::nullopt);
    EXPECT_EQ(ZoomTarget(150, 100), 100);
    EXPECT_EQ(ZoomTarget(100, 1000), 300);
    EXPECT_EQ(ZoomTarget(100, -20), 50);
    // 400 clamps to 300, the current zoom, so no change is reported.
    EXPECT_EQ(ZoomTarget(300, 400), std::nullopt);
    EXPECT_EQ(ClampZoom(49), 50);
    EXPECT_EQ(ClampZoom(301), 300);
    EXPECT_EQ(ClampZoom(175), 175);
}

// Both terms are divided by their greatest common divisor: 175 / 100 shares 25 and gives 7 / 4,
// while 133 shares nothing with 100 and stays as it is.
TEST(Zoom, RatiosAreReducedFractionsOfOneHundred) {
    struct {
        int zoom;
        ZoomRatio ratio;
    } cases[] = {
        {110, {11, 10}}, {125, {5, 4}}, {300, {3, 1}}, {100, {1, 1}}, {50, {1, 2}},
        {75, {3, 4}},    {90, {9, 10}}, {175, {7, 4}}, {250, {5, 2}}, {133, {133, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReducedZoomRatio(c.zoom), c.ratio) << c.zoom;
}

// Only the ends are trimmed, so an inner space makes the name unknown, as does a number. The
// ideographic space is three bytes in UTF-8, so trimming byte by byte for ASCII blanks would miss
// it.
TEST(Quality, ParsesTrimmedNamesInAnyCase) {
    struct {
        std::string text;
        std::optional<int> quality;
    } cases[] = {
        {"pixel", 3},      {"grayscale", 4}, {"cleartype", 5},         {"  ClearType  ", 5},
        {"GRAYSCALE", 4},  {"\tPixel\r", 3}, {"clear type", {}},       {"", {}},
        {"greyscale", {}}, {"5", {}},        {"\xE3\x80\x80pixel", 3},  // ideographic space
    };
    for (const auto& c : cases) EXPECT_EQ(ParseQuality(c.text), c.quality) << c.text;
}

// Writing falls back to a valid name where parsing returns no value, so a written name can be read
// back.
TEST(Quality, NamesRoundTripAndUnknownValuesWriteAsGrayscale) {
    for (int q : {3, 4, 5}) EXPECT_EQ(ParseQuality(QualityName(q)), q);
    EXPECT_EQ(QualityName(0), "grayscale");
    EXPECT_EQ(QualityName(6), "grayscale");
}

TEST(Theme, EditorColoursPerTheme) {
    // The parentheses around Rgb keep the macro from splitting its arguments at the commas inside
    // the braces.
    EXPECT_EQ(EditorTheme(true).text, (Rgb{218, 221, 224}));
    EXPECT_EQ(EditorTheme(true).background, (Rgb{24, 26, 29}));
    EXPECT_EQ(EditorTheme(false).text, (Rgb{42, 47, 50}));
    EXPECT_EQ(EditorTheme(false).background, (Rgb{248, 247, 243}));
    // 218, 221, 224 are 0xDA, 0xDD, 0xE0, with red in the lowest byte.
    EXPECT_EQ(EditorTheme(true).text.colorref(), 0xE0DDDAu);  // COLORREF is 0x00BBGGRR
}

}  // namespace
}  // namespace tamsor::typography
