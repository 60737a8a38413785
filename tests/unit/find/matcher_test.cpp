// Finding with the options (match case, whole word, regular expressions), the count, replacement
// templates, replace all and go to line, on strings and the in-memory port.
#include "find/matcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "port/memory_port.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::find {
namespace {

using port::MemoryPort;

std::string u8(std::u16string_view s) {
    return text::Utf16ToUtf8(s);
}

// Every match left to right as "start-end".
std::string allMatches(const Matcher& m, std::u16string_view text) {
    std::string out;
    Groups g;
    for (Pos16 p = 0; p <= static_cast<Pos16>(text.size());) {
        if (m.First(text, p, g) != Outcome::Found) break;
        if (!out.empty()) out += ' ';
        out += std::to_string(g.group[0].start) + "-" + std::to_string(g.group[0].end);
        p = g.group[0].end > g.group[0].start ? g.group[0].end : g.group[0].start + 1;
    }
    return out;
}

constexpr Options kNone{};
constexpr Options kCase{.matchCase = true};
constexpr Options kWord{.wholeWord = true};
constexpr Options kRe{.regex = true};
constexpr Options kReCase{.matchCase = true, .regex = true};
constexpr Options kReWord{.wholeWord = true, .regex = true};
constexpr Options kAll{.matchCase = true, .wholeWord = true, .regex = true};

TEST(FindMatcher, OptionsOverATableOfTexts) {
    struct Case {
        std::u16string text, search;
        Options options;
        std::string want;
    };
    const std::u16string en = u"Cat cat concat CAT_x cat.";
    // U+1F600 is two units; the regex sees it as one character.
    const std::u16string astral = u"a\U0001F600b a\U0001F600\U0001F600b";
    const std::u16string lines = u"one\rtwo\r\rthree";
    const std::u16string ja = u"東京都と東京、京都。トウキョウ";
    const std::vector<Case> cases = {
        {en, u"cat", kNone, "0-3 4-7 11-14 15-18 21-24"},
        {en, u"cat", kCase, "4-7 11-14 21-24"},
        {en, u"cat", kWord, "0-3 4-7 21-24"},  // "_" is part of a word
        {en, u"Cat", Options{.matchCase = true, .wholeWord = true}, "0-3"},
        {en, u"c.t", kRe, "0-3 4-7 11-14 15-18 21-24"},
        {en, u"c.t", kReCase, "4-7 11-14 21-24"},
        {en, u"c[a-z]t", kReWord, "0-3 4-7 21-24"},
        {en, u"\\bcat\\b", kAll, "4-7 21-24"},
        {en, u"cat\\.", kRe, "21-25"},
        {en, u"cat.", kNone, "21-25"},  // without the option a dot is a dot
        {astral, u"a.b", kRe, "0-4"},
        {astral, u"a.{2}b", kRe, "5-11"},
        {astral, u"[\U0001F600]+", kRe, "1-3 6-10"},
        {astral, u"\U0001F600", kWord, ""},  // a symbol between letters: not a word of its own
        {astral, u"\U0001F600b", kNone, "1-4 8-11"},
        {lines, u"^t", kRe, "4-5 9-10"},
        {lines, u"o$", kRe, "6-7"},
        {lines, u"^$", kRe, "8-8"},
        {lines, u"e.t", kRe, ""},         // a dot does not cross a line break
        {lines, u"e\\nt", kRe, "2-5"},    // \n is the line break
        {lines, u"(?s)e.t", kRe, "2-5"},  // unless the pattern says so
        {lines, u"o\\s+t", kRe, "6-10"},
        {lines, u"\\w+", kReWord, "0-3 4-7 9-14"},
        {ja, u"東京", kNone, "0-2 4-6"},
        {ja, u"東京", kWord, ""},  // no spaces: kana and kanji are all letters of one word
        {u"東京 東京都", u"東京", kWord, "0-2"},
        {ja, u"京都?", kRe, "1-3 5-6 7-9"},
        {ja, u"[ァ-ヶー]+", kRe, "10-15"},
        {ja, u"\\w+", kRe, "0-6 7-9 10-15"},
        {u"ÄBC äbc", u"äbc", kNone, "0-3 4-7"},
        {u"ÄBC äbc", u"äbc", kRe, "0-3 4-7"},
        {u"ÄBC äbc", u"äbc", kReCase, "4-7"},
        {u"1 \u212A k", u"k", kRe, "2-3 4-5"},
        // A pattern's leading plain characters are looked for before the expression runs:
        // quantifiers, alternatives, letter case and the unit that lowers to ASCII keep their
        // meaning.
        {en, u"cat+", kRe, "0-3 4-7 11-14 15-18 21-24"},
        {u"ac abc abbc", u"ab?c", kRe, "0-2 3-6"},
        {u"ac abc abbc", u"ab*c", kRe, "0-2 3-6 7-11"},
        {u"ac abc abbc", u"ab{2}c", kRe, "7-11"},
        {u"ac abc abbc", u"ab+c", kRe, "3-6 7-11"},
        {u"xy ab", u"ab|xy", kRe, "0-2 3-5"},
        {u"xab ab", u"ab", kReWord, "4-6"},
        {u"Ab aB \u212Ab", u"kb", kRe, "6-8"},
        {u"Ab aB \u212Ab", u"ab", kRe, "0-2 3-5"},
        {u"AB ab", u"ab", kReCase, "3-5"},
        {u"aab", u"ab", kRe, "1-3"},
        {u"a  b a b", u"a b", kRe, "5-8"},
        {u"ab_1 ab_", u"ab_\\d", kRe, "0-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.search) + " in " + u8(c.text) + " case " +
                     std::to_string(c.options.matchCase) + " word " +
                     std::to_string(c.options.wholeWord) + " re " +
                     std::to_string(c.options.regex));
        const Matcher m(c.search, c.options);
        ASSERT_TRUE(m.valid()) << m.error();
        EXPECT_EQ(allMatches(m, c.text), c.want);
    }
}

// The scan that jumps to the units a match can start with finds what a plain walk over every
// character finds: random texts over letters in both cases, KELVIN SIGN (a 'k' when case is
// ignored), accented and Japanese letters, an astral character and line breaks, longer than
// the eight units the scan takes at a time, and needles of one to three of those characters.
TEST(FindMatcher, TheLiteralScanFindsWhatAWalkOverEveryCharacterFinds) {
    const std::vector<std::u16string> alphabet = {
        u"a", u"A", u"k", u"K", u"\u212A", u"\u00E9", u"\u00C9", u"日", u"\U0001D49C", u"\r"};
    const auto fold = [](char32_t c, bool matchCase) -> char32_t {
        if (matchCase) return c;
        return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : text::ToLower(c);
    };
    // Every match left to right by comparing code points at each character start.
    const auto walk = [&](const std::u16string& text, const std::u16string& needle,
                          bool matchCase) {
        const auto points = [](std::u16string_view s) {
            std::u32string out;
            for (std::size_t i = 0; i < s.size();) {
                const text::Decoded d = text::DecodeUtf16(s, i);
                out.push_back(d.cp);
                i += d.len;
            }
            return out;
        };
        const std::u32string t = points(text), n = points(needle);
        std::string out;
        std::size_t unit = 0;
        std::vector<std::size_t> units;  // the unit offset of each code point, and the end
        for (char32_t c : t) units.push_back(unit), unit += c >= 0x10000 ? 2 : 1;
        units.push_back(unit);
        for (std::size_t i = 0; i + n.size() <= t.size();) {
            bool same = true;
            for (std::size_t k = 0; k < n.size() && same; ++k)
                same = fold(t[i + k], matchCase) == fold(n[k], matchCase);
            if (!same) {
                ++i;
                continue;
            }
            if (!out.empty()) out += ' ';
            out += std::to_string(units[i]) + "-" + std::to_string(units[i + n.size()]);
            i += n.size();
        }
        return out;
    };
    std::mt19937 rng(5);
    const auto pick = [&]() { return alphabet[rng() % alphabet.size()]; };
    for (int round = 0; round < 400; ++round) {
        std::u16string text, needle;
        const int length = static_cast<int>(rng() % 40);
        for (int i = 0; i < length; ++i) text += pick();
        const int needleLength = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < needleLength; ++i) needle += pick();
        if (needle == u"\r") continue;  // a lone line break is a search text of its own kind
        for (const bool matchCase : {false, true}) {
            const Matcher m(needle, Options{.matchCase = matchCase});
            EXPECT_EQ(allMatches(m, text), walk(text, needle, matchCase))
                << u8(text) << " / " << u8(needle) << (matchCase ? " (case)" : "");
        }
    }
}

