// Fuzzes the routing decision over every input it depends on, raw and as built from key
// notation strokes: the answer is total and repeatable, a command outcome names a command, only
// the document view of a tab in a keyboard mode (not in table mode) is offered to an engine and
// then in a scope of that mode, only the find bar's fields offer the search, the AI panel keeps
// all but its run key, and below the engine step the answer is the program-wide shortcut.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_check.h"
#include "keybind/notation.h"
#include "routing/decision.h"
#include "routing/key_input.h"

using namespace tamsor;
using routing::Outcome;
using routing::Role;

namespace {

// The names the Vim engine gives its modes, and "" for a tab that has not been in Vim mode.
constexpr const char* kVimModes[] = {"",       "normal",      "insert",
                                     "visual", "visual-line", "visual-block"};

void check(const routing::KeyInput& in) {
    const routing::Decision d = routing::Decide(in);
    FUZZ_CHECK(d == routing::Decide(in));
    switch (d.outcome) {
        case Outcome::PassOn:
            FUZZ_CHECK(d.command == commands::kCmdNone && d.scope.empty());
            break;
        case Outcome::Command:
            FUZZ_CHECK(d.command != commands::kCmdNone && d.scope.empty());
            break;
        case Outcome::OfferSearch:
            FUZZ_CHECK(in.hasTab && (in.role == Role::FindField || in.role == Role::ReplaceField));
            FUZZ_CHECK(d.scope.empty());
            break;
        case Outcome::OfferEngine:
            FUZZ_CHECK(in.hasTab && in.role == Role::DocumentView && !in.table &&
                       in.mode != settings::KeyMode::Windows);
            if (in.mode == settings::KeyMode::Emacs) {
                FUZZ_CHECK(d.scope == "emacs");
            } else {
                FUZZ_CHECK(d.scope == "normal" || d.scope == "insert" || d.scope == "visual");
            }
            FUZZ_CHECK(d.command == routing::ShortcutDecision(in).command);
            break;
    }
    if (in.role == Role::AIInputField || in.role == Role::AIOtherControl) {
        const bool run = in.role == Role::AIInputField && in.ctrl && in.vk == routing::kVkEnter;
        FUZZ_CHECK(run ? d.command == commands::kCmdAIRun : d.outcome == Outcome::PassOn);
    }
    if (!in.hasTab && in.role != Role::FormatEditor && in.role != Role::AIInputField) {
        FUZZ_CHECK(d.outcome == Outcome::PassOn);
    }
    if (in.hasTab && in.role == Role::OtherView) FUZZ_CHECK(d == routing::ShortcutDecision(in));
    const routing::Decision shortcut = routing::ShortcutDecision(in);
    FUZZ_CHECK(shortcut.outcome == Outcome::PassOn || shortcut.outcome == Outcome::Command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    routing::KeyInput key;
    key.role = static_cast<Role>(in.ConsumeIntegralInRange<int>(0, 8));
    key.mode = static_cast<settings::KeyMode>(in.ConsumeIntegralInRange<int>(0, 2));
    key.hasTab = in.ConsumeBool();
    key.table = in.ConsumeBool();
    key.vimMode = kVimModes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kVimModes) - 1)];
    const bool fromStroke = in.ConsumeBool();
    if (fromStroke) {
        // A key as the notation writes it, with the code and modifiers the shell would read.
        const auto stroke = keybind::Sequence(in.ConsumeRandomLengthString(24));
        if (!stroke || stroke.value().empty() || stroke.value().find(' ') != std::string::npos)
            return 0;
        routing::KeyInput made = routing::KeyInputFor(stroke.value(), key.role, key.mode);
        made.hasTab = key.hasTab;
        made.table = key.table;
        made.vimMode = key.vimMode;
        check(made);
    } else {
        key.vk = in.ConsumeIntegralInRange<int>(0, 0xFF);
        key.ctrl = in.ConsumeBool();
        key.shift = in.ConsumeBool();
        key.alt = in.ConsumeBool();
        key.rightAlt = in.ConsumeBool();
        check(key);
    }
    return 0;
}
