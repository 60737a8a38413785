// One colouring pass over 128 KiB of mixed text in each token set, as the window runs it on a
// timer: the control's units to the scan text, then every token's matches as UTF-16 spans.
// And the occurrence search for a word in the same text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "highlight/highlight.h"
#include "highlight/regex_tokens.h"
#include "text/utf.h"

namespace {

using namespace tamsor;

// Lines of the three kinds of text, picked at random (fixed seed) up to 128 KiB of UTF-8.
std::u16string mixed(const std::vector<std::string>& lines) {
    std::mt19937 rnd(1);
    std::string text;
    while (true) {
        const std::string& line = lines[rnd() % lines.size()];
        if (text.size() + line.size() + 1 > highlight::kMaxColourBytes) break;
        text += line;
        text += "\r\n";
    }
    return text::Utf8ToUtf16(text);
}

const std::vector<std::string> kCode = {
    "func add(a int, b int) int { return a + b } // sum of two",
    "if (count > 0x1F && name != \"alpha\") { total += 3.14; }",
    "def handle(self, item): return None  # python comment",
    "SELECT id, name FROM users WHERE age > 30 AND NOT deleted; -- sql",
    "/* block comment with if and return */ const x = `template ${y}`;",
    "let s = 'it\\'s'; var 変数 = 42; // 日本語のコメント",
    "#include <vector>",
    "    for (auto& item : items) { if (item.ok) continue; else break; }",
};
const std::vector<std::string> kMarkup = {
    "<div class=\"item\" id=\"n42\"><a href='x.html'>link</a> plain text</div>",
    "<!-- a comment -->",
    "<p>Some text with <b>bold</b> and a \"quote\" inside.</p>",
    "<img src=\"a.png\" alt=\"画像\"/>",
    "  <li data-x=\"1\">item</li>",
};
const std::vector<std::string> kMarkdown = {
    "# Heading one",
    "Text with **bold** words and a [link](http://example.com/page).",
    "- [x] done item",
    "- [ ] open item",
    "Plain paragraph text, 日本語も少し。",
    "### Third level",
};

void pass(benchmark::State& state, const char* language, const std::vector<std::string>& lines) {
    const std::u16string units = mixed(lines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(highlight::TokenPaints(language, highlight::ScanText(units)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(highlight::Utf8Length(units)));
}

void BM_ColourCode(benchmark::State& s) {
    pass(s, "C / C++", kCode);
}
void BM_ColourMarkup(benchmark::State& s) {
    pass(s, "HTML", kMarkup);
}
void BM_ColourMarkdown(benchmark::State& s) {
    pass(s, "Markdown", kMarkdown);
}
BENCHMARK(BM_ColourCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourMarkup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourMarkdown)->Unit(benchmark::kMillisecond);

// The scan text alone, the part of a pass that reads the whole text whatever the matches.
void BM_ScanText(benchmark::State& state) {
    const std::u16string units = mixed(kMarkdown);
    for (auto _ : state) benchmark::DoNotOptimize(highlight::ScanText(units));
}
BENCHMARK(BM_ScanText)->Unit(benchmark::kMicrosecond);

// The same passes through the regular-expression reference, for comparison.
void regexPass(benchmark::State& state, const char* language,
               const std::vector<std::string>& lines) {
    const std::string scan = highlight::ScanText(mixed(lines));
    for (auto _ : state) benchmark::DoNotOptimize(highlight::RegexTokenPaints(language, scan));
}
void BM_RegexColourCode(benchmark::State& s) {
    regexPass(s, "C / C++", kCode);
}
void BM_RegexColourMarkup(benchmark::State& s) {
    regexPass(s, "HTML", kMarkup);
}
void BM_RegexColourMarkdown(benchmark::State& s) {
    regexPass(s, "Markdown", kMarkdown);
}
BENCHMARK(BM_RegexColourCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexColourMarkup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexColourMarkdown)->Unit(benchmark::kMillisecond);

// 128 KiB of one unit repeated: texts where a backtracking matcher retries every start over the
// rest of the text (unclosed quotes behind escapes, block comments, link targets).
void repeated(benchmark::State& state, const char* language, const std::string& unit) {
    std::string text;
    while (text.size() + unit.size() <= highlight::kMaxColourBytes) text += unit;
    const std::u16string units = text::Utf8ToUtf16(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(highlight::TokenPaints(language, highlight::ScanText(units)));
    }
}
void BM_ColourUnclosedEscapedQuotes(benchmark::State& s) {
    repeated(s, "C / C++", "\\\" ");
}
void BM_ColourUnclosedBlockComments(benchmark::State& s) {
    repeated(s, "C / C++", "/* ");
}
void BM_ColourUnclosedLinkTargets(benchmark::State& s) {
    repeated(s, "Markdown", "[a](b ");
}
BENCHMARK(BM_ColourUnclosedEscapedQuotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourUnclosedBlockComments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourUnclosedLinkTargets)->Unit(benchmark::kMillisecond);

void BM_OtherOccurrences(benchmark::State& state) {
    const std::u16string units = highlight::RichTextUnits(std::u16string_view(mixed(kCode)));
    const auto at = static_cast<std::int32_t>(units.find(u"item"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            highlight::OtherOccurrences(units, at, at + 4, highlight::kMaxOccurrences));
    }
}
BENCHMARK(BM_OtherOccurrences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
