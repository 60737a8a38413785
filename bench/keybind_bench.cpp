// How long building the binding map from the 150-row command table takes (start-up, and every
// change in the binding editor), with and without overrides, and resolving one stroke.
#include <benchmark/benchmark.h>

#include "keybind/map.h"
#include "keybind/overrides_file.h"
#include "keybind/resolver.h"

namespace {

using namespace tamsor::keybind;

void BM_NewDefaultMap(benchmark::State& state) {
    // The command table is fetched once before the loop, so the timing covers Map::New alone.
    const auto commands = ApplicationCommands();
    for (auto _ : state) {
        auto m = Map::New(commands);
        benchmark::DoNotOptimize(m);
    }
    // Items are table rows, so the reported rate is rows bound per second, not maps built.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(commands->size()));
}
BENCHMARK(BM_NewDefaultMap)->Unit(benchmark::kMicrosecond);

void BM_NewMapFromFileText(benchmark::State& state) {
    const auto commands = ApplicationCommands();
    const std::string json = R"({
  "emacs": {"forward-char": "", "kill-line": "Alt+K", "beginning-of-buffer": "Ctrl+X <"},
  "insert": {"normal": "J K"},
  "normal": {"left": "Ctrl+H", "write": ": W W Enter"}
})";
    for (auto _ : state) {
        // Parsing sits inside the timed loop on purpose: the figure runs from file text to
        // finished map.
        auto overrides = ParseOverrides(json);
        auto m = Map::New(commands, overrides.value());
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_NewMapFromFileText)->Unit(benchmark::kMicrosecond);

void BM_ResolveSequence(benchmark::State& state) {
    const auto m = Map::New(ApplicationCommands()).value();
    // The resolver outlives the loop and takes both strokes in order, so whatever it keeps from
    // Ctrl+X is there when Ctrl+S arrives. One iteration is two Feed calls, so the reported time
    // is for the pair.
    Resolver r;
    for (auto _ : state) {
        auto a = r.Feed(m, "emacs", "Ctrl+X", "");
        auto b = r.Feed(m, "emacs", "Ctrl+S", "");
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_ResolveSequence);

}  // namespace

// This expands to main, so it has to stand outside the namespace.
BENCHMARK_MAIN();
