// Gutter and wheel arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "view/gutter.h"
#include "view/lines.h"
#include "view/wheel.h"

namespace tamsor::view {
namespace {

TEST(GutterLineBox, LineSpacingAtDpiAndZoom) {
    const struct {
        int points, lineHeight, dpi, zoom, want;
    } cases[] = {
        {13, 100, 96, 100, 17},                         // 260 twips: 96 × 260 / 1440 = 17.3
        {13, 150, 96, 100, 26},                         // 390 twips
        {13, 100, 96, 200, 35},                         // zoom doubles the box
        {13, 100, 144, 100, 26},                        // 1.5 × the DPI
        {5, 100, 96, 100, 9},                           // below 7 points counts as 7 (140 twips)
        {13, 90, 96, 100, 17},                          // line height clamped to 100 .. 200
        {13, 300, 96, 100, 35},  {13, 100, 96, 0, 17},  // no zoom counts as 100
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GutterLineBox(c.points, c.lineHeight, c.dpi, c.zoom), c.want)
            << c.points << " pt, " << c.lineHeight << " %, " << c.dpi << " dpi, " << c.zoom << " %";
    }
}

// The widest number by digit count: the widest digit of the font times the digits of the
// line count, from one digit up to eight (a 32 MiB file of short lines).
TEST(GutterNumberWidth, DigitCountTimesWidestDigit) {
    const std::array<int, 10> digits = {8, 6, 8, 8, 8, 8, 8, 7, 8, 9};
    struct Case {
        int lines, want;
    } cases[] = {
        {1, 9},        {9, 9},         {10, 18},       {99, 18},    {5333, 36},
        {9999, 36},    {10000, 45},    {53330, 45},    {99999, 45}, {100000, 54},
        {1234567, 63}, {33554432, 72}, {99999999, 72}, {0, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(GutterNumberWidth(c.lines, digits), c.want) << c.lines;
    EXPECT_EQ(DecimalDigits(53330), 5);
    EXPECT_EQ(DecimalDigits(-3), 1);
}

// Logical lines of wrapped text: the first row of each line carries the line's number, the rows
// that continue it none. "one two three" wraps into three rows, the empty line keeps its own.
TEST(GutterRowNumbers, NumbersLogicalLinesOfWrappedRows) {
    const std::u16string text = u"one two three\rx\r\rlast line here";
    const LogicalLines lines(text);
    EXPECT_EQ(lines.count(), 4);
    // Rows as a wrapping control breaks them: "one ", "two ", "three", "x", "", "last ",
    // "line ", "here".
    const std::vector<long> rows = {0, 4, 8, 14, 16, 17, 22, 27};
    EXPECT_EQ(GutterRowNumbers(lines, rows), (std::vector<int>{1, 0, 0, 2, 3, 4, 0, 0}));
    // Scrolled down into a wrapped line: the first visible row continues line 1.
    const std::vector<long> scrolled = {8, 14, 16};
    EXPECT_EQ(GutterRowNumbers(lines, scrolled), (std::vector<int>{0, 2, 3}));
    // Without wrap every row starts a line.
    const std::vector<long> plain = {0, 14, 16, 17};
    EXPECT_EQ(GutterRowNumbers(lines, plain), (std::vector<int>{1, 2, 3, 4}));
}

// The footer's line is the logical line of the caret, wherever the wrap put it.
TEST(LogicalLines, LineOfPositionAndStarts) {
    const LogicalLines lines(u"ab\rcdefgh\r\r");
    EXPECT_EQ(lines.count(), 4);
    struct Case {
        long pos;
        int line;
    } cases[] = {{-1, 0}, {0, 0}, {2, 0}, {3, 1}, {6, 1}, {9, 1}, {10, 2}, {11, 3}, {99, 3}};
    for (const auto& c : cases) EXPECT_EQ(lines.lineOf(c.pos), c.line) << c.pos;
    EXPECT_EQ(lines.startOf(1), 3);
    EXPECT_EQ(lines.startOf(3), 11);
    EXPECT_EQ(lines.startOf(7), 11);
    EXPECT_TRUE(lines.startsLine(10));
    EXPECT_FALSE(lines.startsLine(5));
    EXPECT_EQ(LogicalLines(u"").count(), 1);
}

// The line starts the gutter and the footer use are patched with each edit: after any series of
// edits they equal the starts counted afresh from the edited text. A table of edits that meet
// breaks at the edges, then random edits on random texts of breaks and letters.
TEST(LogicalLines, PatchedEqualsFresh) {
    struct Case {
        const char16_t* text;
        long pos, removed;
        const char16_t* inserted;
    } cases[] = {
        {u"ab\rcd", 4, 0, u"x"},     // typed at the end of the last line
        {u"ab\rcd", 2, 1, u""},      // the break removed: two lines become one
        {u"ab\rcd", 3, 0, u"\r"},    // a break typed at a line's start
        {u"ab\rcd", 0, 5, u"\r\r"},  // everything replaced by two breaks
        {u"\r\r\r", 1, 1, u"x\ry"},  // a break replaced between breaks
        {u"abc", 3, 0, u"\r"},       // a break typed at the very end
        {u"", 0, 0, u"a\rb"},        // into an empty text
        {u"ab\r", 1, 99, u""},       // a removal past the end is clamped
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        LogicalLines lines(text);
        lines.replace(c.pos, c.removed, c.inserted);
        const auto pos = static_cast<std::size_t>(std::min<long>(c.pos, text.size()));
        text.replace(pos, std::min<std::size_t>(c.removed, text.size() - pos), c.inserted);
        EXPECT_EQ(lines, LogicalLines(text)) << static_cast<int>(&c - cases);
    }

    std::mt19937 random(33);
    const std::u16string alphabet = u"ab\r";
    const auto pick = [&](long n) { return static_cast<long>(random() % (n + 1)); };
    const auto word = [&](long n) {
        std::u16string w;
        for (long i = pick(n); i > 0; --i) w += alphabet[random() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 200; ++round) {
        std::u16string text = word(40);
        LogicalLines lines(text);
        for (int edit = 0; edit < 20; ++edit) {
            const long pos = pick(static_cast<long>(text.size()));
            const long removed = pick(static_cast<long>(text.size()) - pos);
            std::u16string inserted = word(6);
            // Inserted text without a break may be given by its length alone.
            const bool plain = inserted.find(u'\r') == std::u16string::npos && random() % 2;
            if (plain) {
                lines.replace(pos, removed, static_cast<long>(inserted.size()));
            } else {
                lines.replace(pos, removed, inserted);
            }
            text.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(removed),
                         inserted);
            ASSERT_EQ(lines, LogicalLines(text)) << "round " << round << ", edit " << edit;
            ASSERT_EQ(lines.length(), static_cast<long>(text.size()));
        }
        // Counted a piece at a time, CR LF pairs as one break even split between pieces.
        std::u16string streamed;
        for (const char16_t u : text)
            streamed += u == u'\r' ? std::u16string(u"\r\n") : std::u16string(1, u);
        LogicalLines pieces;
        for (std::size_t at = 0; at < streamed.size();) {
            const std::size_t n = std::min<std::size_t>(1 + random() % 5, streamed.size() - at);
            pieces.append(std::u16string_view(streamed).substr(at, n));
            at += n;
        }
        ASSERT_EQ(pieces, lines) << "round " << round;
    }
}

TEST(LogicalLines, BreaksInARange) {
    const LogicalLines lines(u"a\r\rbc\r");
    EXPECT_EQ(lines.breaksIn(0, 5), 2);
    EXPECT_EQ(lines.breaksIn(1, 2), 1);
    EXPECT_EQ(lines.breaksIn(2, 5), 1);
    EXPECT_EQ(lines.breaksIn(3, 5), 0);
    EXPECT_EQ(lines.breaksIn(0, 99), 3);
    EXPECT_EQ(lines.breaksIn(4, 2), 0);
}

TEST(GutterFontPoints, ScaledAndClamped) {
    EXPECT_EQ(GutterFontPoints(13, 100), 13);
    EXPECT_EQ(GutterFontPoints(11, 50), 9);
    EXPECT_EQ(GutterFontPoints(14, 300), 32);
    EXPECT_EQ(GutterFontPoints(13, 150), 19);
}

TEST(WheelCarry, PartialDeltasMakeWholeRows) {
    const struct {
        const char* name;
        std::vector<int> deltas;
        int rowsPerNotch;
        std::vector<int> rows;
        int carry;
    } cases[] = {
        {"one notch, three rows", {120}, 3, {3}, 0},
        {"four deltas of 30 make one notch", {30, 30, 30, 30}, 3, {0, 1, 1, 1}, 0},
        {"towards the user", {-120, -60}, 3, {-3, -1}, -60},
        {"reversing discards the carry", {30, 30, -30}, 1, {0, 0, 0}, -30},
        {"reversing after a part", {40, -120}, 3, {1, -3}, 0},
        {"no rows per notch clears", {30, 30}, 0, {0, 0}, 0},
        {"zero delta keeps the carry", {90, 0}, 1, {0, 0}, 90},
        {"a page of ten", {120, 12}, 10, {10, 1}, 0},
    };
    for (const auto& c : cases) {
        WheelCarry carry;
        std::vector<int> rows;
        for (const int d : c.deltas) rows.push_back(carry.Rows(d, c.rowsPerNotch));
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(carry.carry(), c.carry) << c.name;
    }
}

TEST(WheelCarry, ZoomSteps) {
    const struct {
        const char* name;
        std::vector<int> deltas;
        std::vector<int> steps;
    } cases[] = {
        {"one notch up", {120}, {1}},
        {"four parts of 30 zoom once", {30, 30, 30, 30}, {0, 0, 0, 1}},
        {"reversal discards", {60, 60 - 120, -60}, {0, 0, -1}},
        {"two notches at once", {-240}, {-2}},
        {"nothing", {0}, {0}},
    };
    for (const auto& c : cases) {
        WheelCarry carry;
        std::vector<int> steps;
        for (const int d : c.deltas) steps.push_back(carry.Steps(d));
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

TEST(TableRowsPerNotch, NeverMoreThanAPage) {
    EXPECT_EQ(TableRowsPerNotch(20, 10), 10);
    EXPECT_EQ(TableRowsPerNotch(3, 10), 3);
    EXPECT_EQ(TableRowsPerNotch(3, 0), 1);
    EXPECT_EQ(TableRowsPerNotch(1, 10), 1);
    EXPECT_EQ(TableRowsPerNotch(0, 10), 0);
}

// Lines of given pixel heights; distance(k) counts the calls so that the search is seen to be a
// search.
struct Lines {
    std::vector<int> heights;
    int first = 0;
    bool upward = false;
    int calls = 0;
    int Distance(int k) {
        ++calls;
        int d = 0;
        for (int i = 0; i < k; ++i)
            d += heights[static_cast<std::size_t>(upward ? first - 1 - i : first + i)];
        return d;
    }
};

TEST(RichWheelRows, BoundsOneNotchToAPage) {
    const struct {
        const char* name;
        std::vector<int> heights;
        int first, lines, visible;
        bool upward;
        int want;
    } cases[] = {
        {"short lines: three rows", std::vector<int>(50, 20), 10, 3, 400, false, 3},
        {"upward", std::vector<int>(50, 20), 10, 3, 400, true, 3},
        {"lines taller than the view: one row", std::vector<int>(50, 900), 10, 3, 400, false, 1},
        {"two fit of three", {20, 150, 150, 150, 150, 20, 20, 20}, 0, 3, 300, false, 2},
        {"many lines per notch, one page", std::vector<int>(200, 20), 0, 100, 200, false, 10},
        {"at the top going up", std::vector<int>(50, 20), 0, 3, 400, true, 3},
        {"at the end going down", std::vector<int>(50, 20), 49, 3, 400, false, 3},
        {"one row left", std::vector<int>(50, 20), 48, 3, 400, false, 3},
        {"fewer rows left than wanted", {20, 20, 20, 500}, 2, 3, 400, false, 3},
        {"one row left, taller than the view", {20, 20, 900, 20}, 2, 3, 400, false, 1},
    };
    for (const auto& c : cases) {
        Lines lines{c.heights, c.first, c.upward};
        const int rows =
            RichWheelRows(c.lines, c.visible, c.first, static_cast<int>(c.heights.size()), c.upward,
                          [&](int k) { return lines.Distance(k); });
        EXPECT_EQ(rows, c.want) << c.name;
    }
}

TEST(RichWheelRows, SearchesRatherThanSteps) {
    Lines lines{std::vector<int>(100000, 1000), 0, false};
    // A wheel set to a huge number of lines over tall lines: the answer is one row, found in a
    // few dozen looks.
    EXPECT_EQ(RichWheelRows(5000, 400, 0, 100000, false, [&](int k) { return lines.Distance(k); }),
              1);
    EXPECT_LT(lines.calls, 20);
}

TEST(RichScroll, TargetAndPosition) {
    EXPECT_EQ(RichScrollTarget(10, 100, 3), 13);
    EXPECT_EQ(RichScrollTarget(10, 100, -30), 0);
    EXPECT_EQ(RichScrollTarget(98, 100, 3), 100);
    EXPECT_EQ(RichScrollTarget(100, 100, 3), std::nullopt);
    EXPECT_EQ(RichScrollTarget(0, 100, -3), 0);  // aligns the first line exactly
    EXPECT_EQ(RichScrollTarget(0, -1, 3), std::nullopt);

    // target, last, yTarget, yFirst, yZero, top, targetHeight
    EXPECT_EQ(RichScrollY(0, 50, 5, 1, -300, 1, 20), 0);
    EXPECT_EQ(RichScrollY(13, 50, 61, 1, -199, 1, 20), 260);
    // The first visible line is 7 pixels hidden: those pixels are added, at most height − 1.
    EXPECT_EQ(RichScrollY(13, 50, 54, -6, -206, 1, 20), 267);
    EXPECT_EQ(RichScrollY(13, 50, 54, -96, -206, 1, 20), 279);
    EXPECT_EQ(RichScrollY(50, 50, 54, -96, -206, 1, 20), 357);
    EXPECT_EQ(RichScrollY(13, 50, -500, 1, 0, 1, 20), 0);
}

TEST(WheelInset, KeepsTheHorizontalPosition) {
    WheelInset inset;
    // Unscrolled: the inset (4) is learned and the view stays at 0.
    EXPECT_EQ(inset.X(0, 1, 5), 0);
    EXPECT_TRUE(inset.leftKnown);
    // Scrolled 120 pixels right: character 0 lies at -115; the position stays 120.
    EXPECT_EQ(inset.X(120, 1, -115), 120);
    WheelInset unknown;
    // Never seen unscrolled: a position within 2 pixels is left alone.
    EXPECT_EQ(unknown.X(40, 1, -38), std::nullopt);
    EXPECT_EQ(unknown.X(10, 1, -38), 39);
}

}  // namespace
}  // namespace tamsor::view
