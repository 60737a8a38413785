// query-replace-regexp's Emacs patterns as the find bar's engine runs them, and the expansion of
// the replacement, checked by what the rewritten pattern matches in a text.
#include "emacs/regexp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf.h"

namespace tamsor::emacs {
namespace {

// Every match of the Emacs pattern in `text`, left to right, as "start-end".
std::string matches(std::u16string_view pattern, std::u16string_view text, bool matchCase = true) {
    const find::Matcher m(EmacsPatternToEngine(pattern),
                          find::Options{.matchCase = matchCase, .regex = true});
    if (!m.valid()) return "invalid: " + m.error();
    std::string out;
    find::Groups g;
    for (find::Pos16 p = 0; p <= static_cast<find::Pos16>(text.size());) {
        if (m.First(text, p, g) != find::Outcome::Found) break;
        if (!out.empty()) out += ' ';
        out += std::to_string(g.group[0].start) + "-" + std::to_string(g.group[0].end);
        p = g.group[0].end > g.group[0].start ? g.group[0].end : g.group[0].start + 1;
    }
    return out;
}

TEST(EmacsRegexp, PatternsMatchAsInEmacs) {
    struct Case {
        std::u16string pattern, text;
        std::string want;
    };
    const std::vector<Case> cases = {
        {u"a.b", u"a.b axb a\rb", "0-3 4-7"},               // "." is any character but a break
        {u"\\(ab\\)+", u"ababx ab", "0-4 6-8"},             // a group repeated
        {u"(ab)", u"(ab) ab", "0-4"},                       // bare parentheses are characters
        {u"a\\|b", u"cab", "1-2 2-3"},                      // "\|" is the alternative
        {u"a|b", u"a|b ab", "0-3"},                         // a bare bar is a character
        {u"x\\{2\\}", u"x xx xxx", "2-4 5-7"},              // an interval
        {u"x{2}", u"xx x{2}", "3-7"},                       // bare braces are characters
        {u"\\<ca", u"cat scat ca", "0-2 9-11"},             // the start of a word
        {u"at\\>", u"cat attic", "1-3"},                    // the end of a word
        {u"\\bo", u"on to", "0-1"},                         // a word edge
        {u"\\w+", u"ab, c_d", "0-2 4-7"},                   // word characters
        {u"^a", u"aa\rab a", "0-1 3-4"},                    // "^" at the start anchors lines
        {u"b^", u"b^ b", "0-2"},                            // elsewhere it is a character
        {u"a$", u"aa\ra a$", "1-2"},                        // "$" at the end anchors
        {u"a$b", u"a$b", "0-3"},                            // elsewhere it is a character
        {u"\\(a$\\|b\\)", u"a\rab", "0-1 3-4"},             // "$" before "\|" anchors
        {u"[]a]", u"]xa", "0-1 2-3"},                       // "]" first is a member
        {u"[\\]", u"a\\b", "1-2"},                          // a backslash in brackets
        {u"[[:digit:]]+", u"a12b3", "1-3 4-5"},             // a named class
        {u"[^a-c]", u"abcd", "3-4"},                        // a negated range
        {u"\\(o\\)\\1", u"foo bo", "1-3"},                  // a back reference
        {u"\\s-+", u"a \t b", "1-4"},                       // white space
        {u"*a", u"*a a", "0-2"},                            // a leading star is a character
        {u"\\(?:ab\\)c", u"abc", "0-3"},                    // a group that is not numbered
        {u"\\`a", u"aa", "0-1"},                            // the start of the text
        {u"\U0001F600.", u"\U0001F600x\U0001F600", "0-3"},  // an astral character is one
        {u"\\(", u"(", "invalid: 正規表現の誤り: ( と ) の対応がとれていません"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches(c.pattern, c.text), c.want) << text::Utf16ToUtf8(c.pattern);
    }
}

TEST(EmacsRegexp, CapitalsAfterABackslashAreOperators) {
    EXPECT_FALSE(PatternHasCapital(u"\\W+a\\B"));
    EXPECT_TRUE(PatternHasCapital(u"\\WA"));
    EXPECT_TRUE(PatternHasCapital(u"\u00C9t\u00E9"));  // É
    EXPECT_FALSE(PatternHasCapital(u"\u00E9t\u00E9 日本"));
}

TEST(EmacsRegexp, ReplacementTakesTheMatchAndItsGroups) {
    const std::u16string text = u"key=value";
    const find::Matcher m(EmacsPatternToEngine(u"\\([a-z]+\\)=\\([a-z]*\\)\\(x\\)?"),
                          find::Options{.matchCase = true, .regex = true});
    find::Groups g;
    ASSERT_EQ(m.First(text, 0, g), find::Outcome::Found);
    struct Case {
        std::u16string replacement, want;
    };
    const std::vector<Case> cases = {
        {u"\\2=\\1", u"value=key"}, {u"[\\&]", u"[key=value]"},
        {u"\\3|\\9|", u"||"},  // a group that took no part, one the pattern lacks: empty
        {u"a\\\\b", u"a\\b"},  // "\\" is one backslash
        {u"\\n\\", u"\\n\\"},  // any other backslash stays
        {u"\\0", u"key=value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandEmacsReplacement(text, g, c.replacement), c.want)
            << text::Utf16ToUtf8(c.replacement);
    }
}

}  // namespace
}  // namespace tamsor::emacs
