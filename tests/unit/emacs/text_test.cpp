// Tests of the Emacs text: UTF-16 positions, lines, columns, motions and search.
#include "emacs/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsor::emacs {
namespace {

// a 😀 b: the emoji is the pair D83D DE00 at units 1 and 2.
const std::u16string kPair = u"a\U0001F600b";

TEST(EmacsText, LinesAndColumns) {
    const Text t(u"ab\rcd");
    EXPECT_EQ(t.LineStart(4), 3);
    EXPECT_EQ(t.LineStart(3), 3);
    EXPECT_EQ(t.LineStart(2), 0);  // the CR itself belongs to the first line
    EXPECT_EQ(t.LineEnd(0), 2);
    EXPECT_EQ(t.LineEnd(2), 2);
    EXPECT_EQ(t.LineEnd(3), 5);
    EXPECT_EQ(t.LineEnd(-4), 2);
    EXPECT_EQ(t.LineStart(99), 3);
    EXPECT_EQ(t.Column(4), 1);

    struct Case {
        std::u16string text;
        Pos16 pos;
        std::int64_t column;
    } cases[] = {
        {u"\tx", 1, 8},     {u"a\tx", 2, 8},    {u"abcdefgh\tx", 9, 16},
        {u"abc\t", 4, 8},   {u"\u6F22x", 1, 1},  // a wide character counts 1 here
        {kPair, 3, 2},                           // a pair is one character
        {kPair, 2, 1},                           // inside the pair: its start
        {u"x\ry\tz", 4, 8}, {u"", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.text).Column(c.pos), c.column) << c.pos;
}

TEST(EmacsText, SurrogatePairsAreOneCharacter) {
    const Text t(kPair);
    struct Case {
        Pos16 pos;
        Pos16 next;
        Pos16 prev;
        Pos16 clamp;
    } cases[] = {
        {-3, 0, 0, 0}, {0, 1, 0, 0}, {1, 3, 0, 1}, {2, 3, 1, 1},
        {3, 4, 1, 3},  {4, 4, 3, 4}, {9, 4, 4, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.Next(c.pos), c.next) << c.pos;
        EXPECT_EQ(t.Prev(c.pos), c.prev) << c.pos;
        EXPECT_EQ(t.Clamp(c.pos), c.clamp) << c.pos;
    }
    EXPECT_EQ(t.CharAt(1), char32_t(0x1F600));
    EXPECT_EQ(t.CharAt(2), char32_t(0xFFFD));  // a low half followed by another unit
}

TEST(EmacsText, LoneSurrogatesStepOneUnit) {
    const Text t(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)});
    EXPECT_EQ(t.Next(1), 2);
    EXPECT_EQ(t.Prev(2), 1);
    EXPECT_EQ(t.Next(3), 4);
    EXPECT_EQ(t.Prev(4), 3);
    EXPECT_EQ(t.Clamp(2), 2);
    EXPECT_EQ(t.CharAt(1), char32_t(0xFFFD));
    EXPECT_EQ(t.CharAt(3), char32_t(0xDC00));  // nothing follows: the unit as it is
}