TEST(FindMatcher, ContextBeforeTheStartCounts) {
    // A search from the middle still sees what comes before for ^, \b and whole word.
    Groups g;
    EXPECT_EQ(Matcher(u"^b", kRe).First(u"ab\rb", 1, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{3, 4}));
    EXPECT_EQ(Matcher(u"\\bb", kRe).First(u"ab b", 1, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{3, 4}));
    EXPECT_EQ(Matcher(u"b", kWord).First(u"ab b", 1, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{3, 4}));
    // A start inside a surrogate pair moves back to the pair's start.
    EXPECT_EQ(Matcher(u".", kRe).First(u"x\U0001F600", 2, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{1, 3}));
}

TEST(FindMatcher, LastEndsAtOrBeforeTheStart) {
    Groups g;
    const std::u16string text = u"aaa ab ab";
    EXPECT_EQ(Matcher(u"aa", kRe).Last(text, 3, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{1, 3}));
    EXPECT_EQ(Matcher(u"a.", kRe).Last(text, 9, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{7, 9}));
    EXPECT_EQ(Matcher(u"ab", kWord).Last(text, 8, g), Outcome::Found);
    EXPECT_EQ(g.group[0], (Match{4, 6}));
    EXPECT_EQ(Matcher(u"a", kCase).Last(text, 0, g), Outcome::None);
}

