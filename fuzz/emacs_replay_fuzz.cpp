// Fuzzes the Emacs mode end to end without a window: random texts, selections, clipboard and
// kill ring contents and key sequences through the replay runner (the routing decision, the
// held keys with the binding map, the engine, the incremental search, the stand-in control).
// The text stays well formed and the selection lies inside it on code point boundaries; the
// same case replayed again comes to the same result.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "port/editing_case.h"
#include "replay/replay.h"
#include "replay_input.h"

using namespace tamsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    port::EditingCase c;
    c.name = "fuzz";
    c.setup["visible-lines"] = std::to_string(in.ConsumeIntegralInRange<int>(1, 30));
    const std::string clipboard = in.ConsumeRandomLengthString(32);
    const std::string ring = in.ConsumeRandomLengthString(32);
    if (!clipboard.empty() && text::IsValidUtf8(clipboard)) c.setup["clipboard"] = clipboard;
    if (!ring.empty() && text::IsValidUtf8(ring)) c.setup["ring.0"] = ring;
    c.before.text = fuzz::ControlText(in.ConsumeRandomLengthString(2048));
    c.before.selection = fuzz::ConsumeSelection(in, c.before.text);
    if (in.ConsumeBool()) {
        port::Pos16 mark = in.ConsumeIntegralInRange<port::Pos16>(
            0, static_cast<port::Pos16>(c.before.text.size()));
        if (!fuzz::ValidPosition(c.before.text, mark)) --mark;
        c.setup["mark"] = std::to_string(mark);
    }
    c.keys = fuzz::ConsumeStrokes(in, 96);

    const bool wellFormed = fuzz::WellFormed(c.before.text);
    const replay::Outcome out = replay::RunnerFor("emacs")->Run(c);
    if (wellFormed) FUZZ_CHECK(fuzz::WellFormed(out.text));
    FUZZ_CHECK(fuzz::ValidPosition(out.text, out.selection.anchor));
    FUZZ_CHECK(fuzz::ValidPosition(out.text, out.selection.caret));

    const replay::Outcome again = replay::RunnerFor("emacs")->Run(c);
    FUZZ_CHECK(again.text == out.text && again.selection == out.selection && again.log == out.log);
    return 0;
}
