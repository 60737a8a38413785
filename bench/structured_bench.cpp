// Speed of the JSON, JSONL, XML and Markdown transformations on documents up to 32 MiB.
// Each runs at 2, 8 and 32 MiB: the time per byte must stay flat (linear cost).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "structured/json.h"
#include "structured/markdown.h"
#include "structured/xml.h"

namespace tamsor::structured {
namespace {

constexpr std::size_t kMiB = 1 << 20;

// Repeats a generated unit until the document reaches the wanted size.
template <class Unit>
std::string grow(std::size_t bytes, Unit unit) {
    std::string out;
    // Units are appended whole, so the result can pass the target by up to one unit. The spare
    // 4096 bytes hold that last unit without a reallocation as long as a unit is shorter than
    // that.
    out.reserve(bytes + 4096);
    for (std::size_t n = 0; out.size() < bytes; ++n) unit(out, n);
    return out;
}

const std::string& jsonDocument(std::size_t mib) {
    // The library may call a benchmark function several times for one size, and several benchmarks
    // share a document, so each size is built once. References into a std::map stay valid when
    // other sizes are added, which makes returning one sound.
    static std::map<std::size_t, std::string> cache;
    auto& doc = cache[mib];
    if (doc.empty()) {
        doc.push_back('[');
        doc += grow(mib * kMiB, [](std::string& out, std::size_t n) {
            // The comma goes before every element but the first, so the array has no trailing
            // comma and stays valid JSON.
            if (n > 0) out += ',';
            const std::string id = std::to_string(n);
            out += "{\"id\":";
            out += id;
            out += ",\"name\":\"item \\u00e9 \\\"";
            out += id;
            out +=
                "\\\"\",\"tags\":[\"a\",\"b\",[]],\"price\":-12.5e-3,"
                "\"ok\":true,\"next\":null,\"nested\":{\"x\":[1,2,{\"y\":{}}]}}";
        });
        doc += "]\n";
    }
    return doc;
}

const std::string& jsonlDocument(std::size_t mib) {
    static std::map<std::size_t, std::string> cache;
    auto& doc = cache[mib];
    if (doc.empty()) {
        doc = grow(mib * kMiB, [](std::string& out, std::size_t n) {
            out += "{\"id\":";
            out += std::to_string(n);
            out += ",\"v\":[1,2,3],\"s\":\"line\"}\r\n";
        });
    }
    return doc;
}

const std::string& xmlDocument(std::size_t mib) {
    static std::map<std::size_t, std::string> cache;
    auto& doc = cache[mib];
    if (doc.empty()) {
        // The root element declares the prefix x that every x:book below uses, and it is closed
        // after the units are added.
        doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog xmlns:x=\"urn:x\">\n";
        doc += grow(mib * kMiB, [](std::string& out, std::size_t n) {
            out += "  <x:book id=\"b";
            out += std::to_string(n);
            out +=
                "\" lang='ja'>\n    <title>T&amp;C &#x65E5;&#26412; <![CDATA[<raw>]]></title>"
                "<!-- note -->\n    <empty/><?pi data?>\n  </x:book>\n";
        });
        doc += "</catalog>\n";
    }
    return doc;
}

const std::string& markdownDocument(std::size_t mib) {
    static std::map<std::size_t, std::string> cache;
    auto& doc = cache[mib];
    if (doc.empty()) {
        doc = grow(mib * kMiB, [](std::string& out, std::size_t n) {
            out += "## Heading ";
            out += std::to_string(n);
            out +=
                "\n\nSome **bold** text, *italic*, `code` and __under__ marks.\n"
                "- [x] task with `a*b`\n  - nested bullet\n> quote **x__\n12. item\n\n";
        });
    }
    return doc;
}

// One 1 MiB-per-MiB line full of unclosed marks: the regular expressions must not backtrack
// over the rest of the line at every mark.
const std::string& markdownLongLine(std::size_t mib) {
    static std::map<std::size_t, std::string> cache;
    auto& doc = cache[mib];
    if (doc.empty()) {
        // The unit holds no line break, so the whole document is a single line however large it
        // grows; the index is ignored because every repeat is the same.
        doc = grow(mib * kMiB, [](std::string& out, std::size_t) {
            out += "word ** other __ text * and ` more ***x words **y";
        });
    }
    return doc;
}

void report(benchmark::State& state, std::size_t bytes) {
    // SetBytesProcessed wants the total over all iterations, from which the library works out the
    // rate. The counter shows the real input size, slightly above the nominal one because of the
    // overshoot in grow.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MiB"] = static_cast<double>(bytes) / kMiB;
}

void BM_FormatJSON(benchmark::State& state) {
    const std::string& doc = jsonDocument(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Result<std::string> out = FormatJSON(doc, "  ");
        // A refused document marks the run as failed; otherwise an early return would show up as a
        // very fast result.
        if (!out) state.SkipWithError(out.error().message().c_str());
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

void BM_FormatJSONLRecord(benchmark::State& state) {
    const std::string& doc = jsonlDocument(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        JSONLRecord out = FormatJSONLRecord(doc, 1LL << 40);  // clamped to the last line
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

void BM_ReplaceJSONLRecord(benchmark::State& state) {
    const std::string& doc = jsonlDocument(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // A record is about 37 bytes, so even 2 MiB holds over 50000 of them and record 1000
        // exists at every size. It lies near the front, with nearly all of the document after it.
        // The replacement spans several lines, while a stored record takes one.
        Result<std::string> out = ReplaceJSONLRecord(doc, 1000, "{\n  \"id\": 0,\n  \"v\": []\n}");
        if (!out) state.SkipWithError(out.error().message().c_str());
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

void BM_CompactJSON(benchmark::State& state) {
    const std::string& doc = jsonDocument(static_cast<std::size_t>(state.range(0)));
    // The indented input is prepared outside the loop. It is larger than the document it came
    // from, so the report below uses its size rather than doc.size().
    const std::string pretty = FormatJSON(doc, "  ").value();
    for (auto _ : state) {
        Result<std::string> out = CompactJSON(pretty);
        benchmark::DoNotOptimize(out);
    }
    report(state, pretty.size());
}

void BM_FormatXML(benchmark::State& state) {
    const std::string& doc = xmlDocument(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Result<std::string> out = FormatXML(doc);
        if (!out) state.SkipWithError(out.error().message().c_str());
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

void BM_MarkdownToVisual(benchmark::State& state) {
    const std::string& doc = markdownDocument(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        VisualMarkdown out = MarkdownToVisual(doc);
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

void BM_MarkdownToVisualLongLine(benchmark::State& state) {
    const std::string& doc = markdownLongLine(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        VisualMarkdown out = MarkdownToVisual(doc);
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

void BM_MergeVisualMarkdown(benchmark::State& state) {
    const std::string& doc = markdownDocument(static_cast<std::size_t>(state.range(0)));
    // The visual form is made once, before timing, so the loop measures only the merge of the
    // edited text back into the Markdown source.
    const VisualMarkdown visual = MarkdownToVisual(doc);
    // A line inserted at the top: every later line moves by one and is aligned again.
    std::string edited = "inserted line\n" + visual.Text;
    for (auto _ : state) {
        std::string out = MergeVisualMarkdown(doc, visual.Text, edited, visual.Prefixes);
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

// Scattered whole-line edits: every 500th line deleted, a line inserted after every 700th.
void BM_MergeVisualMarkdownScattered(benchmark::State& state) {
    const std::string& doc = markdownDocument(static_cast<std::size_t>(state.range(0)));
    const VisualMarkdown visual = MarkdownToVisual(doc);
    std::string edited;
    edited.reserve(visual.Text.size());
    std::size_t line = 0, start = 0;
    // The bound includes the text's size so that whatever follows the last line break, even an
    // empty line, is visited once. After that start is size + 1 and the loop ends; append would
    // throw for a start beyond the size.
    while (start <= visual.Text.size()) {
        std::size_t end = visual.Text.find('\n', start);
        if (end == std::string::npos) end = visual.Text.size();
        // Lines count from 0, so 499, 999 and so on are left out. The + 1 takes the line break
        // along; on the last line, which has none, append stops at the end of the text.
        if (line % 500 != 499) edited.append(visual.Text, start, end - start + 1);
        if (line % 700 == 699) edited += "typed " + std::to_string(line) + "\n";
        start = end + 1;
        ++line;
    }
    for (auto _ : state) {
        std::string out = MergeVisualMarkdown(doc, visual.Text, edited, visual.Prefixes);
        benchmark::DoNotOptimize(out);
    }
    report(state, doc.size());
}

// Starts with an arrow so that it chains onto BENCHMARK(...). The arguments are MiB, read back
// through state.range(0). Each step is four times the last, so with linear cost the time grows
// fourfold and the bytes per second stay level.
#define SIZES ->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FormatJSON) SIZES;
BENCHMARK(BM_CompactJSON) SIZES;
BENCHMARK(BM_FormatJSONLRecord) SIZES;
BENCHMARK(BM_ReplaceJSONLRecord) SIZES;
BENCHMARK(BM_FormatXML) SIZES;
BENCHMARK(BM_MarkdownToVisual) SIZES;
BENCHMARK(BM_MarkdownToVisualLongLine) SIZES;
BENCHMARK(BM_MergeVisualMarkdown) SIZES;
BENCHMARK(BM_MergeVisualMarkdownScattered) SIZES;

}  // namespace
}  // namespace tamsor::structured

// Defines main, hence its place after both namespaces are closed.
BENCHMARK_MAIN();
