// Cost of one Emacs command on a 32 MiB document through the in-memory port, after the first
// command has read the text: a motion, a kill, a yank, an incremental-search step, and the
// not-found search that scans the whole text. The first command after the text was changed
// outside the engine (goal: under 50 ms), incremental search typed key by key (the slowest key
// under 5 ms) and query-replace answered with ! (under 0.5 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "emacs/engine.h"
#include "find/find.h"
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

// The first command after a change made outside the engine: typing a character or pasting
// 2000 units into the control (which tells what changed), replace all of the find bar, the
// control's undo of that typing, and typing the control cannot tell (the text is read again).
enum class Outside { Typing, Paste, ReplaceAll, Undo, Untold };

void FirstCommandAfter(benchmark::State& st, Outside change) {
    Tab& tab = TheTab();
    const std::u16string paste(2000, u'p');
    bool there = true;
    for (auto _ : st) {
        st.PauseTiming();
        tab.run("forward-char");  // the copy is current
        switch (change) {
            case Outside::Typing:
                tab.view.Type(u"t");
                break;
            case Outside::Paste:
                tab.view.Type(paste);
                break;
            case Outside::ReplaceAll:
                find::ReplaceAll(tab.view, there ? u"needle" : u"eldeen",
                                 there ? u"eldeen" : u"needle");
                there = !there;
                break;
            case Outside::Undo:
                tab.view.Type(u"u");
                tab.run("forward-char");
                tab.view.Undo();
                break;
            case Outside::Untold:
                tab.view.Type(u"t", false);
                break;
        }
        st.ResumeTiming();
        tab.run("forward-char");
    }
}
BENCHMARK_CAPTURE(FirstCommandAfter, typing, Outside::Typing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstCommandAfter, paste, Outside::Paste)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstCommandAfter, replace_all, Outside::ReplaceAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(FirstCommandAfter, undo, Outside::Undo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstCommandAfter, untold_typing, Outside::Untold)->Unit(benchmark::kMillisecond);

// Incremental search typed key by key from the middle of the text, a needle that first
// matches and then fails: the time of the slowest key.
void SearchKeys(benchmark::State& st, const char16_t* needle) {
    Tab& tab = TheTab();
    const std::u16string whole(needle);
    for (auto _ : st) {
        const port::Pos16 middle = tab.view.Length() / 2;
        tab.view.Select(middle, middle);
        tab.run("search-forward");
        double slowest = 0;
        for (std::size_t k = 1; k <= whole.size(); ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(tab.shared.search.Change(tab.view, whole.substr(0, k)));
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - t0;
            slowest = std::max(slowest, spent.count());
        }
        tab.shared.search.Key(tab.view, "Esc", whole);
        st.SetIterationTime(slowest);
    }
    st.SetLabel("the slowest key");
}
BENCHMARK_CAPTURE(SearchKeys, ascii, u"needles and pins")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKeys, ascii_absent, u"zebra crossing")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKeys, japanese, u"日本人の文章")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchKeys, japanese_absent, u"東京の地図")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    bool one = true;
    for (auto _ : st) {
        // Two needles by turns, neither extending the other: each is searched in full.
        benchmark::DoNotOptimize(tab.shared.search.Change(tab.view, one ? u"absent" : u"zany"));
        one = !one;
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
