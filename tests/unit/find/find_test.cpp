// The find bar's search and replace on the in-memory port.
#include "find/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/memory_port.h"

namespace tamsor::find {
namespace {

using port::MemoryPort;

TEST(FindNeedle, LineBreaksBecomeTheControlsOne) {
    EXPECT_EQ(Needle(u"a\r\nb\nc\rd"), u"a\rb\rc\rd");
    EXPECT_EQ(Needle(u""), u"");
}

TEST(FindSearch, CaseInsensitiveInBothDirections) {
    struct Case {
        std::u16string hay, needle;
        Pos16 from;
        bool backward;
        std::optional<Match> want;
    };
    const std::u16string hay = u"Foo bar FOO baz foo";
    const std::vector<Case> cases = {
        {hay, u"foo", 0, false, Match{0, 3}},
        {hay, u"foo", 1, false, Match{8, 11}},
        {hay, u"FOO", 12, false, Match{16, 19}},
        {hay, u"foo", 17, false, std::nullopt},
        {hay, u"foo", 19, true, Match{16, 19}},
        {hay, u"foo", 18, true, Match{8, 11}},  // a match must end at or before the start
        {hay, u"foo", 3, true, Match{0, 3}},
        {hay, u"foo", 2, true, std::nullopt},
        {hay, u"", 0, false, std::nullopt},
        {u"ÄBC äbc", u"äbc", 1, false, Match{4, 7}},
        // A start inside a surrogate pair moves back to the pair.
        {u"x\U0001F600y", u"\U0001F600", 2, false, Match{1, 3}},
        {u"x\U0001F600y", u"y", 2, false, Match{3, 4}},
        {u"a\rb", u"\r", 0, false, Match{1, 2}},
        // Non-ASCII letters whose lower case is ASCII (KELVIN SIGN) still match.
        {u"1 \u212A", u"k", 0, false, Match{2, 3}},
        {u"1 k", u"\u212A", 0, false, Match{2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.needle.begin(), c.needle.end()) + " from " +
                     std::to_string(c.from));
        EXPECT_EQ(Search(c.hay, c.needle, c.from, c.backward), c.want);
    }
}

TEST(FindNext, WrapsAroundBothWays) {
    MemoryPort p(u"one two one two");
    p.Select(12, 12);  // after the last "one"
    EXPECT_EQ(FindNext(p, u"ONE", false), FindResult::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{0, 3}));
    EXPECT_EQ(FindNext(p, u"one", false), FindResult::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));
    // Backwards before the first occurrence wraps to the last.
    p.Select(1, 1);
    EXPECT_EQ(FindNext(p, u"two", true), FindResult::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{12, 15}));
    EXPECT_EQ(FindNext(p, u"two", true), FindResult::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{4, 7}));
}

TEST(FindNext, TheOnlyOccurrenceAtTheSelectionIsFoundAgain) {
    MemoryPort p(u"alpha beta");
    p.Select(6, 10);
    EXPECT_EQ(FindNext(p, u"beta", false), FindResult::Found);
    EXPECT_EQ(p.GetSelection(), (port::Selection{6, 10}));
}

TEST(FindNext, NothingFoundAndNothingToFind) {
    MemoryPort p(u"alpha");
    p.Select(2, 2);
    EXPECT_EQ(FindNext(p, u"zeta", false), FindResult::NotFound);
    EXPECT_EQ(FindNext(p, u"zeta", true), FindResult::NotFound);
    EXPECT_EQ(p.GetSelection(), (port::Selection{2, 2}));
    EXPECT_EQ(FindNext(p, u"", false), FindResult::EmptyNeedle);
    EXPECT_EQ(NotFoundMessage("zeta"), "見つかりませんでした: zeta");
}

TEST(ReplaceSelection, ReplacesAMatchingSelectionThenFindsTheNext) {
    MemoryPort p(u"cat Cat cat");
    p.Select(0, 3);
    EXPECT_EQ(ReplaceSelection(p, u"cat", u"dog"), FindResult::Found);
    EXPECT_EQ(p.units(), u"dog Cat cat");
    EXPECT_EQ(p.GetSelection(), (port::Selection{4, 7}));
    // The selection "Cat" equals "cat" under case folding: replaced too.
    EXPECT_EQ(ReplaceSelection(p, u"cat", u"dog"), FindResult::Found);
    EXPECT_EQ(p.units(), u"dog dog cat");
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));
}

