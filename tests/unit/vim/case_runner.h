// Runs Vim keys on an in-memory port the way the shell does: the resolver in the mode's scope,
// the engine, and the control typing what the engine passes on in insert mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keybind/map.h"
#include "keybind/notation.h"
#include "keybind/resolver.h"
#include "port/memory_port.h"
#include "port/services.h"
#include "text/utf.h"
#include "vim/feed.h"

namespace tamsor::vim::testing {

/// Services that record what the engine asked for.
class RecordingServices final : public port::Services {
public:
    void Beep() override { calls.push_back("beep"); }
    void ShowMessage(std::string_view text) override {
        calls.push_back("message " + std::string(text));
    }
    void ModeChanged() override { ++modeChanges; }
    std::optional<std::uint32_t> SetClipboard(std::u16string_view) override {
        calls.push_back("set-clipboard");
        return std::nullopt;
    }
    std::optional<port::ClipboardText> GetClipboard() override { return std::nullopt; }
    std::uint32_t ClipboardSequence() override { return 0; }

    std::vector<std::string> calls;
    int modeChanges = 0;
};

inline const keybind::Map& DefaultMap() {
    static const keybind::Map map = keybind::Map::New(keybind::ApplicationCommands()).value();
    return map;
}

/// One editor: a port, the tab's state and the program's register and resolver.
struct Session {
    port::MemoryPort port;
    RecordingServices services;
    Register reg;
    VimState state;
    keybind::Resolver resolver;
    int tabs = 1;
    std::vector<commands::CommandId> commands;

    /// Feeds one canonical stroke; in insert mode a key the engine passes on is typed by the
    /// "control": characters, Enter, Tab and Backspace.
    void Key(std::string_view stroke) {
        Context c{port, services, reg, tabs};
        const std::string typed = keybind::Literal(stroke).text;
        const KeyResult r = Feed(state, c, resolver, DefaultMap(), stroke, typed);
        if (!r.flush.empty()) port.Type(text::Utf8ToUtf16(r.flush));
        commands.insert(commands.end(), r.commands.begin(), r.commands.end());
        if (!r.passOn || state.mode != Mode::Insert) return;
        if (stroke == "Enter") {
            port.Type(u"\r");
        } else if (stroke == "Tab") {
            port.Type(u"\t");
        } else if (stroke == "Backspace") {
            const port::Selection sel = port.GetSelection();
            if (sel.empty() && sel.caret > 0) {
                port.Select(sel.caret - 1, sel.caret);
            }
            port.Type(u"");
        } else if (!typed.empty()) {
            port.Type(text::Utf8ToUtf16(typed));
        }
    }
};

}  // namespace tamsor::vim::testing
