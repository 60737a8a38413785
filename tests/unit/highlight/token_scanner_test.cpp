// The hand-written token matchers against the patterns themselves: on random texts made of the
// pieces the patterns care about, every token set paints exactly what the regular-expression
// pass over the six patterns paints. And texts that would make a backtracking matcher crawl.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "highlight/highlight.h"
#include "highlight/regex_tokens.h"
#include "text/utf.h"

namespace tamsor::highlight {
namespace {

// Pieces that begin, end or break a match of some pattern, plus ordinary words, white space of
// every kind and characters of two, three (one with a 0x85 continuation byte) and four bytes.
const std::vector<std::string> kPieces = {
    "\"", "'",  "`", "\\",   "\\\"", "/",   "*",      "/*",       "*/",     "//",
    "#",  "##", "-", "--",   "<",    ">",   "</",     "<!--",     "-->",    "!",
    "0",  "1",  "7", "42",   ".",    "x",   "X",      "0x",       "0X1f",   "3.14",
    "e",  "_",  "a", "F",    "if",   "int", "func",   "function", "NULL",   "None",
    "**", "[",  "]", "](",   "(",    ")",   "- [ ] ", "* [x] ",   "+ [X] ", "- [",
    "\n", "\n", " ", " ",    "  ",   "\t",  "\f",     "\v",       "# ",     "### ",
    "é",  "…",  "Ņ", "日本", "😀",    "<a ", "<p>",    "href=",    "](u)",   "### x\n"};

std::string randomText(std::mt19937& rnd, std::size_t maxPieces) {
    std::string s;
    const std::size_t count = rnd() % (maxPieces + 1);
    for (std::size_t i = 0; i < count; ++i) s += kPieces[rnd() % kPieces.size()];
    return s;
}

std::string describe(const std::vector<Paint>& paints) {
    std::string out;
    for (const Paint& p : paints) {
        out += std::string(RoleName(p.role)) + "[" + std::to_string(p.span.Start) + "," +
               std::to_string(p.span.End) + ") ";
    }
    return out;
}

class SameAsThePatterns : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsThePatterns, OnRandomTexts) {
    const char* language = GetParam();
    std::mt19937 rnd(20261216);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(rnd, round < 2500 ? 24 : 400);
        const auto expected = RegexTokenPaints(language, text);
        if (!expected) continue;  // the regular-expression engine gave up
        ++compared;
        const std::vector<Paint> got = TokenPaints(language, text);
        ASSERT_EQ(describe(got), describe(*expected)) << "text: " << ::testing::PrintToString(text);
    }
    EXPECT_GT(compared, 2900);
}

INSTANTIATE_TEST_SUITE_P(Highlight, SameAsThePatterns,
                         ::testing::Values("C / C++", "HTML", "Markdown"));

// Cases the patterns' backtracking decides in ways easy to get wrong, each against the
// regular-expression pass.
struct Tricky {
    const char* language;
    std::string text;
};

const Tricky kTricky[] = {
    {"C / C++", "1.5a 0xZ 0x 0x1G 0xFF.5 12.5.3 1._5 7_ 09.x"},
    {"C / C++", "functional function func funcs if_ _if SELECTED SELECT"},
    {"C / C++", "/*/ x */ /**/ /***/ /* a **/ /*"},
    {"C / C++", "a---b -- c\n# d # e\n// f /* g */"},
    {"C / C++", "\"a\\\nb\" \"c\\\"d\" 'e\\'f' \"g\\"},
    {"C / C++", "\"\\\" \\\" \\\" x"},
    {"C / C++", "`a\nb` `c"},
    {"HTML", "<a<b> </ b> </b x> <1> <!--> <!---> <!----> <!-- a -- b --> <a href='x'>"},
    {"HTML", "<p x=\"1\n2\">'a\nb' \"c"},
    {"Markdown", " \n# x\n\n\n\n# y\n\t\t\t# z\n\f# w\n\v# v\n\t\t  # four\n\n   # three"},
    {"Markdown", "####### x\n###### x\n#\n# \n#  \n #x"},
    {"Markdown", "**a** ***b*** **c\n** ****\n**d*e**"},
    {"Markdown", "[a](b) [](c) [d]() [e]\n(f) [g](h\ni) [[[j](k) [l](m"},
    {"Markdown", "\n\n- [ ] a\n  * [x] b\n+ [X] \n- [y] c\n-  [ ] d\n- [ ]"},
    {"Markdown", "* [ ] **x** [y](z)\n# [a](b)"},
};

