// Tests of the Vim text snapshot: building, positions, widths, motions and selections.
#include "vim/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsor::vim {
namespace {

std::vector<CpPos> Lines(const Text& t) {
    return {t.lines().begin(), t.lines().end()};
}
// The control position of every code-point position 0 … n.
std::vector<Pos16> Cp(const Text& t) {
    std::vector<Pos16> cp;
    for (CpPos i = 0; i <= t.Size(); ++i) cp.push_back(t.ToUtf16(i));
    return cp;
}
std::u32string Chars(const Text& t) {
    return t.Chars();
}

TEST(VimText, EmptyTextAnswersZeroEverywhere) {
    const Text t = NewText("");
    EXPECT_EQ(Chars(t), U"");
    EXPECT_EQ(Lines(t), std::vector<CpPos>{0});
    EXPECT_EQ(Cp(t), std::vector<Pos16>{0});
    EXPECT_EQ(t.LineCount(), 1);
    for (const CpPos p : {CpPos{-3}, CpPos{0}, CpPos{5}}) {
        EXPECT_EQ(t.Index(static_cast<Pos16>(p)), 0);
        EXPECT_EQ(t.Row(p), 0);
        EXPECT_EQ(t.Next(p), 0);
        EXPECT_EQ(t.Prev(p), 0);
        EXPECT_EQ(t.Normal(p), 0);
        EXPECT_EQ(t.Column(p), 0);
        EXPECT_EQ(t.At(p, p), 0);
        EXPECT_EQ(t.WordChangeEnd(p, 3), 0);
        EXPECT_EQ(t.ToUtf16(p), 0);
    }
    for (const char* name :
         {"left", "right", "up", "down", "half-up", "half-down", "word-next", "word-prev",
          "word-end", "line-start", "line-first", "line-end", "first-line", "last-line"}) {
        for (const bool counted : {false, true}) {
            const Landing l = t.Motion(0, name, 3, counted, 4);
            EXPECT_TRUE(l.known) << name;
            EXPECT_EQ(l.pos, 0) << name;
        }
    }
    for (const char* kind : {"visual", "visual-line", "visual-block"}) {
        EXPECT_EQ(t.Selection(kind, 0, 0), (std::vector<Span>{{0, 0}})) << kind;
    }
}

TEST(VimText, LineBreakStylesGiveTheSameModel) {
    struct Case {
        std::string text;
        std::u32string chars;
        std::vector<CpPos> lines;
    } cases[] = {
        {"a\r\nb", U"a\nb", {0, 2}},
        {"a\rb", U"a\nb", {0, 2}},
        {"a\nb", U"a\nb", {0, 2}},
        {"a\n", U"a\n", {0, 2}},  // a final LF gives an empty last row
        {"a\r", U"a\n", {0, 2}},
        {"a\r\n", U"a\n", {0, 2}},
        {"\r\r\n\n", U"\n\n\n", {0, 1, 2, 3}},  // CR, CR LF, LF: three breaks
        {"\n\r", U"\n\n", {0, 1, 2}},           // LF CR is two breaks, not one
    };
    for (const auto& c : cases) {
        const Text t = NewText(c.text);
        EXPECT_EQ(Chars(t), c.chars) << c.text;
        EXPECT_EQ(Lines(t), c.lines) << c.text;
        std::vector<Pos16> cp;
        for (std::size_t i = 0; i <= c.chars.size(); ++i) cp.push_back(static_cast<Pos16>(i));
        EXPECT_EQ(Cp(t), cp) << c.text;
    }
}

TEST(VimText, InvalidUtf8DecodesToOneReplacementPerBadByte) {
    EXPECT_EQ(Chars(NewText("a\xFF"
                            "b")),
              U"a\uFFFDb");
    EXPECT_EQ(Chars(NewText("\xE3\x81")), U"\uFFFD\uFFFD");            // truncated あ
    EXPECT_EQ(Chars(NewText("\xE3\x81\r\n")), U"\uFFFD\uFFFD\n");      // and the CR LF survives
    EXPECT_EQ(Chars(NewText("\xED\xA0\x80")), U"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

TEST(VimText, FinalLineBreakGivesAnEmptyLastRow) {
    const Text t = NewText("ab\n");
    EXPECT_EQ(t.LineCount(), 2);
    EXPECT_EQ(t.Row(3), 1);
    EXPECT_EQ(t.RowStart(1), 3);
    EXPECT_EQ(t.RowEnd(1), 3);
    EXPECT_EQ(t.Normal(3), 3);  // an empty row keeps its start
    EXPECT_EQ(t.Normal(2), 1);  // the line break is never a normal-mode caret
}

TEST(VimText, RowsAndRowEnds) {
    const Text t = NewText("ab\ncd\n\nef");  // rows [0,2] [3,5] [6,6] [7,9]
    struct Case {
        CpPos pos;
        std::int64_t row;
    } cases[] = {{-4, 0}, {0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 3}, {9, 3}, {40, 3}};
    for (const auto& c : cases) EXPECT_EQ(t.Row(c.pos), c.row) << c.pos;
    EXPECT_EQ(t.RowEnd(0), 2);
    EXPECT_EQ(t.RowEnd(2), 6);
    EXPECT_EQ(t.RowEnd(3), 9);
    EXPECT_EQ(t.RowEnd(99), 9);  // rows are clamped
    EXPECT_EQ(t.RowStart(-1), 0);
}

TEST(VimText, SupplementaryCodePointTakesTwoUnits) {
    const Text one = NewText("\xF0\x9D\x84\x9E");  // U+1D11E
    EXPECT_EQ(Cp(one), (std::vector<Pos16>{0, 2}));
    struct Case {
        Pos16 pos16;
        CpPos index;
    } single[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {7, 1}};
    for (const auto& c : single) EXPECT_EQ(one.Index(c.pos16), c.index) << c.pos16;

    const Text mixed = NewText(
        "a\xF0\x9F\x98\x80"
        "b\n\xE6\xBC\xA2");  // a 😀 b LF 漢
    EXPECT_EQ(Cp(mixed), (std::vector<Pos16>{0, 1, 3, 4, 5, 6}));
    Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {100, 5}};
    for (const auto& c : cases) EXPECT_EQ(mixed.Index(c.pos16), c.index) << c.pos16;
    EXPECT_EQ(mixed.ToUtf16(2), 3);
    EXPECT_EQ(mixed.ToUtf16(99), 6);
    EXPECT_EQ(mixed.Next(1), 2);  // a whole character, never half of a pair
    EXPECT_EQ(mixed.Prev(2), 1);
}

TEST(VimText, ControlPositionsAgreeWithCountingUnits) {
    // Pairs at the start, back to back, between BMP characters and at the end.
    const std::string pair = "\xF0\x9F\x98\x80";
    const Text t = NewText(pair + pair + "a\xE6\xBC\xA2" + pair + "\nb" + pair + pair + pair);
    std::vector<Pos16> expected{0};
    for (const char32_t c : t.Chars()) expected.push_back(expected.back() + (c > 0xFFFF ? 2 : 1));
    EXPECT_EQ(Cp(t), expected);
    for (Pos16 u = -2; u <= expected.back() + 2; ++u) {
        // the largest code point whose offset is at most u, clamped into 0 … n
        CpPos want = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] <= u) want = static_cast<CpPos>(i);
        }
        EXPECT_EQ(t.Index(u), want) << u;
    }
    EXPECT_EQ(t.ToUtf16(-1), 0);
    EXPECT_EQ(t.ToUtf16(t.Size() + 3), expected.back());
}

