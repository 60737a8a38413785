// Cost of single Vim commands on a 32 MiB document through the in-memory port, after the first
// command has built the snapshot: a motion, x, dd, p, a rectangle change, and ., text objects,
// f, J, >>, gUU, Ctrl+A, % and a named register, *, replace mode. Each must stay
// under 16 ms; the engine patches its snapshot with its own edits instead of rebuilding it.
// Over the whole text: :%s on every match (goal under 0.5 s) and a macro of 100 changes
// (under 100 ms). The first command after the text was changed outside the engine (typing,
// a paste, replace all of the find bar, the control's undo): under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "find/find.h"
#include "keybind/map.h"
#include "keybind/notation.h"
#include "keybind/resolver.h"
#include "port/memory_port.h"
#include "port/services.h"
#include "routing/router.h"
#include "text/utf.h"
#include "vim/key_engine.h"

namespace {

using namespace tamsor;

/// About 32 MiB (UTF-8) of rows of varying length, Japanese and ASCII, as the control holds
/// it: UTF-16 units with CR line breaks.
const std::u16string& Document() {
    static const std::u16string text = [] {
        const char* pieces[] = {
            "これは日本語の文章です。漢字とかな、カタカナを含みます。",
            "int main(void) { return value + 42; }",
            "\tindented line with ASCII words only",
            "mixed 日本語 and English words in one row",
        };
        std::string out;
        out.reserve(33u << 20);
        std::uint32_t seed = 1;
        while (out.size() < (32u << 20)) {
            seed = seed * 1103515245u + 12345u;
            const int parts = 1 + static_cast<int>((seed >> 16) % 3);
            for (int i = 0; i < parts; ++i) {
                seed = seed * 1103515245u + 12345u;
                out += pieces[(seed >> 16) % 4];
            }
            out += "\r";
        }
        return text::Utf8ToUtf16(out);
    }();
    return text;
}

class NoServices final : public port::Services {
public:
    void Beep() override {}
    void ShowMessage(std::string_view) override {}
    void ModeChanged() override {}
    std::optional<std::uint32_t> SetClipboard(std::u16string_view) override { return {}; }
    std::optional<port::ClipboardText> GetClipboard() override { return {}; }
    std::uint32_t ClipboardSequence() override { return 0; }
};

/// One tab on the big document, the caret in the middle, the snapshot already built by a
/// first command.
struct Editor {
    port::MemoryPort port{Document()};
    NoServices services;
    vim::Register reg;
    vim::VimState state;
    vim::Context context{port, services, reg, 1, &Map()};

    static const keybind::Map& Map() {
        static const keybind::Map map = keybind::Map::New(keybind::ApplicationCommands()).value();
        return map;
    }