TEST(FindMatcher, InvalidPatternsSayWhyAndFindNothing) {
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"(ab", "( と ) の対応がとれていません"}, {u"[ab", "[ と ] の対応がとれていません"},
        {u"*a", "繰り返す対象がありません"},       {u"a{2,1}", "{ } の中の回数が正しくありません"},
        {u"\\", "\\ の後が正しくありません"},
    };
    for (const auto& [pattern, why] : cases) {
        SCOPED_TRACE(u8(pattern));
        for (Options o : {kRe, kAll}) {
            const Matcher m(pattern, o);
            EXPECT_FALSE(m.valid());
            EXPECT_EQ(m.error(), "正規表現の誤り: " + why);
            Groups g;
            EXPECT_EQ(m.First(u"ab (ab [ab", 0, g), Outcome::None);
            EXPECT_EQ(CountLabel(CountMatches(m, u"ab", {})), "");
        }
    }
    // The same text without the option is a literal search.
    EXPECT_TRUE(Matcher(u"(ab", kCase).valid());
    EXPECT_FALSE(Matcher(u"", kRe).valid());
    EXPECT_EQ(Matcher(u"", kRe).error(), "");
}

TEST(FindMatcher, ACatastrophicPatternStopsInBoundedTime) {
    std::u16string text(28, u'a');
    text += u"!\r";
    std::u16string big;
    for (int i = 0; i < 2000; ++i) big += text;
    for (const std::u16string* t : {&text, &big}) {
        const Matcher m(u"(a+)+b", kRe);
        ASSERT_TRUE(m.valid());
        const auto start = std::chrono::steady_clock::now();
        Groups g;
        EXPECT_EQ(m.First(*t, 0, g), Outcome::TooComplex);
        const Count c = CountMatches(m, *t, {});
        EXPECT_TRUE(c.tooComplex);
        EXPECT_EQ(CountLabel(c), TooComplexMessage());
        MemoryPort p(*t);
        EXPECT_EQ(FindNextWith(p, m, false), Outcome::TooComplex);
        EXPECT_TRUE(ReplaceAllWith(p, m, u"x").tooComplex);
        EXPECT_EQ(p.units(), *t);
        // Far from a hang: a generous limit for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(FindTemplate, GroupsWholeMatchAndDollars) {
    struct Case {
        std::u16string text, pattern, replacement, want;
    };
    const std::vector<Case> cases = {
        {u"2026-12-18", u"(\\d+)-(\\d+)-(\\d+)", u"$3/$2/$1", u"18/12/2026"},
        {u"abc", u"b", u"[$&]", u"a[b]c"},
        {u"abc", u"b", u"$$1 $", u"a$1 $c"},
        {u"abc", u"(x)?b", u"<$1$2$9>", u"a<>c"},  // unset and missing groups are empty
        {u"abc", u"b", u"$0$a", u"a$0$ac"},        // any other dollar stays
        {u"a\U0001F600c", u"(.)c", u"$1$1", u"a\U0001F600\U0001F600"},
        {u"東京都", u"(東)(京)", u"$2$1", u"京東都"},
        {u"ab", u"b", u"x\ny", u"ax\ry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.pattern) + " -> " + u8(c.replacement));
        MemoryPort p(c.text);
        const Matcher m(c.pattern, kRe);
        const ReplaceAllResult r = ReplaceAllWith(p, m, c.replacement);
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(p.units(), c.want);
    }
    // Without the regex option the replacement is literal.
    MemoryPort p(u"a b");
    EXPECT_EQ(ReplaceAllWith(p, Matcher(u"b", kCase), u"$&").count, 1);
    EXPECT_EQ(p.units(), u"a $&");
}

TEST(FindCount, CurrentTotalAndBound) {
    const std::u16string text = u"ab ab ab ab";
    const Matcher m(u"ab", kCase);
    EXPECT_EQ(CountLabel(CountMatches(m, text, {3, 5})), "2 / 4");
    EXPECT_EQ(CountLabel(CountMatches(m, text, {5, 3})), "2 / 4");
    EXPECT_EQ(CountLabel(CountMatches(m, text, {3, 4})), "4件");
    EXPECT_EQ(CountLabel(CountMatches(m, text, {0, 2}, 3), 3), "1 / 3+");
    EXPECT_EQ(CountLabel(CountMatches(m, text, {9, 11}, 3), 3), "3+件");
    EXPECT_EQ(CountLabel(CountMatches(m, text, {0, 0}, 4)), "4件");
    EXPECT_EQ(CountLabel(CountMatches(Matcher(u"zz", kNone), text, {})), "0件");
    // Empty matches count once each and move on.
    EXPECT_EQ(CountMatches(Matcher(u"^", kRe), u"a\rb\r", {}).total, 3);
    EXPECT_EQ(CountMatches(Matcher(u"x*", kRe), u"\U0001F600", {}).total, 2);

    // The bound keeps a huge text quick: 1000 of 4 million are enough.
    std::u16string big;
    for (int i = 0; i < 1 << 20; ++i) big += u"cat ";
    const Count c = CountMatches(Matcher(u"CAT", kNone), big, {0, 3});
    EXPECT_TRUE(c.capped);
    EXPECT_EQ(c.total, kCountBound);
    EXPECT_EQ(CountLabel(c), "1 / 1000+");
}

TEST(FindNextWith, WrapsAroundBothWaysAndStepsOverAnEmptyMatch) {
    MemoryPort p(u"one\rtwo\rone");
    const Matcher m(u"^o\\w+", kRe);
    p.Select(1, 1);
    EXPECT_EQ(FindNextWith(p, m, false), Outcome::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));
    EXPECT_EQ(FindNextWith(p, m, false), Outcome::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{0, 3}));
    EXPECT_EQ(FindNextWith(p, m, true), Outcome::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));
    EXPECT_EQ(FindNextWith(p, Matcher(u"zz", kRe), false), Outcome::None);
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));

    const Matcher lineStart(u"^", kRe);
    p.Select(0, 0);
    EXPECT_EQ(FindNextWith(p, lineStart, false), Outcome::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{4, 4}));
    EXPECT_EQ(FindNextWith(p, lineStart, false), Outcome::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 8}));
    EXPECT_EQ(FindNextWith(p, lineStart, false), Outcome::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{0, 0}));
}