TEST(VimText, CombiningMarksAreSkippedAndHaveNoWidth) {
    const Text t = NewText("e\xCC\x81x");  // e, U+0301, x
    EXPECT_EQ(t.Next(0), 2);
    EXPECT_EQ(t.Prev(2), 0);
    EXPECT_EQ(t.Column(2), 1);
    EXPECT_EQ(t.Motion(0, "right", 1, false, 0).pos, 2);

    const Text several = NewText(
        "a\xCC\x81\xE2\x83\x9D"
        "b");  // a, U+0301, U+20DD (Me), b
    EXPECT_EQ(several.Next(0), 3);
    EXPECT_EQ(several.Prev(3), 0);
    EXPECT_EQ(several.Column(3), 1);

    const Text spacing = NewText(
        "a\xE0\xA4\x83"
        "b");  // U+0903 is Mc: a character of its own
    EXPECT_EQ(spacing.Next(0), 1);
    EXPECT_EQ(spacing.Prev(2), 1);
}

TEST(VimText, MarkAtRowStartDoesNotPullTheCaretOntoTheLineBreak) {
    const Text t = NewText("ab\n\xCC\x81x");  // rows "ab" and U+0301 x
    EXPECT_EQ(t.Prev(4), 3);
    EXPECT_EQ(t.Motion(4, "left", 5, true, 0).pos, 3);
    const Text only = NewText("ab\n\xCC\x81");
    EXPECT_EQ(only.Normal(4), 3);  // stays on its own row
    const Text first = NewText("\xCC\x81x");
    EXPECT_EQ(first.Prev(1), 0);
}