    explicit Editor(bool firstCommand = true) {
        port.Select(port.Length() / 2, port.Length() / 2);
        if (firstCommand) Run({"line-start"});
    }
    void Run(std::initializer_list<const char*> ids) {
        for (const char* id : ids) benchmark::DoNotOptimize(vim::vimCommand(state, context, id));
    }
    /// A key through the whole pipeline; a key passed on in insert mode is typed as the
    /// control would.
    void Key(const char* stroke, const char* typed) {
        vim::KeyEngine engine(state, context);
        const routing::Decision d{routing::Outcome::OfferEngine, commands::kCmdNone,
                                  vim::BindingScope(state.mode)};
        const routing::KeyOutcome o = routing::OfferToEngine(
            d, {stroke, typed, 1}, &engine, held, &Map(),
            [this](const routing::HeldText& h) { port.Type(text::Utf8ToUtf16(h.text)); });
        if (!o.consume) port.Type(text::Utf8ToUtf16(typed));
    }
    struct StillClock final : routing::Clock {
        std::uint64_t NowMs() const override { return 0; }
    } clock;
    routing::HeldKeys held{clock};
};

// The first command of a tab builds the snapshot from the port's whole text.
void FirstCommand(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>(false);
        state.ResumeTiming();
        e->Run({"line-start"});
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first command after a change made outside the engine: typing a character or pasting
// 2000 units into the control (which tells what changed), replace all of the find bar, the
// control's undo of that typing, and typing the control cannot tell (the text is read again,
// into the snapshot's own memory).
enum class Outside { Typing, Paste, ReplaceAll, Undo, Untold };

void FirstCommandAfter(benchmark::State& state, Outside change) {
    Editor e;
    const std::u16string paste(2000, u'p');
    bool there = true;
    for (auto _ : state) {
        state.PauseTiming();
        e.Run({"line-start"});  // the snapshot is current
        switch (change) {
            case Outside::Typing:
                e.port.Type(u"t");
                break;
            case Outside::Paste:
                e.port.Type(paste);
                break;
            case Outside::ReplaceAll:
                find::ReplaceAll(e.port, there ? u"value" : u"eulav", there ? u"eulav" : u"value");
                there = !there;
                break;
            case Outside::Undo:
                e.port.Type(u"u");
                e.Run({"line-start"});
                e.port.Undo();
                break;
            case Outside::Untold:
                e.port.Type(u"t", false);
                break;
        }
        state.ResumeTiming();
        e.Run({"line-end"});
    }
}
BENCHMARK_CAPTURE(FirstCommandAfter, typing, Outside::Typing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstCommandAfter, paste, Outside::Paste)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstCommandAfter, replace_all, Outside::ReplaceAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(FirstCommandAfter, undo, Outside::Undo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstCommandAfter, untold_typing, Outside::Untold)->Unit(benchmark::kMillisecond);

// j and k by turns, so the caret stays in the middle.
void Motion(benchmark::State& state) {
    Editor e;
    bool down = true;
    for (auto _ : state) {
        e.Run({down ? "down" : "up"});
        down = !down;
    }
}
BENCHMARK(Motion)->Unit(benchmark::kMillisecond);

void WordMotion(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.Run({"word-next"});
}
BENCHMARK(WordMotion)->Unit(benchmark::kMillisecond);

void DeleteChar(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.Run({"delete-char"});
}
BENCHMARK(DeleteChar)->Unit(benchmark::kMillisecond);

void DeleteLine(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.Run({"delete", "delete"});
}
BENCHMARK(DeleteLine)->Unit(benchmark::kMillisecond);

void PasteLine(benchmark::State& state) {
    Editor e;
    e.Run({"yank", "yank"});
    for (auto _ : state) e.Run({"paste-after"});
}
BENCHMARK(PasteLine)->Unit(benchmark::kMillisecond);

// Ctrl+V j j l c z z Esc through the key pipeline: the deletion, the typing the control does
// (followed, not rebuilt) and the copy into the other rows; eight keys per iteration.
void BlockChangeKeys(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        for (const char* key : {"Ctrl+V", "J", "J", "L", "C"}) e.Key(key, "");
        e.Key("Z", "z");
        e.Key("Z", "z");
        e.Key("Esc", "");
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BlockChangeKeys)->Unit(benchmark::kMillisecond);

// The two keys of that sequence that edit, timed alone: c over the three-row rectangle, and
// Esc copying the typed text into the other rows.
void BlockChange(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* key : {"Ctrl+V", "J", "J", "L"}) e.Key(key, "");
        state.ResumeTiming();
        e.Key("C", "");
        state.PauseTiming();
        e.Key("Z", "z");
        e.Key("Z", "z");
        e.Key("Esc", "");
        state.ResumeTiming();
    }
}
BENCHMARK(BlockChange)->Unit(benchmark::kMillisecond);

void BlockInsertFinish(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* key : {"Ctrl+V", "J", "J", "L", "C"}) e.Key(key, "");
        e.Key("Z", "z");
        e.Key("Z", "z");
        state.ResumeTiming();
        e.Key("Esc", "");
    }
}
BENCHMARK(BlockInsertFinish)->Unit(benchmark::kMillisecond);

// The commands of one key or a few that came with repeat, character search, text objects,
// joins, indent, case, Ctrl+A and the named registers, each through the key pipeline.
void Keys(Editor& e, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [stroke, typed] : keys) e.Key(stroke, typed);
}

void RepeatChange(benchmark::State& state) {
    Editor e;
    Keys(e, {{"C", ""}, {"I", ""}, {"W", ""}, {"Z", "z"}, {"Esc", ""}});
    for (auto _ : state) {
        state.PauseTiming();
        e.Key("W", "");
        state.ResumeTiming();
        e.Key(".", ".");
    }
}
BENCHMARK(RepeatChange)->Unit(benchmark::kMillisecond);

