// What the control shows of the colours: the edit between two texts, known colours following an
// edit, the runs a pass paints and their order.
#include "highlight/shown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsor::highlight {
namespace {

constexpr Colour kPlain = 1;
constexpr Colour kKw = 2;
constexpr Colour kStr = 3;

// Colours as a string, one letter per unit: p plain, k keyword, s string, ? unknown.
std::string letters(const std::vector<Colour>& colours) {
    std::string out;
    for (Colour c : colours) {
        out += c == kPlain           ? 'p'
               : c == kKw            ? 'k'
               : c == kStr           ? 's'
               : c == kUnknownColour ? '?'
                                     : 'x';
    }
    return out;
}

std::vector<Colour> colours(const std::string& ls) {
    std::vector<Colour> out;
    for (char c : ls) out.push_back(c == 'p' ? kPlain : c == 'k' ? kKw : c == 's' ? kStr : 0);
    return out;
}

std::u16string u(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A control state where `text` shows `shown` (letters as above).
ShownColours showing(const std::string& text, const std::string& shown) {
    ShownColours c;
    c.forget(u(text));
    const std::vector<Colour> want = colours(shown);
    for (const ColourRun& r : c.differences(want)) c.painted(r);
    EXPECT_EQ(letters(c.colours()), shown);
    return c;
}

struct EditCase {
    const char* name;
    const char* before;
    const char* after;
    TextEdit edit;
};

TEST(EditBetween, FindsTheEditAndEveryUnitItMayHaveMade) {
    const EditCase cases[] = {
        {"equal texts", "if (x)", "if (x)", {6, 0, 0}},
        {"insert at start", "if", "xif", {0, 0, 1}},
        {"insert at end", "if", "ifx", {2, 0, 1}},
        {"insert inside", "if x", "if yx", {3, 0, 1}},
        {"delete inside", "if yx", "if x", {3, 1, 0}},
        // " X" typed after "ab" may as well be "X " typed after "ab ".
        {"insert next to its own last unit", "ab cd", "ab X cd", {2, 1, 3}},
        {"replace", "int a;", "int bc;", {4, 1, 2}},
        // "l" typed into "helo" is found at the later l, but may have been typed before it.
        {"insert into a repeat", "helo", "hello", {2, 1, 2}},
        {"delete from a repeat", "aaaa", "aa", {0, 4, 2}},
        {"blank line inserted among blank lines", "a\r\r\rb", "a\r\r\r\rb", {1, 3, 4}},
        {"insert with period two", "abab", "ababab", {0, 4, 6}},
        {"all removed", "abc", "", {0, 3, 0}},
        {"from nothing", "", "abc", {0, 0, 3}},
    };
    for (const EditCase& c : cases) {
        EXPECT_EQ(EditBetween(u(c.before), u(c.after)), c.edit) << c.name;
    }
}

TEST(EditBetween, WidensToTheSelectionsSeen) {
    // The same text pasted over a selection of all of it: nothing differs, yet everything is new.
    EditBounds all;
    all.note(0, 6, 6);
    EXPECT_EQ(EditBetween(u("if (x)"), u("if (x)"), all), (TextEdit{0, 6, 6}));
    // A selection of "bc" in "abcd" replaced by "bX": the b is new although it matches.
    EditBounds bc;
    bc.note(3, 1, 4);  // either direction
    EXPECT_EQ(EditBetween(u("abcd"), u("abXd"), bc), (TextEdit{1, 2, 2}));
    // A caret seen after the edit widens nothing.
    EditBounds caret;
    caret.note(5, 5, 6);
    EXPECT_EQ(EditBetween(u("if x"), u("if yx"), caret), (TextEdit{3, 0, 1}));
}

struct FollowCase {
    const char* name;
    const char* before;
    const char* shown;
    const char* after;
    const char* follows;
};

TEST(ShownColours, KnownColoursMoveWithTheTextAndTheEditIsUnknown) {
    const FollowCase cases[] = {
        {"insert before a run", "x if y", "ppkkpp", "zx if y", "?ppkkpp"},
        {"insert inside a run", "x if y", "ppkkpp", "x iZf y", "ppk?kpp"},
        {"insert after a run", "x if y", "ppkkpp", "x ifZ y", "ppkk?pp"},
        {"delete across runs", "a \"s\" if b", "ppssspkkpp", "a f b", "ppkpp"},
        {"unchanged", "x if y", "ppkkpp", "x if y", "ppkkpp"},
        {"typed into a repeat", "if ff", "kkpss", "if fff", "kkp???"},
    };
    for (const FollowCase& c : cases) {
        ShownColours s = showing(c.before, c.shown);
        s.follow(u(c.after));
        EXPECT_EQ(letters(s.colours()), c.follows) << c.name;
        EXPECT_EQ(s.text(), u(c.after)) << c.name;
    }
}

TEST(SpansAfter, MarksMoveWithTheTextAndCoverWhatIsTypedBesideThem) {
    const std::vector<Span> marks{{2, 4}, {10, 12}};
    struct Case {
        const char* name;
        TextEdit edit;
        std::vector<Span> after;
    };
    const Case cases[] = {
        {"insert before both", {0, 0, 3}, {{5, 7}, {13, 15}}},
        {"insert between", {6, 0, 1}, {{2, 4}, {11, 13}}},
        {"typed right after a mark", {4, 0, 2}, {{2, 6}, {12, 14}}},
        {"typed inside a mark", {3, 0, 1}, {{2, 5}, {11, 13}}},
        {"a mark replaced", {2, 2, 5}, {{2, 7}, {13, 15}}},
        {"delete across a mark's end", {3, 4, 0}, {{2, 3}, {6, 8}}},
        {"insert after both", {20, 0, 2}, {{2, 4}, {10, 12}}},
    };
    for (const Case& c : cases) EXPECT_EQ(SpansAfter(marks, c.edit), c.after) << c.name;
}

TEST(ShownColours, PaintsOnlyWhatDiffers) {
    ShownColours s = showing("x if y", "ppkkpp");
    // The same pass again paints nothing.
    EXPECT_TRUE(s.differences(colours("ppkkpp")).empty());
    // A keyword typed into plain text: one run, the new unit and what must change.
    s.follow(u("x if yif"));
    EXPECT_EQ(letters(s.colours()), "ppkkpp??");
    const auto runs = s.differences(colours("ppkkppkk"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (ColourRun{{6, 8}, kKw}));
    // One run spans a stretch of one wanted colour, including units that already show it.
    ShownColours t = showing("abcdef", "pkpkpp");
    EXPECT_EQ(t.differences(colours("kkkkpp")), (std::vector<ColourRun>{{{0, 3}, kKw}}));
    // Every run painted leaves nothing to paint.
    for (const ColourRun& r : t.differences(colours("skspps"))) t.painted(r);
    EXPECT_EQ(letters(t.colours()), "skspps");
}

TEST(ShownColours, ThemeChangeRepaintsEveryPlainStretch) {
    ShownColours s = showing("a if b \"c\"", "ppkkpppsss");
    constexpr Colour kOtherPlain = 9;
    std::vector<Colour> wanted = colours("ppkkpppsss");
    for (Colour& c : wanted) {
        if (c == kPlain) c = kOtherPlain;
    }
    EXPECT_EQ(s.differences(wanted),
              (std::vector<ColourRun>{{{0, 2}, kOtherPlain}, {{4, 7}, kOtherPlain}}));
}

TEST(ShownColours, NothingKnownPaintsEverything) {
    ShownColours s;
    s.follow(u("if x"));  // never tracked: all unknown
    EXPECT_EQ(s.differences(colours("kkpp")),
              (std::vector<ColourRun>{{{0, 2}, kKw}, {{2, 4}, kPlain}}));
    // After one format of the whole text only the tokens differ.
    s.fill(kPlain);
    EXPECT_EQ(s.differences(colours("kkpp")), (std::vector<ColourRun>{{{0, 2}, kKw}}));
}

TEST(WantedColours, LaterPaintWinsAndTheRestIsPlain) {
    const std::vector<Paint> paints{{{0, 4}, Role::String}, {{1, 3}, Role::Keyword}};
    const std::vector<Colour> w = WantedColours(paints, 6, 77);
    EXPECT_EQ(w,
              (std::vector<Colour>{RoleColour(Role::String), RoleColour(Role::Keyword),
                                   RoleColour(Role::Keyword), RoleColour(Role::String), 77, 77}));
}

TEST(FirstWhere, TheRunsOnScreenComeFirstThenTheRestAfterThenBefore) {
    const std::vector<ColourRun> runs{{{0, 2}, 1}, {{5, 8}, 2}, {{10, 12}, 3}, {{20, 22}, 4}};
    const std::vector<ColourRun> order = FirstWhere(runs, {7, 11});
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].colour, 2u);
    EXPECT_EQ(order[1].colour, 3u);
    EXPECT_EQ(order[2].colour, 4u);
    EXPECT_EQ(order[3].colour, 1u);
}

}  // namespace
}  // namespace tamsor::highlight