TEST(TokenPaints, TrickyCasesAsThePatternsDecide) {
    for (const Tricky& c : kTricky) {
        const auto expected = RegexTokenPaints(c.language, c.text);
        ASSERT_TRUE(expected.has_value()) << c.text;
        EXPECT_EQ(describe(TokenPaints(c.language, c.text)), describe(*expected))
            << c.language << ": " << ::testing::PrintToString(c.text);
    }
}

// Texts on which a backtracking matcher retries the same long stretch from every start: the
// answers are still right (the time these take is in the benchmarks).
struct Repeated {
    const char* name;
    const char* language;
    std::string unit;
    std::size_t expectedPaints;
};

class LongRepeats : public ::testing::TestWithParam<Repeated> {};

TEST_P(LongRepeats, GiveTheRightPaints) {
    const Repeated& c = GetParam();
    std::string text;
    while (text.size() + c.unit.size() <= kMaxColourBytes) text += c.unit;
    const std::vector<Paint> paints = TokenPaints(c.language, text);
    EXPECT_EQ(paints.size(), c.expectedPaints);
    const std::string head = text.substr(0, 1000);
    const auto expected = RegexTokenPaints(c.language, head);
    if (expected) {
        EXPECT_EQ(describe(TokenPaints(c.language, head)), describe(*expected));
    }
}

const Repeated kRepeats[] = {
    {"UnclosedEscapedQuotes", "C / C++", "\\\" ", 0},
    {"UnclosedApostrophes", "C / C++", "\\' ", 0},
    {"UnclosedBlockComments", "C / C++", "/* ", 0},
    {"UnclosedMarkupComments", "HTML", "<!-- ", 0},
    {"UnclosedTags", "HTML", "<a ", 0},
    {"UnclosedLinkTexts", "Markdown", "[a ", 0},
    {"UnclosedLinkTargets", "Markdown", "[a](b ", 0},
    {"BlankLines", "Markdown", "\n", 0},
    {"SpacesBeforeNothing", "Markdown", " \n", 0},
    {"ManyStrings", "C / C++", "\"a\" ", kMaxMatchesPerToken},
};

INSTANTIATE_TEST_SUITE_P(Highlight, LongRepeats, ::testing::ValuesIn(kRepeats),
                         [](const auto& info) { return std::string(info.param.name); });

// The scan text unit by unit, as the rule says: CR LF and then every CR become LF, a pair one
// four-byte character, a lone surrogate U+FFFD.
std::string plainScanText(std::u16string_view units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        if (u == u'\r') {
            if (i + 1 < units.size() && units[i + 1] == u'\n') ++i;
            out += '\n';
        } else if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            text::AppendUtf8(out,
                             0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            text::AppendUtf8(out, u);  // a lone surrogate comes out as U+FFFD
        }
    }
    return out;
}

TEST(ScanText, SameAsUnitByUnitOnRandomUnits) {
    // Runs of ASCII long enough for the eight-unit steps, broken by every other kind of unit.
    const char16_t kinds[] = {u'a',      u' ',   u'\r',  u'\n',  u'\x7f', u'\x80', u'\u00e9',
                              u'\u3042', 0xD83D, 0xDE00, 0xDBFF, 0xDC00,  0xFFFF};
    std::mt19937 rnd(7);
    for (int round = 0; round < 2000; ++round) {
        std::u16string units;
        const std::size_t length = rnd() % 80;
        for (std::size_t i = 0; i < length; ++i) {
            units += rnd() % 3 != 0 ? char16_t(u'a' + rnd() % 26) : kinds[rnd() % std::size(kinds)];
        }
        ASSERT_EQ(ScanText(units), plainScanText(units)) << round;
    }
}

}  // namespace
}  // namespace tamsor::highlight