TEST(ReplaceSelection, AnotherSelectionOnlyMovesToTheNextMatch) {
    MemoryPort p(u"cat dog cat");
    p.Select(4, 7);
    EXPECT_EQ(ReplaceSelection(p, u"cat", u"cow"), FindResult::Found);
    EXPECT_EQ(p.units(), u"cat dog cat");
    EXPECT_EQ(p.GetSelection(), (port::Selection{8, 11}));
    EXPECT_EQ(p.UndoDepth(), 0u);
    EXPECT_EQ(ReplaceSelection(p, u"", u"cow"), FindResult::EmptyNeedle);
}

TEST(ReplaceAll, CaseSensitiveAsOneUndoStep) {
    MemoryPort p(u"foo Foo foo\rfoofoo");
    EXPECT_EQ(ReplaceAll(p, u"foo", u"bar"), 4);
    EXPECT_EQ(p.units(), u"bar Foo bar\rbarbar");
    EXPECT_EQ(p.UndoDepth(), 1u);
    EXPECT_TRUE(p.Undo());
    EXPECT_EQ(p.units(), u"foo Foo foo\rfoofoo");
    EXPECT_EQ(ReplacedMessage(4), "4件を置換しました");
}

// The caret stays on its line and column and the view on its first line, whatever the
// replacements before, after or on the caret's line did to the text's length.
TEST(ReplaceAll, KeepsTheCaretAndTheFirstVisibleLine) {
    struct Case {
        const char* name;
        std::u16string search, with;
        port::Selection before;  // in "ab\rab\r...": line 7 starts at 21, line 12 at 36
        port::Selection after;
    };
    const std::vector<Case> cases = {
        {"longer", u"a", u"xyz", {37, 37}, {61, 61}},     // line 12 column 1
        {"shorter", u"ab", u"", {23, 22}, {7, 7}},        // line 7 now empty: column 0
        {"lines-joined", u"\r", u"-", {37, 37}, {1, 1}},  // one line left: its column 1
        {"selection", u"b", u"bb", {36, 38}, {48, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        for (int i = 0; i < 20; ++i) text += u"ab\r";
        MemoryPort p(text);
        p.SetVisibleLines(3);
        p.Select(c.before.anchor, c.before.caret);
        p.ScrollToLine(15);  // the user scrolled away from the caret
        ASSERT_EQ(p.FirstVisibleLine(), 15);
        ASSERT_GT(ReplaceAll(p, c.search, c.with), 0);
        EXPECT_EQ(p.GetSelection(), c.after);
        EXPECT_EQ(p.FirstVisibleLine(), std::min(15, p.LineOf(p.Length())));
        EXPECT_EQ(p.UndoDepth(), 1u);
        EXPECT_TRUE(p.Undo());
        EXPECT_EQ(p.units(), text);
    }
}

TEST(ReplaceAll, EmptyReplacementNonOverlappingAndNoMatch) {
    struct Case {
        std::u16string text, search, with, want;
        int count;
    };
    const std::vector<Case> cases = {
        {u"a-b-c", u"-", u"", u"abc", 2},
        {u"aaaa", u"aa", u"b", u"bb", 2},
        {u"aaa", u"aa", u"b", u"ba", 1},
        {u"abc", u"x", u"y", u"abc", 0},
        {u"abc", u"", u"y", u"abc", 0},
        {u"l1\rl2", u"\r\n", u" ", u"l1 l2", 1},  // the search text in the control's form
        {u"ab", u"b", u"x\ny", u"ax\ry", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        MemoryPort p(c.text);
        EXPECT_EQ(ReplaceAll(p, c.search, c.with), c.count);
        EXPECT_EQ(p.units(), c.want);
        EXPECT_EQ(p.UndoDepth(), c.count ? 1u : 0u);
    }
}

}  // namespace
}  // namespace tamsor::find