TEST(EmacsText, SliceDecodesPairsAndReplacesHalves) {
    const Text t(kPair);
    EXPECT_EQ(t.Slice(0, 4),
              "a\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(t.Slice(2, 4),
              "\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(t.Slice(0, 2), "a\xEF\xBF\xBD");
    EXPECT_EQ(t.Slice(3, 1), "");
    EXPECT_EQ(t.Slice(-5, 99),
              "a\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(Text(u"x\ry").Slice(0, 3), "x\ry");
}

TEST(EmacsText, VerticalMotion) {
    // lines: "abcdef" [0,6], "ab" [7,9], "" [10,10], "abcdef" [11,17]
    const std::u16string rows = u"abcdef\rab\r\rabcdef";
    struct Case {
        std::u16string text;
        Pos16 pos;
        std::int64_t lines;
        std::int64_t goal;
        Pos16 to;
    } cases[] = {
        {rows, 4, 1, 4, 9},   // to a shorter line: its end
        {rows, 4, 2, 4, 10},  // to an empty line
        {rows, 4, 3, 4, 15},
        {rows, 8, -1, 4, 4},
        {rows, 13, 1, 2, 17},  // down from the last line: the very end
        {rows, 13, 50, 2, 17},
        {rows, 3, -1, 2, 0},  // up from the first line: the very beginning
        {rows, 13, -50, 2, 0},
        {rows, 13, -3, 0, 0},
        {rows, 13, 0, 5, 16},                // no line moved: the goal in the same line
        {u"a\tb\rxxxxxxxxxx", 7, -1, 4, 2},  // the tab straddles column 4: after it
        {u"a\tb\rxxxxxxxxxx", 7, -1, 8, 2},
        {u"a\tb\rxxxxxxxxxx", 7, -1, 9, 3},
        {u"x\r\U0001F600yz", 0, 1, 2, 5},  // a pair counts one column
        {u"", 0, 1, 3, 0},
        {u"", 0, -1, 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.text).Vertical(c.pos, c.lines, c.goal), c.to)
            << c.pos << " by " << c.lines << " goal " << c.goal;
    }
}

TEST(EmacsText, WordMotion) {
    struct Case {
        std::u16string text;
        Pos16 pos;
        bool forward;
        Pos16 to;
    } cases[] = {
        {u"foo_bar baz", 1, true, 7},  // "_" joins the run
        {u"foo_bar baz", 0, true, 7},
        {u"foo_bar baz", 7, true, 11},
        {u"foo_bar baz", 11, false, 8},
        {u"foo_bar baz", 8, false, 0},
        {u"foo_bar baz", 5, false, 0},
        {u"x __ y", 0, true, 1},
        {u"x __ y", 1, true, 4},  // "_" alone is a word
        {u"ab cd", 5, false, 3},  // from the end of the line: the last word
        {u"ab cd  ", 7, false, 3},
        {u"x 123 y", 1, true, 5},           // digits
        {u"x \u00B2\u00BD y", 1, true, 4},  // other numbers (No) too
        {u"caf\u00E9 bar", 0, true, 4},     // accented letter
        {u"cafe\u0301 x", 0, true, 5},      // combining mark
        {u"cafe\u0301 x", 5, false, 0},
        {u"a.b", 0, true, 1},
        {u"a.b", 1, true, 3},
        {u"\u65E5\u672C\u3001\u8A9E", 0, true, 2},  // 日本、語: CJK punctuation separates
        {u"\u65E5\u672C\u3001\u8A9E", 2, true, 4},
        {u"\u65E5\u672C\u3001\u8A9E", 4, false, 3},
        {u"\u65E5\u672C\u3001\u8A9E", 3, false, 0},
        {u"\u300C\u30AB\u30CA\u300D", 0, true, 3},  // 「カナ」
        {u"ab\rcd", 2, true, 5},                    // CR separates words
        {u"ab\rcd", 3, false, 0},
        {u"\U00020000x y", 0, true, 3},  // a Han letter beyond the BMP
        {u"a \U00020000", 4, false, 2},
        {u"ab", 2, true, 2},
        {u"ab", 0, false, 0},
        {u"  ", 0, true, 2},
        {u"  ", 2, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.text).Word(c.pos, c.forward), c.to)
            << c.pos << (c.forward ? " forward" : " backward");
    }
}

TEST(EmacsText, WordCharacters) {
    for (const char32_t c :
         {U'a', U'Z', U'7', U'_', char32_t(0xE9), char32_t(0x301), char32_t(0x903), char32_t(0xB2),
          char32_t(0x2163), char32_t(0x6F22), char32_t(0x3042), char32_t(0x20000)}) {
        EXPECT_TRUE(wordChar(c)) << std::hex << unsigned(c);
    }
    for (const char32_t c : {U' ', U'\r', U'\t', U'.', U'-', char32_t(0x3000), char32_t(0x3001),
                             char32_t(0x300C), char32_t(0xFF01), char32_t(0x1F600)}) {
        EXPECT_FALSE(wordChar(c)) << std::hex << unsigned(c);
    }
}

