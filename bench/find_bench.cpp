// The find bar on a 32 MiB text through the in-memory port: one find step that wraps around
// (the worst case: the only match lies just before the caret) and replacing every occurrence.
// The port copies the whole text on each step, as the rich edit port does.
#include <benchmark/benchmark.h>

#include <string>

#include "find/find.h"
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

}  // namespace

BENCHMARK_MAIN();
