// The find bar on a 32 MiB text through the in-memory port: one find step that wraps around
// (the worst case: the only match lies just before the caret) and replacing every occurrence,
// literal and as a regular expression (goal: 0.5 s for some 600,000 matches in 32 Mi units).
// The port copies the whole text on each step, as the rich edit port does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "find/find.h"
#include "find/matcher.h"
#include "port/memory_port.h"

namespace {

using namespace tamsor;

constexpr std::size_t kSize = 32u << 20;

// 32 MiB of short lines with letter case mixed, one "needle" near the start.
std::u16string bigText() {
    const std::u16string line = u"The quick brown Fox jumps over the lazy dog 0123456789\r";
    std::u16string text;
    text.reserve(kSize / 2 + line.size());
    text += u"needle\r";
    while (text.size() * 2 < kSize) text += line;
    return text;
}

void BM_FindNextWrapping(benchmark::State& state) {
    port::MemoryPort p(bigText());
    for (auto _ : state) {
        p.Select(10, 10);  // after the only match: the search runs to the end and wraps
        benchmark::DoNotOptimize(find::FindNext(p, u"NEEDLE", false));
    }
}
BENCHMARK(BM_FindNextWrapping)->Unit(benchmark::kMillisecond);

void BM_FindNextNearby(benchmark::State& state) {
    port::MemoryPort p(bigText());
    p.Select(0, 0);
    for (auto _ : state) benchmark::DoNotOptimize(find::FindNext(p, u"fox", false));
}
BENCHMARK(BM_FindNextNearby)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
    const std::u16string text = bigText();
    for (auto _ : state) {
        state.PauseTiming();
        port::MemoryPort p(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(find::ReplaceAll(p, u"lazy", u"sleepy"));
    }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

/// About 32 Mi units in rows of 44, "fox" in four rows of five: some 600,000 matches.
const std::u16string& foxText() {
    static const std::u16string text = [] {
        std::u16string out;
        out.reserve(32u << 20);
        for (std::uint32_t row = 0; out.size() < (32u << 20); ++row) {
            out += row % 5 == 4 ? u"the quick brown dog jumps over the lazy owl"
                                : u"the quick brown fox jumps over the lazy dog";
            out += u'\r';
        }
        return out;
    }();
    return text;
}

// Replace all of "fox" by "cat" (or a regular expression doing the same) in a fresh port, the
// caret in the middle: one replacement, one undo step.
void ReplaceAllFox(benchmark::State& state, bool regex) {
    int count = 0;
    const find::Matcher m(regex ? u"f(o)x" : u"fox", find::Options{true, false, regex});
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<port::MemoryPort>(foxText());
        p->Select(p->Length() / 2, p->Length() / 2);
        state.ResumeTiming();
        count = regex ? find::ReplaceAllWith(*p, m, u"c$1t").count
                      : find::ReplaceAll(*p, u"fox", u"cat");
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["matches"] = count;
}
BENCHMARK_CAPTURE(ReplaceAllFox, literal, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReplaceAllFox, regex, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