TEST(EmacsSearch, CaseInsensitiveInBothDirections) {
    const std::u16string hay = u"xx abc ABC";  // matches at [3,6] and [7,10]
    struct Case {
        std::u16string text;
        std::u32string needle;
        Pos16 start;
        bool backward;
        Match match;
    } cases[] = {
        {hay, U"ABC", 0, false, {3, 6, true}},
        {hay, U"abc", 3, false, {3, 6, true}},
        {hay, U"abc", 4, false, {7, 10, true}},
        {hay, U"abc", 8, false, {0, 0, false}},
        {hay, U"abc", -9, false, {3, 6, true}},
        {hay, U"Abc", 10, true, {7, 10, true}},  // from the end: the last occurrence
        {hay, U"abc", 99, true, {7, 10, true}},
        {hay, U"abc", 9, true, {3, 6, true}},  // never the match that contains the start
        {hay, U"abc", 8, true, {3, 6, true}},
        {hay, U"abc", 6, true, {3, 6, true}},  // ending exactly at the start is fine
        {hay, U"abc", 5, true, {0, 0, false}},
        {hay, U"abc", 0, true, {0, 0, false}},
        {hay, U"abd", 0, false, {0, 0, false}},
        {hay, U"abd", 10, true, {0, 0, false}},
        {hay, U"", 4, false, {4, 4, false}},
        {hay, U"", 4, true, {4, 4, false}},
        {u"\u00C9COLE", U"\u00E9cole", 0, false, {0, 5, true}},  // beyond ASCII
        {u"\u03A3\u03C3", U"\u03C3\u03A3", 0, false, {0, 2, true}},
        {u"\uFF21\uFF22", U"\uFF41\uFF42", 2, true, {0, 2, true}},  // full-width
        {u"a\U00010400b", U"\U00010428B", 0, false, {1, 4, true}},  // a pair, folded
        {kPair, U"\U0001F600", 2, false, {1, 3, true}},  // start inside the pair: its start
        {kPair, U"\U0001F600b", 2, false, {1, 4, true}},
        {kPair, U"\U0001F600", 2, true, {0, 0, false}},  // would end past the start
        {kPair, U"\U0001F600", 3, true, {1, 3, true}},
        {u"a\rb", U"A\rB", 0, false, {0, 3, true}},
        // overlapping partial matches: the scan must not skip the real one
        {u"aaaaab", U"aaab", 0, false, {2, 6, true}},
        {u"abababac", U"ababac", 0, false, {2, 8, true}},
        {u"aaaa", U"aa", 4, true, {2, 4, true}},
        {u"aaaa", U"aa", 3, true, {1, 3, true}},
        {u"caabaab", U"aab", 7, true, {4, 7, true}},
        {u"caabaab", U"aab", 6, true, {1, 4, true}},
        // a match that starts at a character outside ASCII lowering into it (KELVIN SIGN),
        // and matches found past or before lone surrogates
        {u"x\u212Aey", U"key", 0, false, {1, 4, true}},
        {u"x\u212Aey", U"KEY", 4, true, {1, 4, true}},
        {std::u16string{0xDC00, u'a', 0xD800, u'a', u'b'}, U"ab", 0, false, {3, 5, true}},
        {std::u16string{u'a', u'b', 0xDC00, 0xD800, u'a'}, U"ab", 5, true, {0, 2, true}},
    };
    for (const auto& c : cases) {
        const Match m = Text(c.text).Search(c.needle, c.start, c.backward);
        EXPECT_EQ(m.found, c.match.found) << c.start << (c.backward ? " backward" : " forward");
        if (c.match.found) {
            EXPECT_EQ(m.start, c.match.start) << c.start;
            EXPECT_EQ(m.end, c.match.end) << c.start;
        } else if (c.needle.empty()) {
            EXPECT_EQ(m.start, c.start);
            EXPECT_EQ(m.end, c.start);
        } else {
            EXPECT_EQ(m.start, 0);
            EXPECT_EQ(m.end, 0);
        }
    }
}

TEST(EmacsSearch, FindsAMatchAfterLongRunsAtEveryOffset) {
    // Runs of units that cannot start a match are stepped over in blocks: a match must be
    // found wherever it falls in a block, from either side, whatever starts it.
    const struct {
        std::u16string match;
        std::u32string needle;
    } cases[] = {
        {u"Ab", U"ab"},
        {u"\u212Ae", U"KE"},                 // three units lower to k
        {u"\u65E5\u672C", U"\u65E5\u672C"},  // one unit outside ASCII
        {u"\U0001F600x", U"\U0001F600X"},    // a pair: no unit of the plane starts it
    };
    for (const auto& c : cases) {
        for (std::size_t before = 0; before < 20; ++before) {
            const std::u16string text =
                std::u16string(before, u'\u3042') + c.match + std::u16string(19 - before, u'z');
            const auto start = static_cast<Pos16>(before);
            const auto end = static_cast<Pos16>(before + c.match.size());
            const Match forward = Text(text).Search(c.needle, 0, false);
            EXPECT_TRUE(forward.found && forward.start == start && forward.end == end)
                << before << " forward " << forward.start;
            const Match backward = Text(text).Search(c.needle, Text(text).Length(), true);
            EXPECT_TRUE(backward.found && backward.start == start && backward.end == end)
                << before << " backward " << backward.start;
        }
    }
}