TEST(VimText, CharacterWidths) {
    struct Case {
        char32_t c;
        std::int64_t column;
        std::int64_t width;
    } cases[] = {
        {U'\t', 0, 8},
        {U'\t', 3, 5},
        {U'\t', 7, 1},
        {U'\t', 8, 8},
        {U'\t', 13, 3},
        {U'a', 0, 1},
        {0x00E9, 0, 1},
        {0x0301, 5, 0},
        {0x20DD, 0, 0},
        {0x6F22, 0, 2},   // 漢
        {0x3042, 0, 2},   // あ
        {0x30A2, 0, 2},   // ア
        {0xAC00, 0, 2},   // 가
        {0x20000, 0, 2},  // Han beyond the BMP
        {0xFF01, 0, 2},
        {0xFF21, 0, 2},
        {0xFF60, 0, 2},  // full-width forms
        {0x1F300, 0, 2},
        {0x1F600, 0, 2},
        {0x1FAFF, 0, 2},
        {0x1FB00, 0, 1},
        {0x3000, 0, 2},
        // half-width katakana and Hangul are in their scripts, so they count 2
        {0xFF66, 0, 2},
        {0xFF6F, 0, 2},
        {0xFF71, 0, 2},
        {0xFF9D, 0, 2},
        {0xFFA0, 0, 2},
        {0xFFDC, 0, 2},
        // the half-width punctuation and sound marks, U+30FB, U+30FC and U+3001–U+3003 do not
        {0xFF61, 0, 1},
        {0xFF65, 0, 1},
        {0xFF70, 0, 1},
        {0xFF9E, 0, 1},
        {0xFF9F, 0, 1},
        {0x30FB, 0, 1},
        {0x30FC, 0, 1},
        {0x3001, 0, 1},
        {0x3002, 0, 1},
        {0x3003, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charWidth(c.c, c.column), c.width)
            << std::hex << unsigned(c.c) << " at " << std::dec << c.column;
    }
}

TEST(VimText, ColumnsCountTabsAndWideCharacters) {
    const Text t = NewText("ab\xE6\xBC\xA2\tx\n\tz");  // a b 漢 TAB x LF TAB z
    struct Case {
        CpPos pos;
        std::int64_t column;
    } cases[] = {{0, 0}, {2, 2}, {3, 4}, {4, 8}, {5, 9}, {6, 0}, {7, 8}, {8, 9}, {99, 9}};
    for (const auto& c : cases) EXPECT_EQ(t.Column(c.pos), c.column) << c.pos;
}

