// The table view's model on a 250000-row CSV: filling it, and committing one cell back into the
// text as a splice against rewriting the whole text with the writer.
#include <benchmark/benchmark.h>

#include <string>

#include "document/delimited.h"
#include "table/table.h"

namespace {

constexpr std::int64_t kRows = 250000;

// Records with quoted fields, a line break inside quotes and UTF-8, LF line ends.
std::string SampleCsv(std::int64_t rows) {
    std::string csv;
    for (std::int64_t i = 0; i < rows; ++i) {
        csv += std::to_string(i);
        csv +=
            ",plain field,\"quoted, with comma\",\"two\nlines\",\xE6\x97\xA5\xE6\x9C\xAC,\"say "
            "\"\"hi\"\"\"\n";
    }
    return csv;
}

void BM_TableFill(benchmark::State& state) {
    const std::string csv = SampleCsv(state.range(0));
    for (auto _ : state) {
        auto parsed = tamsor::table::Read(csv, false);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(csv.size()));
    state.counters["rows"] = static_cast<double>(state.range(0));
}

// One cell in the middle of the file, alternating between two values so that each commit
// changes the text.
void BM_TableCommitSplice(benchmark::State& state) {
    std::string csv = SampleCsv(kRows);
    auto parsed = tamsor::table::Read(csv, false).value();
    tamsor::table::Sheet sheet{csv, parsed.rows, parsed.layout};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        auto done = sheet.Commit(kRows / 2, 2, flip ? "edited, value" : "other");
        benchmark::DoNotOptimize(done);
    }
}

// The same edit stored in the rows and the whole text written again.
void BM_TableCommitRewrite(benchmark::State& state) {
    const std::string csv = SampleCsv(kRows);
    auto rows = tamsor::document::ParseDelimited(csv, false).value();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        std::vector<std::string> row = rows[kRows / 2].Strings();
        row[2] = flip ? "edited, value" : "other";
        rows.SetRow(kRows / 2, row);
        std::string text = tamsor::document::WriteDelimited(rows, false, "\n");
        benchmark::DoNotOptimize(text);
    }
}

}  // namespace

BENCHMARK(BM_TableFill)->Arg(25000)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableCommitSplice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableCommitRewrite)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