TEST(EmacsSearch, FindsAPairAfterLongRunsOfItsFirstCharacter) {
    // Where the first character abounds, places are passed over by the second one too: the
    // match must still be found at every offset, with any filler before it.
    const struct {
        std::u16string filler;
        std::u16string match;
        std::u32string needle;
    } cases[] = {
        {u"a", u"aB", U"ab"},
        {u"\u65E5", u"\u65E5\u672C", U"\u65E5\u672C"},
        {u"x", u"x\U0001F600", U"X\U0001F600"},  // the second character is a pair
        {u"k", u"\u212Ae", U"ke"},
        // Longer needles: a third character up to eight units on, a pair inside or beside.
        {u"a", u"aBc", U"abc"},
        {u"a", u"ab\u212A", U"abk"},
        {u"a", u"aBcdefghijk", U"abcdefghijk"},
        {u"x", u"xy\U0001F600zzzzzz", U"XY\U0001F600ZZZZZZ"},
        {u"\u65E5", u"\u65E5\u672C\u8A9E", U"\u65E5\u672C\u8A9E"},
        {u"\U0001F600", u"\U0001F600ab", U"\U0001F600AB"},
    };
    for (const auto& c : cases) {
        for (std::size_t before = 0; before < 40; ++before) {
            std::u16string text;
            for (std::size_t i = 0; i < before; ++i) text += c.filler;
            const auto start = static_cast<Pos16>(text.size());
            text += c.match;
            for (int i = 0; i < 12; ++i) text += c.filler;
            const Match forward = Text(text).Search(c.needle, 0, false);
            EXPECT_TRUE(forward.found && forward.start == start)
                << before << " found at " << forward.start;
        }
        std::u16string only;
        for (int i = 0; i < 50; ++i) only += c.filler;
        EXPECT_FALSE(Text(only).Search(c.needle, 0, false).found);
    }
}

TEST(EmacsSearch, AgreesWithTryingEveryPosition) {
    // A direct transcription of the matching rule, tried at every start, against the linear
    // scan, over texts made of a few letters (case mixed) so that partial matches abound.
    const std::u16string alphabet = u"aAb\U0001F600";
    std::u16string text;
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned k = (seed >> 16) % 4;
        text += k == 3 ? alphabet.substr(3, 2) : alphabet.substr(k, 1);
    }
    const Text t(text);
    for (const std::u32string needle : {U"ab", U"aab", U"aba", U"a\U0001F600a", U"bbb"}) {
        for (Pos16 start = 0; start <= t.Length(); start += 7) {
            for (const bool backward : {false, true}) {
                Match expected;
                auto tryAt = [&](Pos16 p) {
                    Pos16 q = p;
                    for (const char32_t c : needle) {
                        if (q >= t.Length()) return false;
                        const char32_t a = c == U'A' ? U'a' : c;
                        char32_t b = t.CharAt(q);
                        if (b == U'A') b = U'a';
                        if (a != b) return false;
                        q = t.Next(q);
                    }
                    expected = {p, q, true};
                    return true;
                };
                const Pos16 from = t.Clamp(start);
                if (!backward) {
                    for (Pos16 p = from; p < t.Length(); p = t.Next(p)) {
                        if (tryAt(p)) break;
                    }
                } else {
                    for (Pos16 p = from; p > 0;) {
                        p = t.Prev(p);
                        if (tryAt(p) && expected.end <= start) break;
                        expected = {};
                    }
                }
                const Match got = t.Search(needle, start, backward);
                EXPECT_EQ(got, expected) << start << (backward ? " backward" : " forward");
            }
        }
    }
}

}  // namespace
}  // namespace tamsor::emacs