TEST(VimText, AtFindsTheCharacterCoveringAColumn) {
    const Text t = NewText("a\xE6\xBC\xA2\tb\n\nxy");  // a 漢 TAB b | empty | x y
    struct Case {
        std::int64_t row;
        std::int64_t column;
        CpPos pos;
    } cases[] = {
        {0, 0, 0},  {0, 1, 1}, {0, 2, 1},   // both cells of 漢
        {0, 3, 2},  {0, 7, 2},              // the tab covers columns 3 to 7
        {0, 8, 3},  {0, 9, 4}, {0, 50, 4},  // past the row: its end
        {1, 0, 5},  {1, 4, 5},              // empty row
        {-3, 1, 1}, {9, 1, 7}, {9, -1, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(t.At(c.row, c.column), c.pos) << c.row << "," << c.column;
}

TEST(VimText, WordClasses) {
    struct Case {
        char32_t c;
        int cls;
    } cases[] =
        {
            {U' ', 0},   {U'\t', 0},  {U'\n', 0},  {0x0B, 0},   {0x0C, 0},
            {U'\r', 0},  {0x85, 0},   {0xA0, 0},   {0x3000, 0}, {U'a', 1},
            {U'Z', 1},   {U'7', 1},   {U'_', 1},   {0x00E9, 1}, {0x0663, 1},
            {0x0301, 1}, {0x3042, 1}, {0x30A2, 1}, {0x6F22, 1}, {0x30FC, 1},  // ー is a letter (Lm)
            {U'.', 2},   {U'+', 2},   {U'-', 2},   {0x01, 2},   {0x00B2, 2},
            {0x3001, 2}, {0x3002, 2}, {0x300C, 2}, {0xFF01, 2}, {0x1F600, 2},
        };
    for (const auto& c : cases) EXPECT_EQ(wordClass(c.c), c.cls) << std::hex << unsigned(c.c);
    EXPECT_TRUE(combining(0x0301));
    EXPECT_TRUE(combining(0x20DD));
    EXPECT_FALSE(combining(0x0903));
    EXPECT_FALSE(combining(U'a'));
}

struct MotionCase {
    const char* text;
    CpPos from;
    const char* name;
    std::int64_t count;
    bool counted;
    std::int64_t goal;
    CpPos to;
};

void CheckMotions(std::initializer_list<MotionCase> cases) {
    for (const auto& c : cases) {
        const Text t = NewText(c.text);
        const Landing l = t.Motion(c.from, c.name, c.count, c.counted, c.goal);
        EXPECT_TRUE(l.known);
        EXPECT_EQ(l.pos, c.to) << '"' << c.text << "\" " << c.name << " from " << c.from
                               << " count " << c.count << (c.counted ? " typed" : "");
    }
}

TEST(VimMotion, WordSteps) {
    // 漢字かな、カナ「x」: 漢0 字1 か2 な3 、4 カ5 ナ6 「7 x8 」9
    const char* jp =
        "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA\xE3\x80\x81"
        "\xE3\x82\xAB\xE3\x83\x8A\xE3\x80\x8Cx\xE3\x80\x8D";
    CheckMotions({
        {"abc def", 1, "word-next", 1, false, 0, 4},
        {"abc def", 1, "word-end", 1, false, 0, 2},
        {"abc def", 1, "word-prev", 1, false, 0, 0},
        {"abc def", 5, "word-prev", 1, false, 0, 4},
        {"abc def", 4, "word-prev", 1, false, 0, 0},
        {"abc def", 2, "word-end", 1, false, 0, 6},
        {"foo.bar", 0, "word-next", 1, false, 0, 3},
        {"foo.bar", 3, "word-next", 1, false, 0, 4},
        {"foo.bar", 4, "word-prev", 1, false, 0, 3},
        {"foo..bar", 0, "word-end", 1, false, 0, 2},
        {"foo..bar", 2, "word-end", 1, false, 0, 4},
        // line breaks are white space: an empty row is not a stop
        {"ab\n\ncd", 0, "word-next", 1, false, 0, 4},
        {"ab\n\ncd", 4, "word-prev", 1, false, 0, 0},
        {"ab\n\ncd", 1, "word-end", 1, false, 0, 5},
        {"ab  ", 0, "word-next", 1, false, 0, 4},  // trailing blanks: the end of the text
        {"ab", 1, "word-end", 1, false, 0, 2},
        {"ab", 2, "word-next", 1, false, 0, 2},
        {"  ab", 1, "word-prev", 1, false, 0, 0},
        // kana and kanji are one class, Japanese punctuation another
        {jp, 0, "word-next", 1, false, 0, 4},
        {jp, 4, "word-next", 1, false, 0, 5},
        {jp, 5, "word-next", 1, false, 0, 7},
        {jp, 7, "word-next", 1, false, 0, 8},
        {jp, 0, "word-end", 1, false, 0, 3},
        {jp, 5, "word-prev", 1, false, 0, 4},
        {jp, 4, "word-prev", 1, false, 0, 0},
        // counts, and stopping when a step no longer moves
        {"a b c d", 0, "word-next", 3, true, 0, 6},
        {"a b c d", 0, "word-next", 3, false, 0, 6},
        {"a b c d", 0, "word-next", 50, true, 0, 7},
        {"a b c d", 7, "word-prev", 2, true, 0, 4},
        {"a b c d", 7, "word-prev", 50, true, 0, 0},
        {"ab cd ef", 0, "word-end", 2, true, 0, 4},
        {"ab cd ef", 0, "word-end", 9, true, 0, 8},
    });
}

// hello LF "  world" LF (empty) LF abc: rows [0,5] [6,13] [14,14] [15,18]
const char* const kRows = "hello\n  world\n\nabc";

TEST(VimMotion, CharacterAndRowMotions) {
    CheckMotions({
        {kRows, 2, "left", 1, false, 0, 1},
        {kRows, 2, "left", 5, true, 0, 0},  // stops at the start of the row
        {kRows, 0, "left", 1, false, 0, 0},
        {kRows, 6, "left", 1, false, 0, 6},
        {kRows, 2, "right", 1, false, 0, 3},
        {kRows, 2, "right", 10, true, 0, 5},  // stops on the row's end
        {kRows, 5, "right", 1, false, 0, 5},
        {kRows, 17, "right", 4, true, 0, 18},
        {kRows, 14, "right", 1, false, 0, 14},
        {kRows, 10, "line-start", 1, false, 0, 6},
        {kRows, 10, "line-first", 1, false, 0, 8},
        {kRows, 14, "line-first", 1, false, 0, 14},
        {"   \nx", 1, "line-first", 1, false, 0, 0},  // blank row: its start
        {kRows, 1, "line-end", 1, false, 0, 4},
        {kRows, 1, "line-end", 2, true, 0, 12},
        {kRows, 14, "line-end", 1, false, 0, 14},  // empty row: its start
        {kRows, 1, "line-end", 3, true, 0, 14},    // two rows below, which is empty
        {kRows, 1, "line-end", 99, true, 0, 17},
        {kRows, 16, "line-end", 1, false, 0, 17},
        {"ab\n", 0, "line-end", 2, true, 0, 3},
    });
}

TEST(VimMotion, VerticalMotionsKeepTheGoalColumn) {
    CheckMotions({
        {kRows, 2, "down", 1, false, 2, 8},
        {kRows, 2, "half-down", 1, false, 2, 8},
        {kRows, 2, "down", 2, true, 2, 14},  // the empty row
        {kRows, 2, "down", 3, true, 2, 17},
        {kRows, 2, "down", 999999, true, 2, 17},  // past the last row: the last row
        {kRows, 17, "up", 1, false, 2, 14},
        {kRows, 17, "up", 2, true, 3, 9},
        {kRows, 17, "up", 2, true, 7, 13},  // the row is 7 cells wide: its end
        {kRows, 17, "half-up", 2, true, 3, 9},
        {kRows, 17, "up", 999999, true, 3, 3},  // past the first row: the first row
        {kRows, 0, "down", 1, false, 40, 13},   // goal past the row: its end
        {"a\xE6\xBC\xA2"
         "b\nxyzw",
         6, "up", 1, false, 2, 1},                  // column 2 is inside 漢
        {"\tb\nxyzwvut", 9, "up", 1, false, 5, 0},  // the tab covers column 5
    });
}

TEST(VimMotion, FirstAndLastLineUseTheCountOnlyWhenTyped) {
    CheckMotions({
        {kRows, 17, "first-line", 1, false, 0, 0},
        {kRows, 17, "first-line", 3, false, 0, 0},
        {kRows, 17, "first-line", 2, true, 0, 8},
        {kRows, 0, "first-line", 99, true, 0, 15},  // more than the rows: the last row
        {kRows, 0, "last-line", 1, false, 0, 15},
        {kRows, 0, "last-line", 4, false, 0, 15},
        {kRows, 17, "last-line", 1, true, 0, 0},
        {kRows, 17, "last-line", 2, true, 0, 8},
        {kRows, 0, "last-line", 3, true, 0, 14},
        {kRows, 0, "last-line", 0, true, 0, 0},  // a zero count counts as 1
    });
}

TEST(VimMotion, UnknownNameLeavesThePosition) {
    const Text t = NewText(kRows);
    const Landing l = t.Motion(9, "page-sideways", 2, true, 0);
    EXPECT_FALSE(l.known);
    EXPECT_EQ(l.pos, 9);
}

TEST(VimText, NormalAndFirst) {
    const Text t = NewText("ab\ncd\n");
    struct Case {
        CpPos pos;
        CpPos normal;
    } cases[] = {{-2, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 4}, {6, 6}, {99, 6}};
    for (const auto& c : cases) EXPECT_EQ(t.Normal(c.pos), c.normal) << c.pos;
    const Text s = NewText("  \t x y\n   ");
    EXPECT_EQ(s.First(0, 7), 4);
    EXPECT_EQ(s.First(8, 11), 8);  // all blank: the start
    EXPECT_EQ(s.First(3, 3), 3);
}

TEST(VimSelection, ThreeKinds) {
    const Text t = NewText("ab\ncd\nef");  // rows [0,2] [3,5] [6,8]
    struct Case {
        const char* kind;
        CpPos anchor;
        CpPos head;
        std::vector<Span> spans;
    } cases[] = {
        {"visual", 4, 1, {{1, 5}}},
        {"visual", 1, 4, {{1, 5}}},
        {"visual", 7, 7, {{7, 8}}},
        {"visual", 8, 8, {{8, 8}}},       // at the end of the text nothing more to include
        {"visual-line", 4, 1, {{0, 6}}},  // includes the line break after the last row
        {"visual-line", 1, 7, {{0, 8}}},  // the last row: up to the end of the text
        {"visual-line", 4, 4, {{3, 6}}},
        {"visual-block", 0, 7, {{0, 2}, {3, 5}, {6, 8}}},
        {"visual-block", 1, 6, {{0, 2}, {3, 5}, {6, 8}}},
        {"visual-block", 1, 4, {{1, 2}, {4, 5}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.Selection(c.kind, c.anchor, c.head), c.spans)
            << c.kind << " " << c.anchor << "-" << c.head;
    }
    // character-wise selection takes the combining marks of the later end with it
    const Text marks = NewText("xe\xCC\x81y");
    EXPECT_EQ(marks.Selection("visual", 0, 1), (std::vector<Span>{{0, 3}}));
}

TEST(VimSelection, BlockRectangles) {
    struct Case {
        const char* text;
        CpPos anchor;
        CpPos head;
        std::int64_t headColumn;
        std::vector<Span> spans;
    } cases[] = {
        // head kept at column 5 on a row only 3 wide: the short row gives column 2 to its end
        {"abcdef\nabc\nabcdef", 2, 10, 5, {{2, 6}, {9, 10}}},
        {"abcdef\nabc\nabcdef", 2, 16, 5, {{2, 6}, {9, 10}, {13, 17}}},
        // a row shorter than the left column gives an empty span at its end
        {"abcdef\na\nabcdef", 3, 13, 4, {{3, 5}, {8, 8}, {12, 14}}},
        // a wide character at the right edge widens the rectangle to its second cell
        {"ab\xE6\xBC\xA2"
         "c\nabcde",
         5,
         2,
         2,
         {{0, 3}, {5, 9}}},
        // a wide character straddling the left column is included whole
        {"abcd\nab\xE6\xBC\xA2"
         "d",
         3,
         8,
         4,
         {{3, 4}, {7, 9}}},
        // head before anchor on the same row
        {"abcdef", 4, 1, 1, {{1, 5}}},
    };
    for (const auto& c : cases) {
        const Text t = NewText(c.text);
        EXPECT_EQ(t.Block(c.anchor, c.head, c.headColumn), c.spans)
            << c.text << " " << c.anchor << "-" << c.head << "@" << c.headColumn;
    }
}

TEST(VimText, WordChangeEnd) {
    struct Case {
        const char* text;
        CpPos pos;
        std::int64_t count;
        CpPos end;
    } cases[] = {
        {"abc def", 0, 1, 2}, {"abc def", 1, 1, 2},
        {"abc def", 2, 1, 2},  // already on the last character of the word
        {"abc def", 0, 2, 6}, {"abc def ghi", 1, 3, 10},
        {"a   b", 1, 1, 3},  // a run of white space is a run too
        {"foo.bar", 0, 1, 2}, {"foo.bar", 3, 1, 3},
        {"abc", 3, 2, 3},  // at the end of the text
        {"abc", 9, 1, 3},     {"\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x81x", 0, 1, 1},  // 漢字、x
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NewText(c.text).WordChangeEnd(c.pos, c.count), c.end)
            << c.text << " from " << c.pos << " count " << c.count;
    }
}

}  // namespace
}  // namespace tamsor::vim
