// The AI tool's output made text, at the sizes the panel allows: 8 MiB of UTF-8 cut to
// 2097152 code points, 4 MiB of Shift-JIS decoded, and a real child process (cat) echoing
// 4 MiB of standard input back through the combined output pipe.
#include <benchmark/benchmark.h>

#include <string>

#include "ai/cli.h"
#include "platform/process.h"

namespace {

using namespace tamsor;

std::string repeated(std::string_view unit, std::size_t bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes) s += unit;
    return s;
}

void BM_DecodeUtf8Truncated(benchmark::State& state) {
    const std::string out = repeated("answer 回答 line\n", 8u << 20);
    for (auto _ : state) benchmark::DoNotOptimize(ai::DecodeOutput(out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_DecodeUtf8Truncated)->Unit(benchmark::kMillisecond);

void BM_DecodeShiftJis(benchmark::State& state) {
    // "日本語の結果です" and a line break in Shift-JIS.
    const std::string out =
        repeated("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x8C\x8B\x89\xCA\x82\xC5\x82\xB7\r\n", 4u << 20);
    for (auto _ : state) benchmark::DoNotOptimize(ai::DecodeOutput(out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_DecodeShiftJis)->Unit(benchmark::kMillisecond);

void BM_SplitCommandLine(benchmark::State& state) {
    const std::string line = repeated("tool -p 'be brief' \"two words\" a'b c'd ", 4096);
    for (auto _ : state) benchmark::DoNotOptimize(ai::splitCLI(line));
}
BENCHMARK(BM_SplitCommandLine)->Unit(benchmark::kMicrosecond);

void BM_ChildEchoes4MiB(benchmark::State& state) {
    Result<std::string> cat = platform::FindProgram("cat");
    if (!cat.ok()) {
        state.SkipWithError("no cat on the search path");
        return;
    }
    const platform::ChildRun run{cat.value(), {}, repeated("0123456789abcdef", 4u << 20), ""};
    platform::StopSignal none;
    for (auto _ : state) {
        Result<platform::ChildExit> e = platform::RunChild(run, none);
        if (!e.ok() || e.value().output.size() != run.input.size()) {
            state.SkipWithError("the child did not echo its input");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * run.input.size()));
}
BENCHMARK(BM_ChildEchoes4MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
