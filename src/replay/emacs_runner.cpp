// The Emacs mode's replay: every key goes through key routing as the shell's does (the routing
// decision with the focus in the document view or the search field, then the engine step with
// the program's held keys and binding map); the find bar and the rich edit control are stood in
// for as far as the engine's cases need them (typing, Enter, Tab, Backspace, Delete, paste,
// undo; the search field).
#include <sstream>

#include "emacs/engine.h"
#include "emacs/key_adapter.h"
#include "keybind/map.h"
#include "keybind/notation.h"
#include "port/marked.h"
#include "port/memory_port.h"
#include "replay/recording_services.h"
#include "replay/replay.h"
#include "replay/runners.h"
#include "routing/key_input.h"
#include "routing/router.h"
#include "text/utf.h"

namespace tamsor::replay {

namespace {

/// Setup values write a line break as "\n" (the clipboard's own CR LF is made from it).
std::string unescape(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            // A backslash before any other character gives that character, so a doubled one gives
            // a single backslash. A lone backslash at the very end is kept as it is.
            const char c = in[++i];
            out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

// Makes line breaks and tabs visible on one line of the log or of a failure message. It is not the
// exact reverse of unescape: a CR comes out as a backslash and r, which unescape would turn into a
// plain r.
std::string escape(std::string_view in) {
    std::string out;
    for (const char c : in) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Each LF becomes one CR, the only line break the port knows. The input should hold bare LFs: a CR
// LF pair would come out as two CRs, so two line breaks.
std::u16string toControl(std::string_view utf8) {
    std::u16string out;
    for (const char16_t u : text::Utf8ToUtf16(utf8)) out.push_back(u == u'\n' ? u'\r' : u);
    return out;
}

// The names are what a case lists in expect-commands. An id without a name here appears as its
// decimal number.
std::string commandName(commands::CommandId id) {
    switch (id) {
        case commands::kCmdSave:
            return "save";
        case commands::kCmdSaveAs:
            return "save-as";
        case commands::kCmdOpen:
            return "open";
        case commands::kCmdCloseTab:
            return "close-tab";
        case commands::kCmdExit:
            return "exit";
        case commands::kCmdKeyBindings:
            return "key-bindings";
        case commands::kCmdPaste:
            return "paste";
        case commands::kCmdEmacsSearch:
            return "search";
        case commands::kCmdEmacsBufferMenu:
            return "buffer-menu";
        case commands::kCmdEmacsMinibuffer:
            return "minibuffer";
        case commands::kCmdEmacsKbdMacro:
            return "kbd-macro";
        case commands::kCmdUndo:
            return "undo";
        case commands::kCmdRedo:
            return "redo";
        default:
            return std::to_string(id);
    }
}

/// Time stands still in a case: held text is typed only when a sequence breaks.
class StillClock final : public routing::Clock {
public:
    std::uint64_t NowMs() const override { return 0; }
};

/// The windows that keys go to.
constexpr routing::WindowId kDocumentView = 1;

// Run replaces only the text port and the binding map; the kill ring, search, macro, find bar and
// list of commands carry on from whatever they held. A case that must start clean therefore needs
// a runner of its own, as MakeEmacsRunner gives.
class EmacsRunner final : public Runner {
public:
    Outcome Run(const port::EditingCase& c) override;

private:
    void key(const std::string& stroke);
    void route(const std::string& stroke, const std::string& typed);
    void command(commands::CommandId id);
    void control(const std::string& stroke, const std::string& typed);
    void searchField(const std::string& stroke, const std::string& typed);
    void minibufferField(const std::string& stroke, const std::string& typed);

    port::MemoryPort view_;
    RecordingServices services_;
    emacs::Shared shared_;
    emacs::State state_;
    StillClock clock_;
    // Built from clock_, so it has to stay declared after it: members are initialized in the order
    // of their declaration.
    routing::HeldKeys held_{clock_};
    // Empty until Run has made the map, which can fail; route() dereferences it without a check,
    // so no key may be sent before that.
    std::optional<keybind::Map> map_;
    // Being shown is not enough to get the keys: route() also asks whether the minibuffer or the
    // search is running.
    bool findBar_ = false;
    // One field serves both the search and the minibuffer. Hiding the bar does not empty it;
    // command() does when it opens either of them.
    std::u16string field_;
    std::string findLabel_ = std::string(emacs::kSearchLabel);
    std::vector<std::string> commands_;
};

// Does what the edit control itself would do with a key that nobody took. Text wins over the name
// of the key, and a key with neither text nor a case below changes nothing.
void EmacsRunner::control(const std::string& stroke, const std::string& typed) {
    const port::Selection sel = view_.GetSelection();
    if (!typed.empty()) {
        view_.Type(text::Utf8ToUtf16(typed));
    } else if (stroke == "Enter") {
        view_.Type(u"\r");
    } else if (stroke == "Tab") {
        view_.Type(u"\t");
    } else if (stroke == "Backspace" || stroke == "Delete") {
        if (!sel.empty()) {
            view_.Type(u"");
        } else {
            const emacs::Text text(view_.Text());
            const auto p = sel.caret;
            // The other end comes from emacs::Text and not from the caret plus or minus one, since
            // a character may take two units. The ends are put in order below because Delete looks
            // forward and Backspace back; if they are equal, Replace changes nothing.
            const auto q = stroke == "Delete" ? text.Next(p) : text.Prev(p);
            view_.Replace(std::min(p, q), std::max(p, q), u"");
        }
    }
}

void EmacsRunner::searchField(const std::string& stroke, const std::string& typed) {
    const routing::Decision d = routing::Decide(
        routing::KeyInputFor(stroke, routing::Role::FindField, settings::KeyMode::Emacs));
    // With the focus in the field, any other decision drops the key: it reaches neither the field
    // nor the document.
    if (d.outcome != routing::Outcome::OfferSearch) return;
    const emacs::SearchKeyResult r = shared_.search.Key(view_, stroke, field_);
    // Such a command is listed by its decimal id, not by commandName, and is not run: the bar and
    // the field stay as they are.
    if (!r.taken && d.command != commands::kCmdNone) {
        // Enter and Esc once the search declined them: the find bar's own commands.
        commands_.push_back(std::to_string(d.command));
        return;
    }
    if (r.taken) {
        // A field text set by the search goes through Change just as typed text does, and Change
        // gives the label; without a new text the label is only read again.
        if (r.setField) {
            field_ = *r.setField;
            findLabel_ = shared_.search.Change(view_, field_);
        } else {
            findLabel_ = shared_.search.Label();
        }
        if (r.ended) findBar_ = false;
        return;
    }
    if (!typed.empty()) {
        field_ += text::Utf8ToUtf16(typed);
    } else if (stroke == "Backspace" && !field_.empty()) {
        const emacs::Text field(field_);
        field_.resize(static_cast<std::size_t>(field.Prev(field.Length())));
    } else {
        // Keys that leave the field as it was must not reach the Change below.
        return;
    }
    findLabel_ = shared_.search.Change(view_, field_);
}

void EmacsRunner::minibufferField(const std::string& stroke, const std::string& typed) {
    // The find bar's field as the minibuffer: the minibuffer sees every key first; the rest
    // edits the field.
    const emacs::MinibufferKeyResult r = shared_.minibuffer.Key(view_, services_, stroke, field_);
    if (r.taken) {
        // The field is set before the command runs, because command() clears it when it opens the
        // bar.
        if (r.setField) field_ = *r.setField;
        findLabel_ = std::string(shared_.minibuffer.Label());
        if (r.command != commands::kCmdNone) command(r.command);
        if (r.ended) {
            findBar_ = false;
            // The search label has to be put back here: command() opens the search without setting
            // one.
            findLabel_ = std::string(emacs::kSearchLabel);
        }
        return;
    }
    // Unlike the search, the minibuffer is not told of these edits at once; it gets the field with
    // the next key.
    if (!typed.empty()) {
        field_ += text::Utf8ToUtf16(typed);
    } else if (stroke == "Backspace" && !field_.empty()) {
        const emacs::Text field(field_);
        field_.resize(static_cast<std::size_t>(field.Prev(field.Length())));
    }
}

void EmacsRunner::command(commands::CommandId id) {
    // Every command is listed, also those with no branch below, such as save or open, which have
    // no other effect here. A macro is listed first and then the commands its keys lead to, since
    // those come back here through route().
    commands_.push_back(commandName(id));
    if (id == commands::kCmdEmacsMinibuffer) {
        findBar_ = true;
        field_.clear();
        findLabel_ = std::string(shared_.minibuffer.Label());
    } else if (id == commands::kCmdEmacsSearch) {
        findBar_ = true;
        field_.clear();
    } else if (id == commands::kCmdEmacsKbdMacro) {
        // Each key of the macro goes through routing as if typed.
        emacs::PlayMacro(shared_, [this](const emacs::MacroKey& k) { route(k.stroke, k.typed); });
    } else if (id == commands::kCmdUndo) {
        view_.Undo();
    } else if (id == commands::kCmdRedo) {
        view_.Redo();
    } else if (id == commands::kCmdPaste) {
        // The control pastes the clipboard itself.
        if (const auto clip = services_.GetClipboard()) {
            std::u16string units;
            for (std::size_t i = 0; i < clip->text.size(); ++i) {
                // Drops the CR of a CR LF pair and lets the LF stand for it as CR; a lone CR or a
                // lone LF also gives one CR. So "a", CR, LF, "b" is pasted as three units.
                if (clip->text[i] == u'\r' && i + 1 < clip->text.size() &&
                    clip->text[i + 1] == u'\n') {
                    continue;
                }
                units.push_back(clip->text[i] == u'\n' ? u'\r' : clip->text[i]);
            }
            view_.Type(units);
        }
    }
}

// Recording comes before routing, so that held_ and state_ still tell how things stood before this
// key: the last argument is true only with no prefix pending and no argument begun.
void EmacsRunner::key(const std::string& stroke) {
    const std::string typed = keybind::Literal(stroke).text;
    // A keyboard macro being recorded takes every key the user types, as routing will see it.
    shared_.macro.Key(stroke, typed, held_.Prefix().empty() && !state_.HasArgument());
    // The keys of a played macro enter at route() and so pass by the recording above.
    route(stroke, typed);
}

void EmacsRunner::route(const std::string& stroke, const std::string& typed) {
    // The minibuffer is asked before the search, and the document gets the key only when neither
    // is running in a shown bar.
    if (findBar_ && shared_.minibuffer.Running()) {
        minibufferField(stroke, typed);
        return;
    }
    if (findBar_ && shared_.search.Running()) {
        searchField(stroke, typed);
        return;
    }
    const routing::Decision d = routing::Decide(
        routing::KeyInputFor(stroke, routing::Role::DocumentView, settings::KeyMode::Emacs));
    switch (d.outcome) {
        case routing::Outcome::PassOn:
        // No search is running at this point, so a key meant for it is treated like one passed on
        // to the control.
        case routing::Outcome::OfferSearch:
            control(stroke, typed);
            return;
        case routing::Outcome::Command:
            command(d.command);
            return;
        case routing::Outcome::OfferEngine:
            break;
    }
    // The adapter lives for one key only. What must last from key to key, such as a pending prefix
    // or an argument, is in held_ and state_.
    emacs::KeyAdapter engine(state_, view_, services_, shared_);
    const routing::KeyOutcome out =
        routing::OfferToEngine(d, {stroke, typed, kDocumentView}, &engine, held_, &*map_,
                               [this](const routing::HeldText& h) {
                                   // Held text of a broken sequence lands where the sequence
                                   // began: the view.
                                   if (h.target == kDocumentView) {
                                       view_.Type(text::Utf8ToUtf16(h.text));
                                   }
                               });
    // The two lines are independent: the command runs first, and a key the engine did not consume
    // then still reaches the control.
    if (out.command != commands::kCmdNone) command(out.command);
    if (!out.consume) control(stroke, typed);
}

// Sets up the port and the engine from the case, plays its keys, writes the log and then checks
// the result. A check that fails adds a line to the failures and the rest still run, so one replay
// shows everything that differs; only a failed binding map ends it early.
Outcome EmacsRunner::Run(const port::EditingCase& c) {
    Outcome out;
    auto map = keybind::Map::New(keybind::ApplicationCommands());
    if (!map) {
        out.failures.push_back(map.error().message());
        return out;
    }
    map_ = std::move(map.value());
    view_ = port::MemoryPort(c.before.text);
    view_.Select(c.before.selection.anchor, c.before.selection.caret);
    // Gives nothing for a name the case does not set, which is how each setup step and each check
    // below is skipped. Inputs and expectations share the one setup table; the latter begin with
    // "expect-".
    const auto setting = [&c](const std::string& name) -> std::optional<std::string> {
        const auto it = c.setup.find(name);
        if (it == c.setup.end()) return std::nullopt;
        return unescape(it->second);
    };
    if (const auto lines = setting("visible-lines")) {
        view_.SetVisibleLines(std::stoi(*lines));
        view_.ScrollIntoView(
            view_.GetSelection().caret);  // the caret in view, as the control has it
    }
    // ring.0 is the newest entry: push the oldest first.
    for (int i = emacs::KillRing::kCapacity - 1; i >= 0; --i) {
        // Missing numbers are passed over: ring.0 and ring.2 alone make two pushes with no gap
        // between them.
        if (const auto entry = setting("ring." + std::to_string(i))) {
            shared_.ring.Push(text::Utf16ToWtf8(toControl(*entry)));
        }
    }
    if (const auto clip = setting("clipboard")) {
        std::u16string units;
        for (const char16_t u : text::Utf8ToUtf16(*clip)) {
            // "a\nb" in the case becomes "a", CR, LF, "b", the form in which the clipboard holds
            // line breaks.
            if (u == u'\n') units.push_back(u'\r');
            units.push_back(u);
        }
        services_.SetExternalClipboard(units);
    }
    if (const auto mark = setting("mark")) {
        // A mark left by an earlier command (not active).
        state_.Buffer(view_);
        state_.SetMark(std::stoi(*mark));
    }
    if (const auto other = setting("other-tab")) {
        // The text of another tab, for M-/.
        shared_.otherTexts = [text = toControl(*other)] {
            // The function owns its copy of the text, because it is called while the keys run,
            // after the setting has gone out of scope.
            return std::vector<std::u16string>{text};
        };
    }
    if (const auto remembered = setting("find-text")) {
        shared_.search.Remember(text::Utf8ToUtf16(*remembered));
    }

    // All setup has to be done by now, and nothing is checked between keys: a case sees only the
    // state after the last one.
    for (const std::string& stroke : c.keys) key(stroke);

    const port::Selection sel = view_.GetSelection();
    out.got = port::FormatMarked(view_.units(), sel, !sel.empty());
    out.text = view_.units();
    out.selection = sel;
    std::ostringstream log;
    log << "label: " << emacs::ModeLabel(&state_);
    if (shared_.macro.Recording()) log << "  " << emacs::kDefiningMacroLabel;
    if (!held_.Prefix().empty()) log << "  " << held_.Prefix();
    // The field is shown only with the bar, though it may still hold text when the bar is hidden.
    log << "\nfind bar: " << (findBar_ ? "shown, \"" + text::Utf16ToUtf8(field_) + "\"" : "hidden")
        << ", label " << findLabel_ << "\ncommands:";
    for (const std::string& name : commands_) log << ' ' << name;
    log << "\nring:";
    for (std::size_t i = 0; i < shared_.ring.Size(); ++i) {
        log << " [" << escape(shared_.ring.Entry(static_cast<std::int64_t>(i))) << ']';
    }
    log << "\nclipboard: "
        << (services_.clipboard() ? "[" + escape(text::Utf16ToUtf8(*services_.clipboard())) + "]"
                                  : std::string("none"))
        << '\n';
    out.log = log.str();

    const port::Selection want = c.after.selection;
    // The anchor and the caret are compared one by one, so the right units selected in the wrong
    // direction also fail.
    if (view_.units() != c.after.text || sel != want) {
        out.failures.push_back("text: expected " +
                               port::FormatMarked(c.after.text, want, !want.empty()) + ", got " +
                               out.got);
    }
    const auto expect = [&out](const std::string& what, const std::string& want,
                               const std::string& got) {
        // Compares plain strings, so a case must spell a value just as it is printed here: "07"
        // does not match 7.
        if (want != got) {
            out.failures.push_back(what + ": expected [" + want + "], got [" + got + "]");
        }
    };
    if (const auto label = setting("expect-label"))
        expect("label", *label, emacs::ModeLabel(&state_));
    if (const auto prefix = setting("expect-prefix")) expect("prefix", *prefix, held_.Prefix());
    if (const auto label = setting("expect-find-label")) expect("find label", *label, findLabel_);
    if (const auto shown = setting("expect-find-bar")) {
        expect("find bar", *shown, findBar_ ? "shown" : "hidden");
    }
    if (const auto field = setting("expect-field")) {
        expect("search field", *field, text::Utf16ToUtf8(field_));
    }
    if (const auto names = setting("expect-commands")) {
        std::string got;
        // Names are joined by single spaces in the order they ran, so undo followed by save must
        // be written "undo save". An empty expectation means that no command ran.
        for (const std::string& name : commands_) got += (got.empty() ? "" : " ") + name;
        expect("commands", *names, got);
    }
    if (const auto size = setting("expect-ring-size")) {
        expect("ring size", *size, std::to_string(shared_.ring.Size()));
    }
    // Goes over every place the ring can have, and only the entries a case names are compared.
    for (int i = 0; i < static_cast<int>(emacs::KillRing::kCapacity); ++i) {
        if (const auto entry = setting("expect-ring." + std::to_string(i))) {
            // Written with "\n" for the ring's own line break (CR).
            expect("ring." + std::to_string(i), escape(text::Utf16ToWtf8(toControl(*entry))),
                   escape(shared_.ring.Entry(i)));
        }
    }
    if (const auto clip = setting("expect-clipboard")) {
        // Written with "\n" for a line break; the clipboard must hold CR LF.
        std::string want;
        for (const char ch : *clip) {
            // Only the expected side gets its CRs added; the clipboard is compared as it stands,
            // so a bare LF in it fails.
            if (ch == '\n') want += '\r';
            want += ch;
        }
        const std::string got =
            services_.clipboard() ? text::Utf16ToUtf8(*services_.clipboard()) : "";
        if (want != got) {
            out.failures.push_back("clipboard: expected [" + escape(*clip) + "] with CR LF, got [" +
                                   escape(got) + "]");
        }
    }
    if (const auto message = setting("expect-message")) {
        // Only the last message counts, and no message at all is the same as an empty one.
        expect("message", *message, services_.messages.empty() ? "" : services_.messages.back());
    }
    if (const auto recording = setting("expect-recording")) {
        expect("recording", *recording, shared_.macro.Recording() ? "yes" : "no");
    }
    if (const auto keys = setting("expect-macro")) {
        std::string got;
        // Only the strokes are compared, not the text each of them typed.
        for (const emacs::MacroKey& k : shared_.macro.Keys())
            got += (got.empty() ? "" : " ") + k.stroke;
        expect("macro", *keys, got);
    }
    if (const auto line = setting("expect-first-line")) {
        expect("first visible line", *line, std::to_string(view_.FirstVisibleLine()));
    }
    if (const auto mark = setting("expect-mark")) {
        // A case writes "none" to demand that there is no mark; otherwise the mark is a position
        // in UTF-16 units.
        expect("mark", *mark, state_.HasMark() ? std::to_string(state_.Mark()) : "none");
    }
    return out;
}

}  // namespace

std::unique_ptr<Runner> MakeEmacsRunner() {
    return std::make_unique<EmacsRunner>();
}

}  // namespace tamsor::replay
