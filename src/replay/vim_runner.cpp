// The Vim mode's replay: the keys of a case through the routing into the engine on the
// in-memory port, then the case's expectations.
//
// setup.txt of a case understands:
//   visible-lines=N          lines the view shows (page motions)
//   tabs=N                   open tabs (":q" on the last one closes the window)
//   register=TEXT            the register before the keys ("\n" a line break, "\\" a backslash)
//   register-kind=KIND       visual (default), visual-line or visual-block (rows split at "\n")
//   register-repeat=N        the register text repeated N times (large puts)
//   mode=MODE                the mode to start in: insert (typing begins at the caret), or
//                            visual, visual-line, visual-block with the anchor on the
//                            character after "^" and the head on the one after "|"
// and checks, after the keys:
//   expect-mode=MODE         normal, insert, visual, visual-line, visual-block
//   expect-register=TEXT     the register's rows joined by "\n"
//   expect-register-kind=KIND
//   expect-message=TEXT      a message shown to the user
//   expect-commands=IDS      application command ids asked for, comma-separated
//   expect-undo-depth=N      undo steps on the port
//   expect-status=TEXT       what the footer shows beside the mode (the command line, an Ex
//                            command's message, "recording @a")
#include "replay/vim_runner.h"

#include <optional>
#include <sstream>

#include "keybind/map.h"
#include "keybind/notation.h"
#include "port/marked.h"
#include "replay/replay.h"
#include "replay/runners.h"
#include "routing/decision.h"
#include "routing/key_input.h"
#include "routing/router.h"
#include "text/utf.h"
#include "vim/key_engine.h"

namespace tamsor::replay {

namespace {

const keybind::Map& defaultMap() {
    static const keybind::Map map = keybind::Map::New(keybind::ApplicationCommands()).value();
    return map;
}

}  // namespace

void VimReplay::Key(std::string_view stroke) {
    const std::string typed = keybind::Literal(stroke).text;
    routing::KeyInput in =
        routing::KeyInputFor(stroke, routing::Role::DocumentView, settings::KeyMode::Vim);
    in.vimMode = vim::ModeName(state.mode);
    const routing::Decision d = routing::Decide(in);
    bool consumed = false;
    if (d.outcome == routing::Outcome::OfferEngine) {
        vim::KeyEngine engine(state, vim::Context{port, services, reg, tabs, &defaultMap()});
        const routing::KeyOutcome o = routing::OfferToEngine(
            d, {stroke, typed, 1}, &engine, held, &defaultMap(),
            [this](const routing::HeldText& h) { port.Type(text::Utf8ToUtf16(h.text)); });
        if (o.command != commands::kCmdNone) commands.push_back(o.command);
        commands.insert(commands.end(), o.then.begin(), o.then.end());
        consumed = o.consume;
    } else if (d.outcome == routing::Outcome::Command) {
        commands.push_back(d.command);
        consumed = true;
    }
    if (consumed || state.mode != vim::Mode::Insert) return;
    if (stroke == "Enter") {
        port.Type(u"\r");
    } else if (stroke == "Tab") {
        port.Type(u"\t");
    } else if (stroke == "Backspace") {
        // The control takes back a whole character: both halves of a surrogate pair.
        const port::Selection sel = port.GetSelection();
        if (sel.empty() && sel.caret > 0) {
            const std::u16string& units = port.units();
            const auto at = static_cast<std::size_t>(sel.caret);
            const bool pair = at >= 2 && units[at - 1] >= 0xDC00 && units[at - 1] <= 0xDFFF &&
                              units[at - 2] >= 0xD800 && units[at - 2] <= 0xDBFF;
            port.Select(sel.caret - (pair ? 2 : 1), sel.caret);
        }
        port.Type(u"");
    } else if (!typed.empty()) {
        port.Type(text::Utf8ToUtf16(typed));
    }
}

namespace {

std::u32string unescape(std::string_view written) {
    std::string out;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            ++i;
            out.push_back(written[i] == 'n' ? '\n' : written[i]);
        } else {
            out.push_back(written[i]);
        }
    }
    return text::Utf8ToUtf32(out);
}

std::string utf8(std::u32string_view s) {
    std::string out;
    for (const char32_t c : s) text::AppendUtf8(out, c);
    return out;
}

std::string joined(const vim::Register& reg) {
    std::u32string out;
    for (std::size_t i = 0; i < reg.Rows.size(); ++i) {
        if (i > 0) out += U"\n";
        out += reg.Rows[i];
    }
    return utf8(out);
}

class VimRunner final : public Runner {
public:
    Outcome Run(const port::EditingCase& c) override;
};

