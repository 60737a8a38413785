#include "structured/markdown.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tamsor::structured {
namespace {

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
        ASSERT_EQ(got.Prefixes.size(), 1u) << c.line;
        EXPECT_EQ(got.Prefixes[0], c.prefix) << c.line;
    }
}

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

TEST(MarkdownToVisual, WorksLineByLine) {
    const VisualMarkdown got = MarkdownToVisual("# a\r\n- **b\r\nc** d\n\n> `e`\rf\n");
    EXPECT_EQ(got.Text, "a\n**b\nc** d\n\ne\rf\n");
    EXPECT_EQ(got.Prefixes, (std::vector<std::string>{"# ", "- ", "", "", "> ", ""}));
    EXPECT_EQ(MarkdownToVisual("").Prefixes, std::vector<std::string>{""});
}

std::string merge(const std::string& source, const std::string& edited) {
    const VisualMarkdown v = MarkdownToVisual(source);
    return MergeVisualMarkdown(source, v.Text, edited, v.Prefixes);
}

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
        {"line inserted above a list", "Intro\n- one\n- two", "Intro\nnew\none\ntwo",
         "Intro\n- new\n- one\ntwo"},
        {"line deleted", "# A\n- b\nc", "A\nc", "# A\n- c"},
        {"blank edited line gets no prefix", "# T\nx", " \t\nx", " \t\nx"},
        {"ideographic space is blank too", "# T", "\xE3\x80\x80", "\xE3\x80\x80"},
        {"emptied text", "# T\n- x", "", ""},
        {"CR LF in the edited text", "# A\n- b", "A\r\nB", "# A\n- B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merge(c.source, c.edited), c.want) << c.name;
    }
}

TEST(MergeVisualMarkdown, LinesBeyondThePrefixesOrTheSourceGetNoSourceLine) {
    // An unchanged line needs a source line at its position; otherwise it is new text.
    EXPECT_EQ(MergeVisualMarkdown("a", "a\nb", "a\nb", {"", "- "}), "a\n- b");
    EXPECT_EQ(MergeVisualMarkdown("# a", "a", "a\nb\nc", {"# "}), "# a\nb\nc");
}

// Markdown documents built from the pieces that matter to the patterns.
std::string generateDocument(std::mt19937& rng) {
    static const std::vector<std::string> prefixes = {
        "",     "",     "",    "# ",     "## ",    "###### ", "####### ", "#x ",
        "- ",   "* ",   "+ ",  "- [ ] ", "* [x] ", "+ [X] ",  "- [y] ",   "> ",
        "> - ", "  - ", "1. ", "12. ",   "3) ",    "-",       ">"};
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
    auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
    std::string doc;
    const unsigned lines = 1 + rng() % 12;
    for (unsigned l = 0; l < lines; ++l) {
        if (l > 0) doc += '\n';
        doc += pick(prefixes);
        const unsigned count = rng() % 9;
        for (unsigned k = 0; k < count; ++k) doc += pick(pieces);
        if (!doc.empty() && doc.back() == '\r')
            doc += '.';  // line ends stay LF: no CR right before an LF
    }
    return doc;
}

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
        ASSERT_EQ(v.Prefixes.size(), sourceLines.size()) << source;
        ASSERT_EQ(visualLines.size(), sourceLines.size()) << source;
        for (std::size_t i = 0; i < sourceLines.size(); ++i) {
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
        lines[at] += " edited";
        std::string edited;
        for (std::size_t i = 0; i < lines.size(); ++i) edited += (i ? "\n" : "") + lines[i];

        const std::vector<std::string> got =
            splitAtLF(MergeVisualMarkdown(source, v.Text, edited, v.Prefixes));
        const std::vector<std::string> sourceLines = splitAtLF(source);
        ASSERT_EQ(got.size(), sourceLines.size()) << source;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::string want = i == at ? v.Prefixes[i] + lines[i] : sourceLines[i];
            EXPECT_EQ(got[i], want) << source << " line " << i;
        }
    }
}

}  // namespace
}  // namespace tamsor::structured
