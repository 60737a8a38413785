/*
 * Checks the conversion of Markdown into visual text and the merge that puts an edited visual text
 * back into the Markdown source. MarkdownToVisual yields the text without marks plus one prefix
 * per line; the merge gets the source, that visual text, the edited text and the prefixes, and
 * gives untouched lines their source form again. Fixed tables pin down single rules first. Seeded
 * random documents then test broader properties, using splitAtLF and joinLF to compare line by
 * line. The last test chains two merges, feeding the result of the first into the second.
 */
#include "structured/markdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tamsor::structured {
namespace {

// At most one prefix comes off, so "> - quoted item" keeps its "- ". A task box belongs to the
// prefix only with a space, x or X inside; "- [y] " therefore gives up just "- ". Seven hashes, a
// missing space after the mark or leading spaces mean no prefix, and the line stays whole.
TEST(MarkdownToVisual, TakesOffOneLinePrefix) {
    struct Case {
        std::string line;
        std::string visual;
        std::string prefix;
    } cases[] = {
        {"## Title", "Title", "## "},
        {"###### six", "six", "###### "},
        {"####### seven", "####### seven", ""},
        {"#NoSpace", "#NoSpace", ""},
        {"- [x] done", "done", "- [x] "},
        {"* [ ] open", "open", "* [ ] "},
        {"+ [X] Done", "Done", "+ [X] "},
        {"- [y] not a task", "[y] not a task", "- "},
        {"- item", "item", "- "},
        {"* item", "item", "* "},
        {"+ item", "item", "+ "},
        {"-item", "-item", ""},
        {"  - indented", "  - indented", ""},
        {"> - quoted item", "- quoted item", "> "},
        {">no space", ">no space", ""},
        {"12. twelve", "twelve", "12. "},
        {"1) paren", "1) paren", ""},
        // \d is ASCII only: Arabic-Indic and fullwidth digits are no list number
        {"\xD9\xA1\xD9\xA2. x", "\xD9\xA1\xD9\xA2. x", ""},
        {"\xEF\xBC\x91. x", "\xEF\xBC\x91. x", ""},
        // the prefix is taken before inline marks are looked at
        {"- **Bold** item", "Bold item", "- "},
        {"# *", "*", "# "},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const VisualMarkdown got = MarkdownToVisual(c.line);
        EXPECT_EQ(got.Text, c.visual) << c.line;
        // An ASSERT, because the next line reads element 0. A line without a prefix, even an empty
        // one, still has an entry, the empty string.
        ASSERT_EQ(got.Prefixes.size(), 1u) << c.line;
        EXPECT_EQ(got.Prefixes[0], c.prefix) << c.line;
    }
}

// A bold run needs content: "****" stays, while "*****" is "**", "*", "**" and leaves "*". In
// "***x***" the opening "**" takes "*x" up to the next "**", and the last star remains, giving
// "*x*". A run whose two marks differ is kept and passed over as a whole; otherwise "**a__b**"
// would lose its inner stars as italics.
TEST(MarkdownToVisual, RemovesInlineMarksLeftToRight) {
    struct Case {
        std::string line;
        std::string visual;
    } cases[] = {
        {"a **bold** b *it* c `code` d", "a bold b it c code d"},
        {"__under__", "under"},
        {"**mixed__ stays", "**mixed__ stays"},
        {"__mixed** stays", "__mixed** stays"},
        {"**a** and **b**", "a and b"},
        // a code span's content is not scanned again
        {"`a*b*c` and `**x**`", "a*b*c and **x**"},
        {"*a**b*", "ab"},
        {"***x***", "*x*"},
        {"*****", "*"},
        {"****", "****"},
        {"**", "**"},
        {"* not italic", "not italic"},  // the bullet is a prefix
        {"x * y * z", "x  y  z"},
        {"``", "``"},
        {"a_b_c snake_case", "a_b_c snake_case"},
        // the shortest bold run, closed by either mark
        {"**a** b**", "a b**"},
        {"**a__b**", "**a__b**"},
        // a lone CR or form feed is an ordinary character inside a line
        {"a **b\rc** d", "a b\rc d"},
        {"a *b\rc* d", "a b\rc d"},
        {"**b\fc**", "b\fc"},
        {"## \xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97 **\xE5\xA4\xAA\xE5\xAD\x97**",
         "\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97 \xE5\xA4\xAA\xE5\xAD\x97"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkdownToVisual(c.line).Text, c.visual) << c.line;
    }
}

// Inline marks pair up within one line only, so a bold run split by a line end keeps its stars. CR
// LF counts as a line end and comes out as LF, while the lone CR before "f" stays in its line.
TEST(MarkdownToVisual, WorksLineByLine) {
    const VisualMarkdown got = MarkdownToVisual("# a\r\n- **b\r\nc** d\n\n> `e`\rf\n");
    EXPECT_EQ(got.Text, "a\n**b\nc** d\n\ne\rf\n");
    // Six entries for five line ends: the text after the final LF is a line too, though empty.
    EXPECT_EQ(got.Prefixes, (std::vector<std::string>{"# ", "- ", "", "", "> ", ""}));
    // Empty input is one empty line, not zero lines, so prefixes and lines stay equal in number.
    EXPECT_EQ(MarkdownToVisual("").Prefixes, std::vector<std::string>{""});
}

// Takes the visual text and the prefixes from the source itself, so a table case has to state only
// the source and the edit.
std::string merge(const std::string& source, const std::string& edited) {
    const VisualMarkdown v = MarkdownToVisual(source);
    return MergeVisualMarkdown(source, v.Text, edited, v.Prefixes);
}

// An unchanged line gets its source line back with its inline marks; a changed one gets its old
// prefix plus the text as typed. In "- a **b**" edited to "a b c" the result is "- a b c". A line
// of white space alone gets no prefix, and a CR before LF is dropped before comparing, so "A\r\nB"
// still finds "A" unchanged.
TEST(MergeVisualMarkdown, PutsEditsBackLineByLine) {
    struct Case {
        std::string name;
        std::string source;
        std::string edited;
        std::string want;
    } cases[] = {
        {"unedited", "# T\n- **a** `b`\n\n1. *c*", "T\na b\n\nc", "# T\n- **a** `b`\n\n1. *c*"},
        {"heading text changed", "## Old\ntext", "New\ntext", "## New\ntext"},
        {"changed line loses its inline marks", "Some **bold** words", "Some bold words here",
         "Some bold words here"},
        {"changed line keeps its prefix", "- a **b**", "a b c", "- a b c"},
        {"heading and list item changed in place", "# A\n- b **c**\nd", "A2\nb c2\nd",
         "# A2\n- b c2\nd"},
        {"blank edited line gets no prefix", "# T\nx", " \t\nx", " \t\nx"},
        {"ideographic space is blank too", "# T", "\xE3\x80\x80", "\xE3\x80\x80"},
        {"emptied text", "# T\n- x", "", ""},
        {"CR LF in the edited text", "# A\n- b", "A\r\nB", "# A\n- B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merge(c.source, c.edited), c.want) << c.name;
    }
}

// Lines are matched by their text and not by position or order alone, so a moved block keeps its
// marks. Every visual line of the document is different, which leaves one possible source line for
// each. Where "one it" becomes "one it!" and "added", the first new line takes over the "- " and
// the second gets no prefix.
TEST(MergeVisualMarkdown, InsertedDeletedAndMovedLinesLeaveEveryOtherLineAsItWas) {
    const std::string doc =
        "# Title\n\nSome **bold** text\n- one *it*\n- two `code`\n> quote\n## Sub\n1. first\n2. "
        "second";
    struct Case {
        std::string name;
        std::string edited;
        std::string want;
    } cases[] = {
        {"line inserted above the list",
         "Title\n\nSome bold text\nnew line\none it\ntwo code\nquote\nSub\nfirst\nsecond",
         "# Title\n\nSome **bold** text\nnew line\n- one *it*\n- two `code`\n> quote\n## Sub\n1. "
         "first\n2. second"},
        {"line inserted at the top",
         "top\nTitle\n\nSome bold text\none it\ntwo code\nquote\nSub\nfirst\nsecond",
         "top\n" + doc},
        {"heading deleted", "\nSome bold text\none it\ntwo code\nquote\nSub\nfirst\nsecond",
         "\nSome **bold** text\n- one *it*\n- two `code`\n> quote\n## Sub\n1. first\n2. second"},
        {"two lines deleted in the middle", "Title\n\nSome bold text\nquote\nSub\nfirst\nsecond",
         "# Title\n\nSome **bold** text\n> quote\n## Sub\n1. first\n2. second"},
        {"block moved down", "Title\n\nSome bold text\nquote\nSub\nfirst\nsecond\none it\ntwo code",
         "# Title\n\nSome **bold** text\n> quote\n## Sub\n1. first\n2. second\n- one *it*\n- two "
         "`code`"},
        {"block moved up", "Sub\nfirst\nTitle\n\nSome bold text\none it\ntwo code\nquote\nsecond",
         "## Sub\n1. first\n# Title\n\nSome **bold** text\n- one *it*\n- two `code`\n> quote\n2. "
         "second"},
        {"two lines swapped",
         "Title\n\nSome bold text\ntwo code\none it\nquote\nSub\nfirst\nsecond",
         "# Title\n\nSome **bold** text\n- two `code`\n- one *it*\n> quote\n## Sub\n1. first\n2. "
         "second"},
        {"item changed and a line added after it",
         "Title\n\nSome bold text\none it!\nadded\ntwo code\nquote\nSub\nfirst\nsecond",
         "# Title\n\nSome **bold** text\n- one it!\nadded\n- two `code`\n> quote\n## Sub\n1. "
         "first\n2. second"},
        {"blank line inserted",
         "Title\n\nSome bold text\n\none it\ntwo code\nquote\nSub\nfirst\nsecond",
         "# Title\n\nSome **bold** text\n\n- one *it*\n- two `code`\n> quote\n## Sub\n1. "
         "first\n2. second"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merge(doc, c.edited), c.want) << c.name;
    }
}

TEST(MergeVisualMarkdown, LinesBeyondThePrefixesOrTheSourceGetNoSourceLine) {
    // An unchanged line needs a source line at its position; otherwise it is new text.
    EXPECT_EQ(MergeVisualMarkdown("a", "a\nb", "a\nb", {"", "- "}), "a\n- b");
    // There is one prefix and one source line for three edited lines, so "b" and "c" come back as
    // typed.
    EXPECT_EQ(MergeVisualMarkdown("# a", "a", "a\nb\nc", {"# "}), "# a\nb\nc");
}

// Markdown documents built from the pieces that matter to the patterns.
std::string generateDocument(std::mt19937& rng) {
    // The empty string stands here three times to make lines without a prefix more frequent, 3 in
    // 23. Entries such as "####### ", "#x " and "3) " look like prefixes but are not, and "> - "
    // holds two, of which only the first may come off.
    static const std::vector<std::string> prefixes = {
        "",     "",     "",    "# ",     "## ",    "###### ", "####### ", "#x ",
        "- ",   "* ",   "+ ",  "- [ ] ", "* [x] ", "+ [X] ",  "- [y] ",   "> ",
        "> - ", "  - ", "1. ", "12. ",   "3) ",    "-",       ">"};
    // Lone marks are mixed with complete runs, so lines also get unclosed, overlapping and
    // mismatched marks.
    static const std::vector<std::string> pieces = {"word",
                                                    " ",
                                                    "  ",
                                                    "**",
                                                    "__",
                                                    "*",
                                                    "`",
                                                    "_",
                                                    "\r",
                                                    "\t",
                                                    "\xE6\x97\xA5\xE6\x9C\xAC",
                                                    "x**y",
                                                    "**b**",
                                                    "*i*",
                                                    "`c`",
                                                    "__u__",
                                                    "**m__",
                                                    "# ",
                                                    "- ",
                                                    "1. ",
                                                    "\xC2\xA0"};
    // Uses the engine's output with a plain modulo instead of a standard distribution, whose
    // results may differ between libraries. A seed thus gives the same documents everywhere, and a
    // failure can be repeated.
    auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
    std::string doc;
    const unsigned lines = 1 + rng() % 12;
    for (unsigned l = 0; l < lines; ++l) {
        if (l > 0) doc += '\n';
        doc += pick(prefixes);
        // Zero to eight pieces; zero gives lines that consist of a prefix alone or are blank.
        const unsigned count = rng() % 9;
        for (unsigned k = 0; k < count; ++k) doc += pick(pieces);
        // A CR before the LF would be read as part of the line end and not come back, which would
        // break the byte-for-byte comparison with the source. The empty check is needed because
        // the first line may have neither prefix nor pieces.
        if (!doc.empty() && doc.back() == '\r')
            doc += '.';  // line ends stay LF: no CR right before an LF
    }
    return doc;
}

// Gives one element more than there are LFs, so "" becomes one empty line and "a\n" becomes "a"
// and "". A CR stays in its line.
std::vector<std::string> splitAtLF(const std::string& s) {
    std::vector<std::string> lines(1);
    for (char c : s) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

TEST(MergeVisualMarkdown, PropertyUneditedVisualTextGivesBackTheSource) {
    std::mt19937 rng(20240611);
    for (int n = 0; n < 400; ++n) {
        const std::string source = generateDocument(rng);
        const VisualMarkdown v = MarkdownToVisual(source);
        const std::vector<std::string> sourceLines = splitAtLF(source);
        const std::vector<std::string> visualLines = splitAtLF(v.Text);
        // Both sizes must agree before the loop uses one index for lines and prefixes.
        ASSERT_EQ(v.Prefixes.size(), sourceLines.size()) << source;
        ASSERT_EQ(visualLines.size(), sourceLines.size()) << source;
        for (std::size_t i = 0; i < sourceLines.size(); ++i) {
            // rfind with position 0 can match only at the start, so this asks whether the source
            // line begins with its prefix; an empty prefix passes.
            EXPECT_EQ(sourceLines[i].rfind(v.Prefixes[i], 0), 0u) << source;
        }
        ASSERT_EQ(MergeVisualMarkdown(source, v.Text, v.Text, v.Prefixes), source) << source;
    }
}

TEST(MergeVisualMarkdown, PropertyOneEditedLineChangesThatLineOnly) {
    std::mt19937 rng(7);
    for (int n = 0; n < 300; ++n) {
        const std::string source = generateDocument(rng);
        const VisualMarkdown v = MarkdownToVisual(source);
        std::vector<std::string> lines = splitAtLF(v.Text);
        const std::size_t at = rng() % lines.size();
        // No generated piece contains "edited", so the new line cannot equal another visual line
        // and be taken for a moved one. It also makes a blank line non-blank, so its prefix must
        // be kept.
        lines[at] += " edited";
        std::string edited;
        for (std::size_t i = 0; i < lines.size(); ++i) edited += (i ? "\n" : "") + lines[i];

        const std::vector<std::string> got =
            splitAtLF(MergeVisualMarkdown(source, v.Text, edited, v.Prefixes));
        const std::vector<std::string> sourceLines = splitAtLF(source);
        ASSERT_EQ(got.size(), sourceLines.size()) << source;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The edited line is its prefix plus the visual text, without its former inline marks.
            // The others must match the source exactly, even when several visual lines are equal.
            const std::string want = i == at ? v.Prefixes[i] + lines[i] : sourceLines[i];
            EXPECT_EQ(got[i], want) << source << " line " << i;
        }
    }
}

// Visual lines that are all different (apart from blank ones), so that an untouched line can
// only stand for its own source line.
std::string generateDistinctDocument(std::mt19937& rng) {
    static const std::vector<std::string> prefixes = {"",       "",   "# ",   "### ", "- ",
                                                      "* [x] ", "> ", "12. ", "  - "};
    // The % is a placeholder for the line's number.
    static const std::vector<std::string> bodies = {"plain %",  "**bold** %",    "*it* %",
                                                    "`code` %", "__u__ % **b**", "% x**y"};
    std::string doc;
    const unsigned lines = 1 + rng() % 30;
    for (unsigned l = 0; l < lines; ++l) {
        if (l > 0) doc += '\n';
        // The LF is already written at this point, so skipping the rest leaves a real empty line.
        if (rng() % 6 == 0) continue;  // a blank line
        std::string body = bodies[rng() % bodies.size()];
        body.replace(body.find('%'), 1, "line" + std::to_string(l));
        doc += prefixes[rng() % prefixes.size()] + body;
    }
    return doc;
}

// Reverses splitAtLF: LFs go between lines only, so the count survives a round trip.
std::string joinLF(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

TEST(MergeVisualMarkdown, PropertyInsertedAndDeletedLinesLeaveTheOthersUnchanged) {
    std::mt19937 rng(4242);
    for (int n = 0; n < 500; ++n) {
        const std::string source = generateDistinctDocument(rng);
        const VisualMarkdown v = MarkdownToVisual(source);
        const std::vector<std::string> sourceLines = splitAtLF(source);
        // The same whole-line edits on the visual lines and on a list of where each line came
        // from: a source line (its index) or typing (-1).
        std::vector<std::string> visual = splitAtLF(v.Text);
        std::vector<long> origin;
        for (std::size_t i = 0; i < visual.size(); ++i) origin.push_back(static_cast<long>(i));
        const unsigned edits = 1 + rng() % 4;
        for (unsigned k = 0; k < edits; ++k) {
            // The last remaining line is not deleted. An empty list and a single blank line both
            // join to "", which splits into one line, so the counts could not agree.
            if (rng() % 2 == 0 || visual.size() == 1) {
                // The extra 1 lets a line be inserted after the last one.
                const auto at = static_cast<std::ptrdiff_t>(rng() % (visual.size() + 1));
                visual.insert(visual.begin() + at,
                              "inserted " + std::to_string(n) + "." + std::to_string(k));
                // Each edit goes to both lists at the same index; otherwise origin would point to
                // the wrong source lines below.
                origin.insert(origin.begin() + at, -1);
            } else {
                const auto at = static_cast<std::ptrdiff_t>(rng() % visual.size());
                visual.erase(visual.begin() + at);
                origin.erase(origin.begin() + at);
            }
        }
        const std::string edited = joinLF(visual);
        const std::vector<std::string> got =
            splitAtLF(MergeVisualMarkdown(source, v.Text, edited, v.Prefixes));
        ASSERT_EQ(got.size(), visual.size()) << source << "\n--- edited ---\n" << edited;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Blank lines can be mixed up with each other in matching, but that does no harm here,
            // since their source lines are all empty.
            if (origin[i] >= 0) {
                // Untouched: the source line byte for byte.
                EXPECT_EQ(got[i], sourceLines[static_cast<std::size_t>(origin[i])])
                    << source << "\n--- edited ---\n"
                    << edited;
                continue;
            }
            // Typed: as typed, or (where it took the place of a deleted line, which is a
            // changed line) after that line's prefix.
            const std::size_t cut = got[i].size() - visual[i].size();
            ASSERT_GE(got[i].size(), visual[i].size());
            EXPECT_EQ(got[i].substr(cut), visual[i]);
            const std::string prefix = got[i].substr(0, cut);
            // Accepts any prefix of the document, because the test does not track which deleted
            // line the typed one replaced.
            EXPECT_TRUE(prefix.empty() ||
                        std::find(v.Prefixes.begin(), v.Prefixes.end(), prefix) != v.Prefixes.end())
                << prefix;
        }
    }
}

// Insertions alone never add a prefix: every inserted line comes back as typed.
TEST(MergeVisualMarkdown, PropertyInsertedLinesComeBackAsTyped) {
    std::mt19937 rng(77);
    for (int n = 0; n < 300; ++n) {
        const std::string source = generateDistinctDocument(rng);
        const VisualMarkdown v = MarkdownToVisual(source);
        std::vector<std::string> visual = splitAtLF(v.Text);
        // The expected result starts as the source lines and receives the same insertions at the
        // same indices. Without deletions or changes there is no old line whose prefix an inserted
        // one could take.
        std::vector<std::string> want = splitAtLF(source);
        const unsigned inserts = 1 + rng() % 4;
        for (unsigned k = 0; k < inserts; ++k) {
            const auto at = static_cast<std::ptrdiff_t>(rng() % (visual.size() + 1));
            const std::string line = "new " + std::to_string(k);
            visual.insert(visual.begin() + at, line);
            want.insert(want.begin() + at, line);
        }
        EXPECT_EQ(MergeVisualMarkdown(source, v.Text, joinLF(visual), v.Prefixes), joinLF(want))
            << source;
    }
}

// The first edited text has to serve as the next base, because converting the merged Markdown
// again could give a different text: the typed "**in**" would lose its stars. The prefixes must be
// the returned ones, as the inserted line has shifted the lines against v.Prefixes.
TEST(MergeVisual, TheEditedTextAndTheReturnedPrefixesAreTheBaseOfTheNextMerge) {
    std::mt19937 rng(99);
    for (int n = 0; n < 300; ++n) {
        const std::string source = generateDistinctDocument(rng);
        const VisualMarkdown v = MarkdownToVisual(source);
        std::vector<std::string> visual = splitAtLF(v.Text);
        // A first edit: one line changed, one inserted.
        visual[rng() % visual.size()] += " changed";
        visual.insert(visual.begin() + static_cast<std::ptrdiff_t>(rng() % (visual.size() + 1)),
                      "typed **in**");
        const std::string first = joinLF(visual);
        const MergedMarkdown m = MergeVisual(source, v.Text, first, v.Prefixes);
        ASSERT_EQ(m.Text, MergeVisualMarkdown(source, v.Text, first, v.Prefixes));
        const std::vector<std::string> merged = splitAtLF(m.Text);
        // One prefix per merged line, typed lines included; m.Prefixes[at] below relies on it.
        ASSERT_EQ(m.Prefixes.size(), merged.size());
        // Nothing more edited: the merged text comes back.
        ASSERT_EQ(MergeVisualMarkdown(m.Text, first, first, m.Prefixes), m.Text) << source;
        // A second edit of one line: that line is its prefix and the new text, the rest stays.
        const std::size_t at = rng() % visual.size();
        visual[at] = "again " + std::to_string(n);
        std::vector<std::string> want = merged;
        // With the prefix "> " and n = 5 the line becomes "> again 5"; with an empty prefix it is
        // the new text alone.
        want[at] = m.Prefixes[at] + visual[at];
        EXPECT_EQ(MergeVisualMarkdown(m.Text, first, joinLF(visual), m.Prefixes), joinLF(want))
            << source;
    }
}

}  // namespace
}  // namespace tamsor::structured