TEST(ReplaceSelectionWith, ReplacesOnlyAnExactMatch) {
    MemoryPort p(u"cat Cat cat");
    const Matcher m(u"(c)at", kReCase);
    p.Select(4, 7);  // "Cat": not a match with letter case
    EXPECT_EQ(ReplaceSelectionWith(p, m, u"$1ow"), Outcome::Found);
    EXPECT_EQ(p.units(), u"cat Cat cat");
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));
    EXPECT_EQ(ReplaceSelectionWith(p, m, u"$1ow"), Outcome::Found);
    EXPECT_EQ(p.units(), u"cat Cat cow");
    EXPECT_EQ(p.GetSelection(), (port::Selection{0, 3}));
}

TEST(ReplaceAllWith, OneUndoStepAndTheCaretKept) {
    struct Case {
        std::u16string text, search;
        Options options;
        std::u16string with;
        port::Selection before;
        std::u16string want;
        int count;
        port::Selection after;
    };
    const std::vector<Case> cases = {
        {u"foo Foo x foo",
         u"foo",
         kNone,
         u"barbaz",
         {9, 9},
         u"barbaz barbaz x barbaz",
         3,
         {15, 15}},
        {u"foo Foo x foo", u"foo", kCase, u"b", {9, 9}, u"b Foo x b", 2, {7, 7}},
        {u"foo food", u"foo", kWord, u"", {8, 8}, u" food", 1, {5, 5}},
        {u"a1 b22 c", u"\\d+", kRe, u"#", {5, 5}, u"a# b# c", 2, {4, 4}},  // inside a match
        // An insertion where a position stands goes after it.
        {u"ab\rcd", u"$", kRe, u";", {4, 5}, u"ab;\rcd;", 2, {5, 6}},
        {u"abc", u"x", kRe, u"y", {1, 1}, u"abc", 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.text) + " / " + u8(c.search));
        MemoryPort p(c.text);
        p.Select(c.before.anchor, c.before.caret);
        const ReplaceAllResult r = ReplaceAllWith(p, Matcher(c.search, c.options), c.with);
        EXPECT_EQ(r.count, c.count);
        EXPECT_FALSE(r.tooComplex);
        EXPECT_EQ(p.units(), c.want);
        EXPECT_EQ(p.GetSelection(), c.after);
        EXPECT_EQ(p.UndoDepth(), c.count ? 1u : 0u);
        if (c.count) {
            EXPECT_TRUE(p.Undo());
            EXPECT_EQ(p.units(), c.text);
        }
    }
}