Outcome VimRunner::Run(const port::EditingCase& c) {
    Outcome out;
    const auto setup = [&](const std::string& key) -> std::optional<std::string> {
        const auto it = c.setup.find(key);
        if (it == c.setup.end()) return std::nullopt;
        return it->second;
    };
    VimReplay s;
    s.port = port::MemoryPort(c.before.text);
    s.port.Select(c.before.selection.anchor, c.before.selection.caret);
    if (const auto v = setup("visible-lines")) s.port.SetVisibleLines(std::stoi(*v));
    if (const auto v = setup("tabs")) s.tabs = std::stoi(*v);
    if (const auto v = setup("register")) {
        std::u32string text = unescape(*v);
        if (const auto n = setup("register-repeat")) {
            std::u32string big;
            for (int i = 0; i < std::stoi(*n); ++i) big += text;
            text = std::move(big);
        }
        s.reg.Mode = vim::ParseSelectionKind(setup("register-kind").value_or(""));
        if (s.reg.Mode == vim::SelectionKind::Block) {
            std::size_t from = 0;
            for (std::size_t at; (at = text.find(U'\n', from)) != std::u32string::npos;
                 from = at + 1) {
                s.reg.Rows.push_back(text.substr(from, at - from));
            }
            s.reg.Rows.push_back(text.substr(from));
        } else {
            s.reg.Rows = {text};
        }
    }
    if (const auto v = setup("mode")) {
        const vim::Snapshot& t = vim::vimBuffer(s.state, s.port);
        const vim::Cp head = t.Index(c.before.selection.caret);
        constexpr vim::Mode kModes[] = {vim::Mode::Insert, vim::Mode::Visual, vim::Mode::VisualLine,
                                        vim::Mode::VisualBlock};
        for (const vim::Mode m : kModes) {
            if (vim::ModeName(m) == *v) s.state.mode = m;
        }
        if (vim::ModeName(s.state.mode) != *v) {
            out.failures.push_back("no such mode: " + *v);
            return out;
        }
        if (s.state.mode == vim::Mode::Insert) {
            s.state.insertStart = t.ToUtf16(head);
        } else {
            s.state.anchor = t.Index(c.before.selection.anchor);
        }
        vim::setVimCursor(s.state, s.port, t, head);
    }
    s.port.ClearCalls();

    for (const std::string& key : c.keys) s.Key(key);

    const port::Selection sel = s.port.GetSelection();
    const bool withAnchor = c.after.hasAnchor;
    out.got = port::FormatMarked(
        s.port.units(), withAnchor ? sel : port::Selection{sel.caret, sel.caret}, withAnchor);
    out.text = s.port.units();
    out.selection = sel;
    std::string commands;
    for (const commands::CommandId id : s.commands) {
        if (!commands.empty()) commands += ",";
        commands += std::to_string(id);
    }
    std::ostringstream log;
    log << "mode: " << vim::ModeName(s.state.mode) << "\nregister ("
        << vim::SelectionKindName(s.reg.Mode) << "): [" << joined(s.reg)
        << "]\ncommands: " << commands << "\nmessages:";
    for (const std::string& m : s.services.messages) log << " [" << m << ']';
    log << "\nundo depth: " << s.port.UndoDepth() << "\nstatus: " << vim::vimStatus(s.state)
        << '\n';
    out.log = log.str();

    const auto expect = [&out](const std::string& what, const std::string& want,
                               const std::string& got) {
        if (want != got) {
            out.failures.push_back(what + ": expected [" + want + "], got [" + got + "]");
        }
    };
    expect("text", port::FormatMarked(c.after.text, c.after.selection, withAnchor), out.got);
    if (!withAnchor && !sel.empty()) out.failures.push_back("the selection is not empty");
    if (const auto v = setup("expect-mode"))
        expect("mode", *v, std::string(vim::ModeName(s.state.mode)));
    if (const auto v = setup("expect-register"))
        expect("register", utf8(unescape(*v)), joined(s.reg));
    if (const auto v = setup("expect-register-kind")) {
        expect("register kind", *v, std::string(vim::SelectionKindName(s.reg.Mode)));
    }
    std::string messages;
    for (const std::string& m : s.services.messages) messages += (messages.empty() ? "" : "|") + m;
    expect("messages", setup("expect-message").value_or(""), messages);
    expect("beeps", "0", std::to_string(s.services.beeps));
    expect("clipboard writes", "0", std::to_string(s.services.clipboardWrites));
    expect("commands", setup("expect-commands").value_or(""), commands);
    expect("status", setup("expect-status").value_or(""), vim::vimStatus(s.state));
    if (const auto v = setup("expect-undo-depth")) {
        expect("undo depth", *v, std::to_string(s.port.UndoDepth()));
    }
    return out;
}

}  // namespace

std::unique_ptr<Runner> MakeVimRunner() {
    return std::make_unique<VimRunner>();
}

}  // namespace tamsor::replay
