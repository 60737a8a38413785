// Planning a colouring pass over 128 KiB of code after a one-unit edit: the shown colours follow
// the edit, the wanted colours come from the token runs, and the runs that differ are found.
// The shell does this before every slice series; it must stay far below a slice (40 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "highlight/highlight.h"
#include "highlight/shown.h"

namespace {

using namespace tamsor;

std::u16string code128k() {
    const std::u16string chunk =
        u"// Parses one record of the input and keeps the totals.\r"
        u"static int parse(const char* s) {\r"
        u"    if (s == nullptr) return -1;  /* nothing to read */\r"
        u"    int n = 0x1F; const char* name = \"record name\";\r"
        u"    return n > 42 ? n : 0;\r"
        u"}\r";
    std::u16string out;
    while (out.size() + chunk.size() < 131000) out += chunk;
    return out;
}

void BM_PlanAfterEdit(benchmark::State& state) {
    const std::u16string before = code128k();
    const std::size_t half = before.size() / 2;
    const std::u16string after =
        std::u16string(before, 0, half) + u'x' + std::u16string(before, half);
    const auto wantedFor = [](const std::u16string& units) {
        return highlight::WantedColours(
            highlight::PaintRuns(highlight::TokenPaints("C / C++", highlight::ScanText(units)),
                                 units.size()),
            units.size(), 1);
    };
    highlight::ShownColours painted;
    painted.forget(before);
    for (const highlight::ColourRun& r : painted.differences(wantedFor(before))) {
        painted.painted(r);
    }
    for (auto _ : state) {
        highlight::ShownColours shown = painted;
        shown.follow(after);
        const auto runs = highlight::FirstWhere(shown.differences(wantedFor(after)), {0, 4000});
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_PlanAfterEdit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
