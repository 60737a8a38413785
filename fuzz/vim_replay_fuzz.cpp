// Fuzzes the Vim mode end to end without a window: random texts, selections, register contents
// and key sequences through the replay runner (the routing decision, the held keys with the
// binding map, the engine, the stand-in control). After every key the text stays well formed,
// the selection lies inside it on code point boundaries, and a snapshot the engine still holds
// as current equals one built afresh from the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "keybind/notation.h"
#include "replay/vim_runner.h"
#include "replay_input.h"
#include "vim/text.h"

using namespace tamsor;

namespace {

std::u32string codePoints(std::u16string_view units) {
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (fuzz::HighSurrogate(units[i]) && i + 1 < units.size() &&
            fuzz::LowSurrogate(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c == U'\r' ? U'\n' : c);
    }
    return out;
}

/// The strokes of the keyboard modes and those of the Vim commands that take an argument or a
/// symbol key: repeat, character search and its repeats, case, indent, brackets, quotes.
const std::vector<std::string>& vimStrokes() {
    static const std::vector<std::string> strokes = [] {
        std::vector<std::string> out = fuzz::Strokes();
        constexpr std::string_view written[] = {
            ".",       ";",       ",",       "~",       ">",       "<",       "%",       "{",
            "}",       "(",       ")",       "[",       "\"",      "'",       "`",       "Shift+W",
            "Shift+B", "Shift+E", "Shift+F", "Shift+T", "Shift+H", "Shift+M", "Shift+L", "Shift+U"};
        for (const std::string_view w : written) {
            const auto canonical = keybind::Sequence(w);
            FUZZ_CHECK(static_cast<bool>(canonical));
            out.push_back(canonical.value());
        }
        return out;
    }();
    return strokes;
}

std::vector<std::string> consumeVimStrokes(FuzzedDataProvider& in, std::size_t most) {
    const auto count = in.ConsumeIntegralInRange<std::size_t>(0, most);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        keys.push_back(vimStrokes()[in.ConsumeIntegral<std::uint8_t>() % vimStrokes().size()]);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    replay::VimReplay s;
    const int visible = in.ConsumeIntegralInRange<int>(1, 30);
    s.tabs = in.ConsumeIntegralInRange<int>(1, 3);
    const auto kind = in.ConsumeIntegralInRange<int>(0, 2);
    const std::u16string start = fuzz::ControlText(in.ConsumeRandomLengthString(2048));
    const std::u16string registerText = fuzz::ControlText(in.ConsumeRandomLengthString(64));
    const port::Selection sel = fuzz::ConsumeSelection(in, start);
    const std::vector<std::string> keys = consumeVimStrokes(in, 96);

    s.port = port::MemoryPort(start);
    s.port.SetVisibleLines(visible);
    s.port.Select(sel.anchor, sel.caret);
    if (!registerText.empty()) {
        s.reg.Mode = static_cast<vim::SelectionKind>(kind);
        const std::u32string cps = codePoints(registerText);
        if (s.reg.Mode == vim::SelectionKind::Block) {
            std::size_t from = 0;
            for (std::size_t at; (at = cps.find(U'\n', from)) != std::u32string::npos;
                 from = at + 1) {
                s.reg.Rows.push_back(cps.substr(from, at - from));
            }
            s.reg.Rows.push_back(cps.substr(from));
        } else {
            s.reg.Rows.push_back(cps);
        }
    }
    const bool wellFormed = fuzz::WellFormed(start);

    // A failed property prints the case first: the start, the register and the keys so far.
    std::size_t sent = 0;
    const auto explain = [&] {
        std::fprintf(stderr, "start (units):");
        for (const char16_t u : start) std::fprintf(stderr, " %04X", static_cast<unsigned>(u));
        std::fprintf(stderr,
                     "\nselection %d-%d, register kind %d (units):", static_cast<int>(sel.anchor),
                     static_cast<int>(sel.caret), kind);
        for (const char16_t u : registerText) std::fprintf(stderr, " %04X", unsigned{u});
        std::fprintf(stderr, "\nkeys:");
        for (std::size_t i = 0; i < sent; ++i) std::fprintf(stderr, " %s", keys[i].c_str());
        std::fprintf(stderr, "\n");
    };
#define REPLAY_CHECK(cond)    \
    do {                      \
        if (!(cond)) {        \
            explain();        \
            FUZZ_CHECK(cond); \
        }                     \
    } while (0)

    for (const std::string& key : keys) {
        s.Key(key);
        ++sent;
        const std::u16string& units = s.port.units();
        if (wellFormed) REPLAY_CHECK(fuzz::WellFormed(units));
        const port::Selection now = s.port.GetSelection();
        REPLAY_CHECK(fuzz::ValidPosition(units, now.anchor));
        REPLAY_CHECK(fuzz::ValidPosition(units, now.caret));
        if (s.state.text && s.state.revision == s.port.Revision()) {
            REPLAY_CHECK(*s.state.text == vim::Snapshot(vim::NewText16(units)));
        }
    }
#undef REPLAY_CHECK
    // TAMSOR_FUZZ_EXPLAIN=1 prints every case, e.g. to see what a slow input does.
    if (std::getenv("TAMSOR_FUZZ_EXPLAIN")) {
        explain();
        std::fprintf(stderr, "final text: %zu units\n", s.port.units().size());
    }
    return 0;
}