void DeleteInnerWord(benchmark::State& state) {
    Editor e;
    for (auto _ : state) Keys(e, {{"D", ""}, {"I", ""}, {"W", "w"}});
}
BENCHMARK(DeleteInnerWord)->Unit(benchmark::kMillisecond);

void ChangeInnerParens(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        Keys(e, {{"C", ""}, {"I", ""}, {"(", "("}});
        state.PauseTiming();
        Keys(e, {{"Esc", ""}, {"J", ""}});
        state.ResumeTiming();
    }
}
BENCHMARK(ChangeInnerParens)->Unit(benchmark::kMillisecond);

void FindChar(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        Keys(e, {{"F", ""}, {"E", "e"}});
        state.PauseTiming();
        e.Key("J", "");
        state.ResumeTiming();
    }
}
BENCHMARK(FindChar)->Unit(benchmark::kMillisecond);

void JoinRows(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.Key("Shift+J", "J");
}
BENCHMARK(JoinRows)->Unit(benchmark::kMillisecond);

void IndentRow(benchmark::State& state) {
    Editor e;
    for (auto _ : state) Keys(e, {{">", ">"}, {">", ">"}});
}
BENCHMARK(IndentRow)->Unit(benchmark::kMillisecond);

void UpperCaseRow(benchmark::State& state) {
    Editor e;
    for (auto _ : state) Keys(e, {{"G", ""}, {"Shift+U", "U"}, {"Shift+U", "U"}});
}
BENCHMARK(UpperCaseRow)->Unit(benchmark::kMillisecond);

void Increment(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.Key("Ctrl+A", "");
}
BENCHMARK(Increment)->Unit(benchmark::kMillisecond);

void MatchPair(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.Key("%", "%");
}
BENCHMARK(MatchPair)->Unit(benchmark::kMillisecond);

void NamedYankAndPut(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        Keys(e,
             {{"\"", "\""}, {"A", "a"}, {"Y", ""}, {"Y", ""}, {"\"", "\""}, {"A", "a"}, {"P", ""}});
    }
}
BENCHMARK(NamedYankAndPut)->Unit(benchmark::kMillisecond);

// * on the word under the caret: the next whole-word match, a few rows on.
void WordSearch(benchmark::State& state) {
    Editor e;
    e.Run({"word-next"});
    for (auto _ : state) e.Key("*", "*");
}
BENCHMARK(WordSearch)->Unit(benchmark::kMillisecond);

// R, two characters replaced, Esc.
void ReplaceMode(benchmark::State& state) {
    Editor e;
    for (auto _ : state) Keys(e, {{"Shift+R", "R"}, {"X", "x"}, {"Y", "y"}, {"Esc", ""}});
}
BENCHMARK(ReplaceMode)->Unit(benchmark::kMillisecond);

// :%s/a/b/g over the whole text (one replacement and one undo step); the counter gives the
// matches.
void SubstituteAll(benchmark::State& state) {
    std::int64_t matches = 0;
    for (const char16_t c : Document()) matches += c == u'a' ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>();
        state.ResumeTiming();
        for (const char* k : {":", "%", "S", "/", "A", "/", "B", "/", "G"}) {
            e->Key(k, keybind::Literal(k).text.c_str());
        }
        e->Key("Enter", "");
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(SubstituteAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100@a of a macro that deletes a character and goes down a row: 100 changes.
void MacroOf100Changes(benchmark::State& state) {
    Editor e;
    Keys(e, {{"Q", "q"}, {"A", "a"}, {"X", "x"}, {"J", "j"}, {"Q", "q"}});
    for (auto _ : state) {
        Keys(e, {{"1", "1"}, {"0", "0"}, {"0", "0"}, {"@", "@"}, {"A", "a"}});
    }
}
BENCHMARK(MacroOf100Changes)->Unit(benchmark::kMillisecond);

// The same 100 changes typed key by key, for comparison.
void TypedOf100Changes(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) Keys(e, {{"X", "x"}, {"J", "j"}});
    }
}
BENCHMARK(TypedOf100Changes)->Unit(benchmark::kMillisecond);

// The in-memory port's own share of every command above: placing the caret, which finds the
// caret's line by counting line breaks from the start (a rich edit control knows its lines).
void PortSelect(benchmark::State& state) {
    Editor e;
    const port::Pos16 middle = e.port.Length() / 2;
    for (auto _ : state) e.port.Select(middle, middle);
}
BENCHMARK(PortSelect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
