// Cost of one Emacs command on a 32 MiB document through the in-memory port, after the first
// command has read the text: a motion, a kill, a yank, an incremental-search step, and the
// not-found search that scans the whole text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "emacs/engine.h"
#include "port/memory_port.h"
#include "replay/recording_services.h"

namespace {

using namespace tamsor;

/// About 32 Mi units of ASCII and Japanese rows, CR line breaks; "needle" on every 1000th row.
std::u16string BigText() {
    const std::u16string rows[] = {
        u"int main(void) { return value + 42; } // a line of code",
        u"これは日本語の文章です。漢字とかな、カタカナを含みます。",
        u"\tindented line with ASCII words only and some more words",
    };
    std::u16string out;
    out.reserve(32u << 20);
    for (std::uint32_t row = 0; out.size() < (32u << 20); ++row) {
        out += rows[row % 3];
        if (row % 1000 == 999) out += u" needle";
        out += u'\r';
    }
    return out;
}

/// One tab on a 32 MiB view with the caret in the middle and the text already read.
struct Tab {
    Tab() : view(BigText()) {
        const port::Pos16 middle = view.Length() / 2;
        view.Select(middle, middle);
        run("beginning-of-line");  // the first command reads the text
    }
    emacs::Effect run(std::string_view id) {
        emacs::Context ctx{view, services, shared};
        return state.Run(ctx, id);
    }
    port::MemoryPort view;
    replay::RecordingServices services;
    emacs::Shared shared;
    emacs::State state;
};

Tab& TheTab() {
    static Tab tab;
    return tab;
}

void FirstCommand(benchmark::State& st) {
    Tab& tab = TheTab();
    for (auto _ : st) {
        emacs::State fresh;  // a tab the engine has not seen: the text is read once
        emacs::Context ctx{tab.view, tab.services, tab.shared};
        fresh.Run(ctx, "forward-char");
    }
    st.SetLabel("the first command reads the whole text");
}
BENCHMARK(FirstCommand)->Unit(benchmark::kMillisecond);

void Motion(benchmark::State& st) {
    Tab& tab = TheTab();
    bool down = true;
    for (auto _ : st) {
        tab.run(down ? "next-line" : "previous-line");
        tab.run("forward-word");
        tab.run("backward-word");
        down = !down;
    }
    st.SetLabel("next-line or previous-line, forward-word, backward-word");
}
BENCHMARK(Motion)->Unit(benchmark::kMillisecond);

void Kill(benchmark::State& st) {
    Tab& tab = TheTab();
    for (auto _ : st) {
        tab.run("kill-line");  // the chain joins the kills, the text shrinks by a row each time
    }
    st.SetLabel("kill-line in the middle");
}
BENCHMARK(Kill)->Unit(benchmark::kMillisecond);

void Yank(benchmark::State& st) {
    Tab& tab = TheTab();
    tab.shared.ring.Push("a killed row of text\r");
    for (auto _ : st) {
        tab.run("yank");
        tab.run("forward-char");  // ends the yank so that the next is a fresh one
    }
    st.SetLabel("yank in the middle");
}
BENCHMARK(Yank)->Unit(benchmark::kMillisecond);

void SearchStep(benchmark::State& st) {
    Tab& tab = TheTab();
    tab.run("search-forward");
    tab.shared.search.Change(tab.view, u"needle");
    for (auto _ : st) {
        benchmark::DoNotOptimize(tab.shared.search.Key(tab.view, "Ctrl+S", u"needle"));
    }
    tab.shared.search.Key(tab.view, "Esc", u"needle");
    st.SetLabel("Ctrl+S to the next match, 1000 rows on");
}
BENCHMARK(SearchStep)->Unit(benchmark::kMillisecond);

void SearchNotFound(benchmark::State& st) {
    Tab& tab = TheTab();
    tab.run("beginning-of-buffer");
    tab.run("search-forward");
    for (auto _ : st) {
        benchmark::DoNotOptimize(tab.shared.search.Change(tab.view, u"absent"));
    }
    tab.shared.search.Key(tab.view, "Esc", u"absent");
    st.SetLabel("a needle that is nowhere: the whole text is scanned");
}
BENCHMARK(SearchNotFound)->Unit(benchmark::kMillisecond);

// The commands added to the first table, each after the first command, in the middle of the
// text. Each run leaves the text as long as it was or moves on through it.
void Command(benchmark::State& st, const char* setup, const char* id) {
    Tab& tab = TheTab();
    // Once untimed: an earlier benchmark's undo leaves the text to be read again.
    if (*setup) tab.run(setup);
    tab.run(id);
    for (auto _ : st) {
        if (*setup) tab.run(setup);
        tab.run(id);
    }
    st.SetLabel(std::string(*setup ? std::string(setup) + ", " : "") + id);
}
BENCHMARK_CAPTURE(Command, upcase_word, "", "upcase-word")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, capitalize_word, "backward-word", "capitalize-word")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, transpose_words, "", "transpose-words")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, transpose_lines, "", "transpose-lines")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, just_one_space, "forward-word", "just-one-space")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, back_to_indentation, "next-line", "back-to-indentation")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, forward_sexp, "", "forward-sexp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, backward_sexp, "", "backward-sexp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, pop_mark, "set-mark", "universal-argument")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, undo_then_redo, "undo", "undo-redo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Command, goto_line, "universal-argument", "goto-line")
    ->Unit(benchmark::kMillisecond);

/// About 32 Mi units in rows of 44, "fox" in four rows of five: some 600,000 matches.
std::u16string FoxText() {
    std::u16string out;
    out.reserve(32u << 20);
    for (std::uint32_t row = 0; out.size() < (32u << 20); ++row) {
        out += row % 5 == 4 ? u"the quick brown dog jumps over the lazy owl"
                            : u"the quick brown fox jumps over the lazy dog";
        out += u'\r';
    }
    return out;
}

void QueryReplaceAll(benchmark::State& st) {
    port::MemoryPort view(FoxText());
    replay::RecordingServices services;
    emacs::Shared shared;
    emacs::State state;
    emacs::Context ctx{view, services, shared};
    state.Run(ctx, "beginning-of-buffer");  // the first command reads the text
    bool forth = true;
    std::int64_t matches = 0;
    for (auto _ : st) {
        // Alt+% fox Enter cat Enter ! from the start (and back again the next time).
        view.Select(0, 0);
        state.Run(ctx, "query-replace");
        emacs::Minibuffer& m = shared.minibuffer;
        m.Key(view, services, "Enter", forth ? u"fox" : u"cat");
        m.Key(view, services, "Enter", forth ? u"cat" : u"fox");
        m.Key(view, services, "!", u"");
        matches = static_cast<std::int64_t>(std::stoll(services.messages.back()));
        forth = !forth;
    }
    st.SetLabel("query-replace ! over " + std::to_string(matches) + " matches");
}
BENCHMARK(QueryReplaceAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
