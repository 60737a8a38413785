// Language marks: the mark table, the glyph font and the pixels of the icons.
#include "chrome/marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "document/language.h"

namespace tamsor::chrome {
namespace {

// One row of an icon as text: ' ' transparent, '.' background, '#' foreground, '?' other.
std::string rowArt(const LanguageBitmap& b, int row, Rgb background, Rgb foreground) {
    // Builds the string left to right, so character j of the result is column j of the icon and
    // substr positions in the tests are pixel columns.
    std::string s;
    for (int j = 0; j < kIconSize; ++j) {
        const std::uint32_t v = pixelAt(b, row, j);
        // Zero is tested before the two colours, so a wholly transparent pixel shows as a blank.
        // If background and foreground were equal, '.' would win.
        s += v == 0                         ? ' '
             : v == opaquePixel(background) ? '.'
             : v == opaquePixel(foreground) ? '#'
                                            : '?';
    }
    return s;
}

TEST(LanguageMark, TableRowsAndLanguagesWithout) {
    struct Case {
        std::string_view language;
        // nullopt stands for a language that has no mark.
        std::optional<LanguageMark> want;
    } cases[] = {
        {"C#", LanguageMark{"C#", {104, 33, 122}, {255, 255, 255}, false}},
        {"Go", LanguageMark{"GO", {0, 173, 216}, {17, 44, 53}, false}},
        {"CSV", LanguageMark{"", {33, 115, 70}, {255, 255, 255}, true}},
        {"TSV", LanguageMark{"", {40, 122, 132}, {255, 255, 255}, true}},
        {"JSONL", LanguageMark{"{}", {212, 172, 69}, {38, 38, 38}, false}},
        {"C / C++", LanguageMark{"C+", {90, 107, 159}, {255, 255, 255}, false}},
        {"JavaScript", LanguageMark{"JS", {247, 223, 30}, {34, 34, 34}, false}},
        {"Plain Text", std::nullopt},
        {"YAML", std::nullopt},
        {"Diff", std::nullopt},
        {"json", std::nullopt},  // names compare exactly
    };
    for (const auto& c : cases) EXPECT_EQ(languageMarkFor(c.language), c.want) << c.language;
}

// Every marked language is one of the language list, and every character of its mark has a
// glyph, so no icon silently loses a letter.
TEST(LanguageMark, MarksCoverNineteenListedLanguagesWithKnownGlyphs) {
    int marked = 0;
    for (std::string_view name : document::kLanguageNames) {
        const auto mark = languageMarkFor(name);
        if (!mark) continue;
        ++marked;
        // A table mark has no letters to look up. It has already been counted, so CSV and TSV are
        // part of the total below.
        if (mark->table) continue;
        // The layout has places for two letters, so a letter mark holds exactly two characters.
        ASSERT_EQ(mark->text.size(), 2u) << name;
        for (char c : mark->text) EXPECT_TRUE(markGlyph(static_cast<char32_t>(c))) << name << c;
    }
    // The total is fixed here: giving another language a mark, or taking one away, means changing
    // this number too.
    EXPECT_EQ(marked, 19);
}

TEST(MarkGlyph, RowsTopToBottomLeftPixelHighest) {
    // A glyph is five rows of three bits, with 4 for the left pixel, 2 for the middle and 1 for
    // the right. J is three rows of 1 (right pixel), then 5 (left and right), then 2 (middle),
    // which draws the hook.
    EXPECT_EQ(markGlyph(U'J'), (std::array<std::uint8_t, 5>{1, 1, 1, 5, 2}));
    EXPECT_EQ(markGlyph(U'_'), (std::array<std::uint8_t, 5>{0, 0, 0, 0, 7}));
    // A character without a glyph gives an empty optional, and lower case is not folded to upper
    // case.
    EXPECT_FALSE(markGlyph(U'Q'));
    EXPECT_FALSE(markGlyph(U'm'));
}

TEST(NewLanguageBitmap, TypeScriptLettersInTwoPixelBlocksOnCutSquare) {
    const auto mark = *languageMarkFor("TypeScript");
    // Each glyph bit becomes a block of 2 by 2 pixels, so a letter takes 6 columns and 10 rows.
    // The letters fill columns 2-7 and 10-15 of rows 4-13. Row 6 belongs to glyph row (6 - 4) / 2
    // = 1, where T is 010 and lights columns 4 and 5.
    const auto b = newLanguageBitmap("TypeScript", mark);
    const Rgb bg = mark.background, fg = mark.foreground;
    struct Case {
        int row;
        std::string_view art;
    } rows[] = {
        {0, "                  "},   // transparent margin
        {1, "  ..............  "},   // cut corners (1,1) and (1,16)
        {3, " ................ "},   //
        {4, " .######....####. "},   // T 111, S 011
        {5, " .######....####. "},   // second row of the same blocks
        {6, " ...##....##..... "},   // T 010, S 100
        {13, " ...##....####... "},  // T 010, S 110
        {14, " ................ "},  // below the glyphs
        {16, "  ..............  "},  //
        {17, "                  "},
    };
    for (const auto& r : rows) EXPECT_EQ(rowArt(b, r.row, bg, fg), r.art) << "row " << r.row;
    EXPECT_EQ(pixelAt(b, 4, 2), 0xFFFFFFFFu);
    // White reads the same in any channel order, so this background pixel is the one that would
    // show swapped channels: red 0x31, green 0x78, blue 0xC6 under alpha 0xFF.
    EXPECT_EQ(pixelAt(b, 4, 1), 0xFF3178C6u);  // B, G, R, A in memory
}

TEST(NewLanguageBitmap, TableGridHasTwoByTwoCells) {
    const auto mark = *languageMarkFor("CSV");
    // The grid has full lines in rows 4, 8 and 13 and upright lines in columns 4, 9 and 13. The
    // cells are therefore uneven: 4 and 3 pixels wide, 3 and 4 pixels high.
    const auto b = newLanguageBitmap("CSV", mark);
    struct Case {
        int row;
        std::string_view art;
    } rows[] = {
        {3, " ................ "},  {4, " ...##########... "},  {5, " ...#....#...#... "},
        {8, " ...##########... "},  {12, " ...#....#...#... "}, {13, " ...##########... "},
        {14, " ................ "},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(rowArt(b, r.row, mark.background, mark.foreground), r.art) << "row " << r.row;
    }
}

TEST(NewLanguageBitmap, DarkBracesOnAmberAndMissingGlyphLeavesItsPlace) {
    const auto json = *languageMarkFor("JSON");
    const auto b = newLanguageBitmap("JSON", json);
    // The top rows of the braces are 011 and 110, so they light columns 4-7 and 10-13. In row 8
    // they are 100 and 001, the outer points at columns 2-3 and 14-15.
    EXPECT_EQ(rowArt(b, 4, json.background, json.foreground), " ...####..####... ");
    EXPECT_EQ(rowArt(b, 8, json.background, json.foreground), " .##..........##. ");
    EXPECT_EQ(pixelAt(b, 4, 4), 0xFF262626u);

    // The copy keeps the colours and the second brace, so a difference between the two icons can
    // come only from the unknown first letter.
    LanguageMark odd = json;
    odd.text = "Q}";
    const auto q = newLanguageBitmap("Odd", odd);
    for (int row = 4; row <= 13; ++row) {
        // The place of the missing letter stays plain background, and the brace after it keeps
        // columns 10-15 instead of moving left.
        EXPECT_EQ(rowArt(q, row, odd.background, odd.foreground).substr(2, 6), "......");
        EXPECT_EQ(rowArt(q, row, odd.background, odd.foreground).substr(10, 6),
                  rowArt(b, row, json.background, json.foreground).substr(10, 6));
    }
}

TEST(PrebuiltPictures, OpaqueExceptThreeCornerPixelsOnTheMarkBackground) {
    const std::string_view names[] = {"Markdown", "Python", "Go",  "JavaScript",
                                      "Rust",     "HTML",   "CSS", "Java"};
    std::vector<LanguageBitmap> seen;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        // The order of the names is the order of the picture numbers, so the loop counter doubles
        // as the expected index.
        ASSERT_EQ(prebuiltPictureIndex(names[i]), i);
        const auto mark = *languageMarkFor(names[i]);
        const auto b = *languageIcon(names[i]);
        EXPECT_EQ(b, prebuiltPicture(i));
        std::map<std::uint32_t, int> counts;
        for (int r = 0; r < kIconSize; ++r) {
            for (int c = 0; c < kIconSize; ++c) {
                // Distance to the nearest edge, with 17 as the last row and column: r = 16 gives
                // 1. A sum of at most 1 picks (0,0), (0,1) and (1,0) and their mirror images at
                // the other corners.
                const int er = std::min(r, 17 - r), ec = std::min(c, 17 - c);
                const bool corner = er + ec <= 1;
                const std::uint32_t v = pixelAt(b, r, c);
                if (corner) {
                    EXPECT_EQ(v, 0u) << r << "," << c;
                } else {
                    EXPECT_EQ(v >> 24, 0xFFu) << r << "," << c;
                    ++counts[v];
                }
            }
        }
        // The background is taken to be the most frequent opaque colour, so an emblem must cover
        // less area than what surrounds it.
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](auto a, auto b) { return a.second < b.second; });
        EXPECT_EQ(most->first, opaquePixel(mark.background));
        EXPECT_GE(counts.size(), 2u) << "an emblem is drawn";
        // Compares with the pictures of the earlier rounds, so no two languages may share one.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), b), 0);
        seen.push_back(b);
    }
    EXPECT_FALSE(prebuiltPictureIndex("TypeScript"));
}

TEST(LanguageIcon, NoneWithoutMark) {
    EXPECT_FALSE(languageIcon("Plain Text"));
    EXPECT_FALSE(languageIcon("TOML"));
    // Shell is not among the eight picture names above, yet it still gets an icon.
    EXPECT_TRUE(languageIcon("Shell"));
}

}  // namespace
}  // namespace tamsor::chrome
