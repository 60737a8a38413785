// Colouring spans as readable snapshots, the rich-text form, the size limit and the occurrence
// search.
#include "highlight/highlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsor::highlight {
namespace {

// The text (UTF-8, LF breaks) coloured for the language, in the readable form.
std::string colour(const std::string& language, const std::string& text) {
    // The LF input first takes the control's form, one CR for each break, so the paints' offsets
    // index the same units that Snapshot prints. Snapshot writes a CR back as LF, which is why the
    // expected strings contain \n.
    const std::u16string units = RichTextUnits(std::string_view(text));
    return Snapshot(units, TokenPaints(language, ScanText(units)));
}

// One row of the table. The name becomes part of the test's name, so googletest needs it to be
// unique and made of letters, digits and underscores.
struct SnapshotCase {
    const char* name;
    const char* language;
    std::string text;
    std::string expected;
};

// Adds nothing of its own: TEST_P needs a fixture type derived from TestWithParam to hand each row
// to GetParam.
class ColourSnapshots : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(ColourSnapshots, PaintsTheTokensOfTheLanguage) {
    const SnapshotCase& c = GetParam();
    EXPECT_EQ(colour(c.language, c.text), c.expected);
}

const SnapshotCase kSnapshots[] = {
    // Code: keywords, numbers, strings, comments; later tokens win.
    {"KeywordsAndNumbers", "C / C++", "if (x == 0x1F) return 1.5;",
     "{kw:if} (x == {num:0x1F}) {kw:return} {num:1.5};"},
    {"KeywordInsideAString", "C / C++", "s = \"if return\"; else",
     "s = {str:\"if return\"}; {kw:else}"},
    {"SlashesInsideAStringStartAComment", "C / C++", "u = \"http://x\" + y;\nint z;",
     "u = {str:\"http:}{com://x\" + y;}\n{kw:int} z;"},
    {"HashLineInCode", "C / C++", "#include <stdio.h>\nint x = 1; # tail",
     "{com:#include <stdio.h>}\n{kw:int} x = {num:1}; {com:# tail}"},
    {"BlockCommentAcrossLines", "C / C++", "a /* if\n 2 */ b", "a {com:/* if\n 2 */} b"},
    {"UnclosedBlockCommentIsNoComment", "C / C++", "a /* if", "a /* {kw:if}"},
    {"EscapedQuoteStaysInTheString", "JavaScript", "\"a\\\"if\" + 'b\\'c'",
     "{str:\"a\\\"if\"} + {str:'b\\'c'}"},
    {"BackslashBeforeALineBreakEndsNoString", "C / C++", "\"a\\\nb\"", "\"a\\\nb\""},
    {"StringsRunAcrossLines", "Go", "x := \"a\nb\" `c\nd`", "x := {str:\"a\nb\"} {str:`c\nd`}"},
    {"KeywordAfterAJapaneseCharacter", "Go", "変数if値 return", "変数{kw:if}値 {kw:return}"},
    {"NoKeywordInsideAWord", "Go", "iffy _if if_ classic", "iffy _if if_ classic"},
    {"KeywordsAreCaseSensitive", "SQL", "SELECT a FROM t where b AND NULL -- c",
     "{kw:SELECT} a {kw:FROM} t where b {kw:AND} {kw:NULL} {com:-- c}"},
    {"NumberNeedsWordBoundaries", "Rust", "x1 = 12.5e3 + 0XfF", "x1 = {num:12}.5e3 + {num:0XfF}"},
    {"PythonLine", "Python", "def f(): return None  # note",
     "{kw:def} f(): {kw:return} {kw:None}  {com:# note}"},
    {"FormFeedInsideALineComment", "Shell", "# a\fb\nx", "{com:# a\fb}\nx"},
    {"CsvShownAsTextUsesTheCodeSet", "CSV", "1,\"true\",null", "{num:1},{str:\"true\"},{kw:null}"},
    {"AstralCharacterBeforeAToken", "C / C++", "\xF0\x9F\x98\x80 if \"s\"",
     "\xF0\x9F\x98\x80 {kw:if} {str:\"s\"}"},
    // Markup: tags, then strings, inside tags and out.
    {"AttributeStringInsideATag", "HTML", "<a href=\"x\">go</a>",
     "{tag:<a href=}{attr:\"x\"}{tag:>}go{tag:</a>}"},
    {"ApostropheRunsAcrossLines", "HTML", "<p>it's\nthe 'end</p>",
     "{tag:<p>}it{attr:'s\nthe '}end{tag:</p>}"},
    {"LoneApostropheIsNoString", "XML", "<p>it's</p>", "{tag:<p>}it's{tag:</p>}"},
    {"MarkupCommentAcrossLines", "XML", "<!-- a\n<b> -->c", "{tag:<!-- a\n<b> -->}c"},
    {"MarkupHasNoKeywords", "HTML", "if 12 // x", "if 12 // x"},
    // Markdown: headings, bold, links, task markers.
    {"MarkdownPieces", "Markdown",
     "# Title\ntext **bold** and [link](http://x)\n- [x] done\n  * [ ] open",
     "{md:# Title}\ntext {md:**bold**} and {md:[link](http://x)}\n{md:- [x] }done\n{md:  * [ ] "
     "}open"},
    {"SevenHashesAreNoHeading", "Markdown", "####### x\n#nospace", "####### x\n#nospace"},
    {"HeadingIndentMayCrossALineBreak", "Markdown", " \n# x", "{md: \n# x}"},
    {"VerticalTabIsNoIndent", "Markdown", "\v# x", "\v# x"},
    {"BoldStopsAtALineBreak", "Markdown", "**a\nb**", "**a\nb**"},
    // No tokens.
    {"PlainText", "Plain Text", "if (1) \"s\" // c", "if (1) \"s\" // c"},
};

// The generator turns the row's name into the test's suffix, so a failing row is reported by name
// rather than by index.
INSTANTIATE_TEST_SUITE_P(Highlight, ColourSnapshots, ::testing::ValuesIn(kSnapshots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TokenPaints, AstralCharacterShiftsLaterPositionsByTwo) {
    // The same line after a one-unit and after a two-unit character.
    const auto bmp = TokenPaints("Go", ScanText(u"\u00e9 if"));
    // The space is at 1 after the one-unit letter but at 2 after the emoji, so "if" moves from 2-4
    // to 3-5. Offsets counted in code points would give 2-4 both times, and offsets in UTF-8 bytes
    // would fit neither.
    const auto astral = TokenPaints("Go", ScanText(u"\U0001F600 if"));
    // The sizes are asserted, not merely expected, because the lines below index the vectors and a
    // failure has to stop the test first.
    ASSERT_EQ(bmp.size(), 1u);
    ASSERT_EQ(astral.size(), 1u);
    EXPECT_EQ(bmp[0].span, (Span{2, 4}));
    EXPECT_EQ(astral[0].span, (Span{3, 5}));
    // A two-unit character inside a match lengthens it by two.
    const auto inside = TokenPaints("Go", ScanText(u"\"\U0001F600\u3042\" if"));
    ASSERT_EQ(inside.size(), 2u);
    // The keyword comes first although it stands later in the text, as paints are grouped by
    // token. The string covers quote, two units of emoji, one unit of U+3042 and quote, which is
    // 0-5; the space is 5 and "if" is 6-8.
    EXPECT_EQ(inside[0], (Paint{{6, 8}, Role::Keyword}));
    EXPECT_EQ(inside[1], (Paint{{0, 5}, Role::String}));
}

TEST(TokenPaints, LineBreaksCountOneUnitWhateverTheirForm) {
    // Offsets are the control's: CR LF, CR and LF are each one position.
    for (const std::u16string units : {u"a\r\nif", u"a\rif", u"a\nif"}) {
        // Without folding CR LF into one break the first text would give 3-5 and its colours would
        // sit one position too far right in the control.
        const auto paints = TokenPaints("Go", ScanText(units));
        ASSERT_EQ(paints.size(), 1u);
        EXPECT_EQ(paints[0].span, (Span{2, 4}));
    }
}

TEST(TokenPaints, PaintsOrderedByTokenThenPosition) {
    const auto paints = TokenPaints("C / C++", "if 1 // c\nelse");
    // Both keywords precede the number and the comment even though "else" is last in the text.
    // Snapshot and PaintRuns let later paints win, so this order decides which colour an overlap
    // gets.
    const std::vector<Paint> expected = {{{0, 2}, Role::Keyword},
                                         {{10, 14}, Role::Keyword},
                                         {{3, 4}, Role::Number},
                                         {{5, 9}, Role::Comment}};
    EXPECT_EQ(paints, expected);
}

TEST(TokenPaints, AtMost1200MatchesPerToken) {
    std::string text;
    for (int i = 0; i < 1201; ++i) text += "7 ";
    const auto paints = TokenPaints("Go", text);
    ASSERT_EQ(paints.size(), kMaxMatchesPerToken);
    // Match number i starts at 2 * i, so the last one kept, index 1199, is at 2398-2399 and the
    // 1201st digit is dropped.
    EXPECT_EQ(paints.back().span, (Span{2 * 1199, 2 * 1199 + 1}));
    // Every token keeps its own count: 1200 keywords do not use up the numbers' share.
    std::string mixed;
    // With 1300 of each, both tokens reach their cap: indexes 0 to 1199 are keywords and index
    // 1200 is the first number.
    for (int i = 0; i < 1300; ++i) mixed += "if 1 ";
    const auto both = TokenPaints("Go", mixed);
    EXPECT_EQ(both.size(), 2 * kMaxMatchesPerToken);
    EXPECT_EQ(both[kMaxMatchesPerToken].role, Role::Number);
}

TEST(TokenPaints, UnterminatedStringsStayUnpainted) {
    // Each quote that is never closed costs a scan to the end; the pass still ends.
    std::string text;
    // Each round adds three units, so "if" starts at 900. The backslash escapes the quote after it
    // for a string opened by an earlier quote, so none of them is ever closed.
    for (int i = 0; i < 300; ++i) text += "\\\" ";
    text += "if";
    const auto paints = TokenPaints("C / C++", text);
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints[0], (Paint{{900, 902}, Role::Keyword}));
}

TEST(RichTextUnits, EveryBreakBecomesOneCR) {
    struct Case {
        std::u16string in, out;
    };
    // Only CR directly followed by LF is a single break. "\n\r" is therefore two breaks, and
    // "\r\r\n" is a lone CR and then a CR LF, also two.
    const Case cases[] = {
        {u"a\r\nb\nc\rd", u"a\rb\rc\rd"},
        {u"\r\n\r\n", u"\r\r"},
        {u"\n\r", u"\r\r"},
        {u"\r\r\n", u"\r\r"},
        {u"", u""},
        {u"\U0001F600\n", u"\U0001F600\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(RichTextUnits(std::u16string_view(c.in)), c.out);
    // From document text (UTF-8 with lone surrogates in three-byte form).
    EXPECT_EQ(RichTextUnits(std::string_view("x\r\n\xED\xA0\x80y\n")), u"x\r\xD800y\r");
}

TEST(ScanText, BreaksBecomeLFAndLengthsInUnitsStay) {
    EXPECT_EQ(ScanText(u"a\r\nb\rc\nd"), "a\nb\nc\nd");
    // U+FFFD takes three bytes in UTF-8 but one unit in UTF-16, just like the surrogate it
    // replaces, so the offsets after it do not shift.
    EXPECT_EQ(ScanText(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate: one unit either way
    EXPECT_EQ(ScanText(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // A low surrogate before a high one is not a pair, so each is replaced separately.
    EXPECT_EQ(ScanText(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ColourLimit, ExactlyAtTheBoundary) {
    struct Case {
        std::u16string text;
        bool coloured;
    };
    std::u16string ascii(kMaxColourBytes, u'a');
    std::u16string twoByte(kMaxColourBytes / 2, u'\u00e9');
    std::u16string astral;
    // This text reaches the limit exactly only if the limit is a multiple of four; otherwise the
    // row with one more letter could still fit and would fail.
    for (std::size_t i = 0; i < kMaxColourBytes / 4; ++i) astral += u"\U0001F600";
    // Three bytes are left free for U+3042, which fills them exactly, so the added CR is the one
    // byte too many.
    std::u16string mixed(kMaxColourBytes - 3, u'a');
    mixed += u"\u3042";
    std::u16string lone(1, u'\xD800');  // a lone surrogate counts as U+FFFD: three bytes
    lone.append(kMaxColourBytes - 3, u'a');
    const Case cases[] = {
        {ascii, true},  {ascii + u"a", false},  {twoByte, true}, {twoByte + u"a", false},
        {astral, true}, {astral + u"a", false}, {mixed, true},   {mixed + u"\r", false},
        {lone, true},   {lone + u"a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithinColourLimit(Utf8Length(c.text)), c.coloured) << c.text.size() << " units";
        // The check on the length alone never refuses a text that would be coloured.
        if (c.coloured) {
            // A unit needs at least one UTF-8 byte, so the unit count is a lower bound of the byte
            // count. It can rule a text out but cannot prove that it fits: the two-byte text plus
            // one letter passes here and still exceeds the limit.
            EXPECT_TRUE(MayBeWithinColourLimit(c.text.size())) << c.text.size();
        }
    }
    EXPECT_FALSE(MayBeWithinColourLimit(ascii.size() + 1));
}

struct OccurrenceCase {
    const char* name;
    std::u16string text;
    // Offsets in UTF-16 units, with the end exclusive. Some rows hold reversed, negative or too
    // large values on purpose, and these must give no spans.
    std::int32_t selStart, selEnd;
    int limit;
    std::vector<Span> expected;
};

class Occurrences : public ::testing::TestWithParam<OccurrenceCase> {};

TEST_P(Occurrences, MarksTheOtherOccurrences) {
    const OccurrenceCase& c = GetParam();
    EXPECT_EQ(OtherOccurrences(c.text, c.selStart, c.selEnd, c.limit), c.expected);
}

// The scan runs from the top and continues after each match, even one it skips. In "aaaaa" with
// 3-5 selected it takes 0-2, then meets 2-4, which overlaps the selection and is dropped; 1-3 is
// never tried. Comparison is by unit, so half a surrogate pair finds the same half at 3-4.
const OccurrenceCase kOccurrences[] = {
    {"OthersBeforeAndAfter", u"ab ab xab ab", 3, 5, 240, {{0, 2}, {7, 9}, {10, 12}}},
    {"CaseSensitive", u"Foo foo FOO foo", 4, 7, 240, {{12, 15}}},
    {"OverlappingTheSelectionSkipped", u"aaa", 1, 3, 240, {}},
    {"FourEqualLettersFirstTwoSelected", u"aaaa", 0, 2, 240, {{2, 4}}},
    {"ScanResumesAfterEachMatch", u"aaaaa", 3, 5, 240, {{0, 2}}},
    {"SelectionWithALineBreak", u"a\rb a\rb", 0, 3, 240, {}},
    {"SelectionWithALF", u"a\nb a\nb", 0, 3, 240, {}},
    {"EmptySelection", u"ab ab", 1, 1, 240, {}},
    {"ReversedSelection", u"ab ab", 2, 0, 240, {}},
    {"SelectionPastTheEnd", u"ab ab", 3, 6, 240, {}},
    {"NegativeStart", u"ab ab", -1, 2, 240, {}},
    {"NoLimit", u"ab ab", 0, 2, 0, {}},
    {"LimitCutsFromTheTop", u"x x x x", 6, 7, 2, {{0, 1}, {2, 3}}},
    {"AstralCharacters", u"\U0001F600x\U0001F600x", 2, 3, 240, {{5, 6}}},
    {"HalfASurrogatePair", u"\U0001F600 \U0001F600", 0, 1, 240, {{3, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Highlight, Occurrences, ::testing::ValuesIn(kOccurrences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OtherOccurrences, NeedleOf128UnitsMarksAndOf129Not) {
    for (std::size_t n : {kMaxNeedleUnits, kMaxNeedleUnits + 1}) {
        const std::u16string word(n, u'q');
        const std::u16string text = word + u" " + word;
        const auto spans = OtherOccurrences(text, 0, static_cast<std::int32_t>(n), kMaxOccurrences);
        if (n <= kMaxNeedleUnits) {
            // For 128 units the second word starts after the first and the space, at 129, and ends
            // at 257.
            EXPECT_EQ(spans, (std::vector<Span>{{static_cast<std::int32_t>(n + 1),
                                                 static_cast<std::int32_t>(2 * n + 1)}}));
        } else {
            EXPECT_TRUE(spans.empty());
        }
    }
}

TEST(OtherOccurrences, MarksTheFirst240Of241Others) {
    std::u16string text;
    for (int i = 0; i < 242; ++i) text += u"w ";
    const auto spans = OtherOccurrences(text, 0, 1, kMaxOccurrences);
    ASSERT_EQ(spans.size(), 240u);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // Word 0 is the selection, so the first marked word is word 1 at offset 2.
        const auto at = static_cast<std::int32_t>(2 * (i + 1));
        ASSERT_EQ(spans[i], (Span{at, at + 1}));
    }
    // Selecting the last one marks the first 240 from the top: the one before it stays unmarked.
    const auto fromEnd = OtherOccurrences(text, 2 * 241, 2 * 241 + 1, kMaxOccurrences);
    ASSERT_EQ(fromEnd.size(), 240u);
    EXPECT_EQ(fromEnd.front(), (Span{0, 1}));
    // The selected word is number 241, at 482. The limit is used up by words 0 to 239, so word 240
    // at 480 gets no mark.
    EXPECT_EQ(fromEnd.back(), (Span{2 * 239, 2 * 239 + 1}));
}

TEST(Snapshot, RunsOfOneRoleAndLaterPaintsWin) {
    const std::u16string units = u"abcdef";
    const std::vector<Paint> paints = {{{0, 4}, Role::Keyword}, {{2, 3}, Role::String}};
    // The string's paint splits the keyword's span, and the keyword resumes after it as a run of
    // its own.
    EXPECT_EQ(Snapshot(units, paints), "{kw:ab}{str:c}{kw:d}ef");
    EXPECT_EQ(Snapshot(u"a\rb", {{{0, 3}, Role::Comment}}), "{com:a\nb}");
}

TEST(PaintRuns, SameColoursWithoutOverlaps) {
    // Keywords inside a comment and a string: the runs give the snapshot the paints give, and
    // no two runs overlap or touch with one role.
    const std::u16string units = RichTextUnits(
        std::string_view("if (a) /* if else */ return \"for while\"; // x 1\nint y = 0x2;"));
    const auto paints = TokenPaints("C / C++", ScanText(units));
    const auto runs = PaintRuns(paints, units.size());
    EXPECT_EQ(Snapshot(units, runs), Snapshot(units, paints));
    // Keywords and a number hidden under the comments and the string vanish: twelve paints become
    // seven runs.
    EXPECT_LT(runs.size(), paints.size());
    for (std::size_t i = 1; i < runs.size(); ++i) {
        // Holding for every neighbouring pair, this also shows that the runs are sorted by
        // position.
        EXPECT_LE(runs[i - 1].span.End, runs[i].span.Start);
        if (runs[i - 1].span.End == runs[i].span.Start) {
            // Two runs that touch must differ in role, otherwise they should have been joined into
            // one.
            EXPECT_NE(runs[i - 1].role, runs[i].role);
        }
    }
    // Unpainted text yields no run, so a length of 5 without paints gives an empty list.
    EXPECT_TRUE(PaintRuns({}, 5).empty());
}

TEST(Palette, ColoursAreWindowsValues) {
    // Red is in the lowest byte and blue in the third, the layout of a Windows COLORREF, so the
    // hex digits read in reverse order of the arguments.
    EXPECT_EQ(Rgb(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_NE(EditorPalette(true).foreground, EditorPalette(false).foreground);
    EXPECT_EQ(EditorPalette(true).background, Rgb(24, 26, 29));
}

}  // namespace
}  // namespace tamsor::highlight