TEST(GoToLine, ParsingAndClamping) {
    struct Case {
        std::string input;
        std::optional<std::pair<int, int>> parsed;
        Pos16 position;  // in "ab\rcde\r\U0001F600x" when parsed
    };
    const std::u16string text = u"ab\rcde\r\U0001F600x";
    const std::vector<Case> cases = {
        {"1", std::pair{1, 1}, 0},
        {"2", std::pair{2, 1}, 3},
        {" 2:3 ", std::pair{2, 3}, 5},
        {"2:99", std::pair{2, 99}, 6},  // past the line's end: its end
        {"99", std::pair{99, 1}, 7},    // past the last line: the last
        {"3:2", std::pair{3, 2}, 9},    // columns count characters
        {"3:3", std::pair{3, 3}, 10},
        {"0", std::pair{1, 1}, 0},
        {"３：２", std::pair{3, 2}, 9},  // full-width digits and colon
        {"99999999999", std::pair{2147483647, 1}, 7},
        {"", std::nullopt, 0},
        {"x", std::nullopt, 0},
        {"2:", std::nullopt, 0},
        {"-1", std::nullopt, 0},
        {"1:2:3", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::optional<LineColumn> where = ParseGoToLine(c.input);
        ASSERT_EQ(where.has_value(), c.parsed.has_value());
        if (!where) continue;
        EXPECT_EQ(where->line, c.parsed->first);
        EXPECT_EQ(where->column, c.parsed->second);
        EXPECT_EQ(GoToLinePosition(text, *where), c.position);
    }
}

}  // namespace
}  // namespace tamsor::find
