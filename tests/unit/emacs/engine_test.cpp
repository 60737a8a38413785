// Tests of the Emacs engine that the editing cases cannot express: the text copy, the clipboard
// exchange, the tab menu, the mode label without a tab and resetting.
#include "emacs/engine.h"

#include <gtest/gtest.h>

#include <random>

#include "emacs/buffer_menu.h"
#include "emacs/key_adapter.h"
#include "emacs/search.h"
#include "keybind/map.h"
#include "keybind/notation.h"
#include "port/memory_port.h"
#include "replay/recording_services.h"
#include "routing/key_input.h"
#include "routing/router.h"
#include "support/counting_port.h"
#include "text/utf.h"

namespace tamsor::emacs {
namespace {

using support::CountingPort;

struct Fixture {
    explicit Fixture(std::u16string text) : view(std::move(text)) {}
    Effect run(std::string_view id) {
        Context ctx{view, services, shared};
        return state.Run(ctx, id);
    }
    CountingPort view;
    replay::RecordingServices services;
    Shared shared;
    State state;
};

TEST(EmacsEngine, KeepsItsCopyThroughItsOwnEditsAndRereadsAfterOthers) {
    Fixture f(u"one two\rthree four\rfive");
    for (const char* id : {"kill-word", "forward-char", "kill-line", "yank", "open-line",
                           "transpose-chars", "delete-char", "next-line", "end-of-buffer"}) {
        f.run(id);
    }
    EXPECT_EQ(f.view.wholeReads, 1);
    // The copy stayed true: a kill of the whole text gives exactly what the port holds.
    const std::u16string before = f.view.inner.units();
    f.run("mark-whole-buffer");
    f.run("kill-region");
    EXPECT_EQ(text::Wtf8ToUtf16(f.shared.ring.Entry(0)), before);
    EXPECT_EQ(f.view.wholeReads, 1);

    // Typing into the control behind the engine's back (a key without a binding, which ends
    // the kill chain on its way): the port tells what changed and the copy is patched.
    f.run("yank");
    f.state.Unbound(f.services);
    f.view.inner.Type(u" xyz");
    f.run("backward-kill-word");
    EXPECT_EQ(f.view.wholeReads, 1);
    EXPECT_EQ(f.shared.ring.Entry(0), "xyz");
    EXPECT_EQ(f.view.inner.units(), before + u" ");

    // A change the port cannot tell: the text is read again.
    f.state.Unbound(f.services);
    f.view.inner.Type(u"abc", false);
    f.run("backward-kill-word");
    EXPECT_EQ(f.view.wholeReads, 2);
    EXPECT_EQ(f.shared.ring.Entry(0), "abc");
    EXPECT_EQ(f.view.inner.units(), before + u" ");
}

// After random changes behind the engine's back (typing and pasting told and untold, undo and
// redo, replacements anywhere), the copy the engine holds equals the port's text, and most
// were followed by patching instead of reading the whole text again.
TEST(EmacsEngine, FollowsChangesMadeOutsideTheEngine) {
    std::mt19937 random(5);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const std::u16string pieces[] = {u"a", u"\r", u"\U0001F600", u"\u3042", u"xy\rz", u""};
    Fixture f(u"alpha beta\r\U0001F600 gamma\r\rdelta");
    f.run("end-of-buffer");
    int outside = 0;
    for (int step = 0; step < 400; ++step) {
        port::MemoryPort& p = f.view.inner;
        const int changes = pick(4);
        for (int k = 0; k < changes; ++k, ++outside) {
            const port::Pos16 a = pick(p.Length() + 1);
            const port::Pos16 b = std::min<port::Pos16>(p.Length(), a + pick(4));
            switch (pick(6)) {
                case 0:
                    p.Select(a, b);
                    p.Type(pieces[pick(6)], pick(8) != 0);
                    break;
                case 1:
                    p.Undo();
                    break;
                case 2:
                    p.Redo();
                    break;
                default:
                    p.Replace(a, b, pieces[pick(6)]);
                    break;
            }
        }
        f.run(pick(2) ? "forward-char" : "backward-word");
        f.run("mark-whole-buffer");
        f.run("copy-region");
        ASSERT_EQ(text::Wtf8ToUtf16(f.shared.ring.Entry(0)), p.units()) << "step " << step;
    }
    EXPECT_LT(f.view.wholeReads, outside / 8);
}

TEST(EmacsEngine, FollowsItsOwnUndoAndRedoWithoutReadingTheWholeText) {
    // One query-replace-like group of edits, then undo and undo-redo: the copy is patched with
    // what the port says each changed and stays true, so a kill of everything gives the text.
    Fixture f(u"one two\rthree four\rfive");
    f.run("end-of-buffer");
    {
        port::UndoGroup group(f.view);
        f.state.Patch(f.view, 4, 7, u"2");
        f.state.Patch(f.view, 0, 3, u"1");
        f.state.Patch(f.view, 14, 18, u"4444");
    }
    f.run("undo");
    f.run("undo-redo");
    f.run("undo");
    EXPECT_EQ(f.view.wholeReads, 1);
    f.run("mark-whole-buffer");
    f.run("copy-region");
    EXPECT_EQ(text::Wtf8ToUtf16(f.shared.ring.Entry(0)), f.view.inner.units());
    EXPECT_EQ(f.view.inner.units(), u"one two\rthree four\rfive");
    EXPECT_EQ(f.view.wholeReads, 1);
}

TEST(EmacsEngine, AnotherViewClearsTheState) {
    Fixture f(u"abc");
    f.run("set-mark");
    EXPECT_TRUE(f.state.HasMark());
    port::MemoryPort other(u"xyz");
    Context ctx{other, f.services, f.shared};
    f.state.Run(ctx, "forward-char");
    EXPECT_FALSE(f.state.HasMark());
    EXPECT_EQ(other.GetSelection(), (port::Selection{1, 1}));
}

TEST(EmacsEngine, KillAndYankKeepALoneSurrogate) {
    const std::u16string text{u'a', char16_t(0xD800), u'b'};
    Fixture f(text);
    f.run("kill-line");
    EXPECT_EQ(f.view.inner.units(), u"");
    f.run("yank");
    EXPECT_EQ(f.view.inner.units(), text);
}

TEST(EmacsEngine, UnknownIdentifiersAreRefusedButConsumeTheArgument) {
    Fixture f(u"abc");
    EXPECT_TRUE(f.run("universal-argument").known);
    EXPECT_EQ(f.state.ModeLabel(), "Emacs · 4");
    EXPECT_FALSE(f.run("no-such-command").known);
    EXPECT_FALSE(f.state.HasArgument());
    EXPECT_TRUE(f.run("forward-char-altkey").known);
    EXPECT_EQ(f.view.GetSelection(), (port::Selection{1, 1}));
    EXPECT_EQ(ModeLabel(nullptr), "Emacs");
    EXPECT_EQ(CommandFor("undo-buffer"), Command::Undo);
    EXPECT_EQ(CommandFor("-altkey"), Command::None);
}

TEST(EmacsEngine, EveryRowOfTheTableIsACommand) {
    for (const keybind::Command& row : *keybind::ApplicationCommands()) {
        if (row.Scope != "emacs") continue;
        EXPECT_NE(CommandFor(row.ID), Command::None) << row.ID;
        Fixture f(u"ab\rcd");
        EXPECT_TRUE(f.run(row.ID).known) << row.ID;
    }
}

TEST(EmacsEngine, ApplicationCommandsComeBackAsIds) {
    struct Case {
        const char* id;
        commands::CommandId command;
    };
    const Case cases[] = {
        {"save-buffer", commands::kCmdSave},
        {"write-file", commands::kCmdSaveAs},
        {"find-file", commands::kCmdOpen},
        {"kill-buffer", commands::kCmdCloseTab},
        {"exit", commands::kCmdExit},
        {"describe-bindings", commands::kCmdKeyBindings},
        {"reopen-closed-tab", commands::kCmdReopenClosedTab},
        {"find-in-files", commands::kCmdFindInFiles},
        {"switch-buffer", commands::kCmdEmacsBufferMenu},
        {"list-buffers", commands::kCmdEmacsBufferMenu},
        {"search-forward", commands::kCmdEmacsSearch},
        {"forward-char", commands::kCmdNone},
    };
    for (const Case& c : cases) {
        Fixture f(u"abc");
        EXPECT_EQ(f.run(c.id).command, c.command) << c.id;
    }
}

TEST(EmacsEngine, ResetEndsTheTabsOwnSearchOnly) {
    Fixture a(u"abc");
    a.run("search-forward");
    State other;
    EXPECT_FALSE(other.Reset(a.shared));
    EXPECT_TRUE(a.shared.search.Running());
    EXPECT_TRUE(a.state.Reset(a.shared));
    EXPECT_FALSE(a.shared.search.Running());
}

TEST(EmacsClipboard, ExportWritesCrLfAndImportTakesOnlyNewText) {
    replay::RecordingServices services;
    Shared shared;
    ExportKill(services, shared, "a\rb");
    ASSERT_TRUE(services.clipboard());
    EXPECT_EQ(*services.clipboard(), u"a\r\nb");
    // Our own kill is not taken back as new.
    ImportKill(services, shared);
    EXPECT_EQ(shared.ring.Size(), 0u);

    // Another program's text, up to its NUL, with its line breaks made the control's.
    services.SetExternalClipboard(std::u16string(u"x\r\ny\nz\0rest", 10));
    ImportKill(services, shared);
    ASSERT_EQ(shared.ring.Size(), 1u);
    EXPECT_EQ(shared.ring.Entry(0), "x\ry\rz");
    ImportKill(services, shared);
    EXPECT_EQ(shared.ring.Size(), 1u);

    // A busy clipboard is tried again at the next yank.
    services.SetExternalClipboard(u"later");
    services.clipboardBusy = true;
    ImportKill(services, shared);
    EXPECT_EQ(shared.ring.Size(), 1u);
    services.clipboardBusy = false;
    ImportKill(services, shared);
    EXPECT_EQ(shared.ring.Entry(0), "later");

    // An empty clipboard text counts as seen and adds nothing.
    services.SetExternalClipboard(u"");
    ImportKill(services, shared);
    EXPECT_EQ(shared.ring.Size(), 2u);
    EXPECT_EQ(shared.clipboardSeen, services.ClipboardSequence());

    // A failed export leaves the ring as it is and the clipboard's text unseen by us.
    services.clipboardBusy = true;
    ExportKill(services, shared, "kept");
    EXPECT_EQ(*services.clipboard(), u"");
}

TEST(EmacsBufferMenu, DoublesAmpersandsChecksTheTabAndMapsTheChoice) {
    const auto items = BufferMenu({"a&b.txt", "c.md", "&&"}, 1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (MenuItem{"a&&b.txt", 1, false}));
    EXPECT_EQ(items[1], (MenuItem{"c.md", 2, true}));
    EXPECT_EQ(items[2], (MenuItem{"&&&&", 3, false}));
    EXPECT_EQ(BufferMenuChoice(0, 3), std::nullopt);
    EXPECT_EQ(BufferMenuChoice(2, 3), std::optional<std::size_t>(1));
    EXPECT_EQ(BufferMenuChoice(4, 3), std::nullopt);
}

/// Time stands still: held text is typed only when its sequence breaks.
class StillClock final : public routing::Clock {
public:
    std::uint64_t NowMs() const override { return 0; }
};

constexpr routing::WindowId kView = 1;

/// One key in the document view through key routing: the decision, then the engine step; held
/// text of a broken sequence is typed into the view.
routing::KeyOutcome route(State& state, port::MemoryPort& view, port::Services& services,
                          Shared& shared, routing::HeldKeys& held, const keybind::Map& map,
                          std::string_view stroke, std::string_view typed) {
    KeyAdapter engine(state, view, services, shared);
    const routing::Decision d = routing::Decide(
        routing::KeyInputFor(stroke, routing::Role::DocumentView, settings::KeyMode::Emacs));
    EXPECT_EQ(d.outcome, routing::Outcome::OfferEngine) << stroke;
    EXPECT_EQ(d.scope, kScope);
    return routing::OfferToEngine(d, {stroke, typed, kView}, &engine, held, &map,
                                  [&view](const routing::HeldText& h) {
                                      EXPECT_EQ(h.target, kView);
                                      view.Type(text::Utf8ToUtf16(h.text));
                                  });
}

TEST(EmacsRouting, HeldTextOfABrokenSequenceGoesBackToItsWindow) {
    // A user binding of two typing keys: J then K runs the command, J then X types "jx".
    auto commands = keybind::ApplicationCommands();
    keybind::Commands rows = *commands;
    const keybind::Command* kill = nullptr;
    for (const auto& row : rows) {
        if (row.Scope == "emacs" && row.ID == "kill-line") kill = &row;
    }
    ASSERT_NE(kill, nullptr);
    auto base = keybind::Map::New(std::make_shared<const keybind::Commands>(rows));
    ASSERT_TRUE(base);
    auto map = base.value().With(*kill, "J K");
    ASSERT_TRUE(map) << map.error().message();

    port::MemoryPort view(u"abc");
    replay::RecordingServices services;
    Shared shared;
    State state;
    StillClock clock;
    routing::HeldKeys held(clock);
    auto feed = [&](std::string_view stroke, std::string_view typed) {
        return route(state, view, services, shared, held, map.value(), stroke, typed);
    };
    EXPECT_TRUE(feed("J", "j").consume);
    EXPECT_EQ(held.Prefix(), "J");
    EXPECT_EQ(view.units(), u"abc");
    EXPECT_TRUE(feed("K", "k").consume);
    EXPECT_EQ(view.units(), u"");  // kill-line ran, the held "j" was dropped

    view.Type(u"abc");
    view.Select(0, 0);
    EXPECT_TRUE(feed("J", "j").consume);
    const routing::KeyOutcome x = feed("X", "x");
    EXPECT_EQ(view.units(), u"jabc");  // the held "j" went back where it was typed
    EXPECT_FALSE(x.consume);           // the X itself goes on to the control
    EXPECT_EQ(held.Prefix(), "");

    // A bound key that breaks the sequence runs after the held text is typed: J then Ctrl+F
    // types "j" at the caret and then moves over the next character.
    view.Select(1, 1);
    EXPECT_TRUE(feed("J", "j").consume);
    EXPECT_TRUE(feed("Ctrl+F", "").consume);
    EXPECT_EQ(view.units(), u"jjabc");
    EXPECT_EQ(view.GetSelection(), (port::Selection{3, 3}));
}

TEST(EmacsRouting, ApplicationCommandsComeBackAsTheKeysCommand) {
    auto map = keybind::Map::New(keybind::ApplicationCommands());
    ASSERT_TRUE(map);
    port::MemoryPort view(u"abc");
    replay::RecordingServices services;
    Shared shared;
    State state;
    StillClock clock;
    routing::HeldKeys held(clock);
    auto feed = [&](std::string_view stroke) {
        return route(state, view, services, shared, held, map.value(), stroke,
                     keybind::Literal(stroke).text);
    };
    // Ctrl+X waits for the rest, Ctrl+S then names save-buffer: the shell saves.
    const routing::KeyOutcome x = feed("Ctrl+X");
    EXPECT_TRUE(x.consume && x.prefixChanged);
    EXPECT_EQ(x.command, commands::kCmdNone);
    const routing::KeyOutcome s = feed("Ctrl+S");
    EXPECT_TRUE(s.consume);
    EXPECT_EQ(s.command, commands::kCmdSave);
    // Ctrl+X then a key without a binding after it: swallowed, nothing typed, prefix gone.
    feed("Ctrl+X");
    const routing::KeyOutcome q = feed("Q");
    EXPECT_TRUE(q.consume);
    EXPECT_EQ(q.undefined, "Ctrl+X Q");  // the footer names what was swallowed
    EXPECT_EQ(held.Prefix(), "");
    EXPECT_EQ(view.units(), u"abc");
    // A typing key without an argument reaches the control; with one the engine types it.
    EXPECT_FALSE(feed("A").consume);
    EXPECT_TRUE(feed("Ctrl+U").consume);
    EXPECT_TRUE(feed("2").consume);
    EXPECT_EQ(state.ModeLabel(), "Emacs · 2");
    EXPECT_TRUE(feed("B").consume);
    EXPECT_EQ(view.units(), u"bbabc");
    // Ctrl+Z has no Emacs binding: the program's undo.
    EXPECT_EQ(feed("Ctrl+Z").command, commands::kCmdUndo);
}

}  // namespace
}  // namespace tamsor::emacs

namespace tamsor::emacs {
namespace {

TEST(EmacsSearch, EachKeyFindsWhatAFreshSearchWouldAfterTheOneBefore) {
    // A needle that grows searches only where the shorter one could still match, and a
    // failed one is not searched again while it grows; a change of the text, the start or the
    // direction starts afresh.
    port::MemoryPort v(u"xab ABC ab abcd");
    State tab;
    Search search;
    v.Select(0, 0);
    search.Begin(tab, v, false);
    const struct {
        const char16_t* field;
        port::Selection selected;
        std::string_view label;
    } steps[] = {
        {u"ab", {1, 3}, kSearchLabel},         {u"abc", {4, 7}, kSearchLabel},
        {u"abcd", {11, 15}, kSearchLabel},     {u"abcde", {11, 15}, kNotFoundLabel},
        {u"abcdef", {11, 15}, kNotFoundLabel}, {u"abc", {4, 7}, kSearchLabel},
        {u"abz", {4, 7}, kNotFoundLabel},
    };
    for (const auto& st : steps) {
        EXPECT_EQ(search.Change(v, st.field), st.label) << text::Utf16ToUtf8(st.field);
        EXPECT_EQ(v.GetSelection(), st.selected) << text::Utf16ToUtf8(st.field);
    }
    v.Replace(v.Length(), v.Length(), u" abzz");
    EXPECT_EQ(search.Change(v, u"abzz"), kSearchLabel);
    EXPECT_EQ(v.GetSelection(), (port::Selection{16, 20}));
    EXPECT_EQ(search.Change(v, u"abcdef"), kNotFoundLabel);
    v.Replace(v.Length(), v.Length(), u"abcdefg");
    EXPECT_EQ(search.Change(v, u"abcdefg"), kSearchLabel);
    EXPECT_EQ(v.GetSelection(), (port::Selection{20, 27}));
}

TEST(EmacsSearch, OneSearchAtATimeAndChangesOutsideOneAreOnlyRemembered) {
    port::MemoryPort a(u"xx ab ab");
    port::MemoryPort b(u"ab");
    State tabA;
    State tabB;
    Search search;
    a.Select(1, 1);
    search.Begin(tabA, a, false);
    EXPECT_EQ(search.Change(a, u"ab"), kSearchLabel);
    EXPECT_EQ(a.GetSelection(), (port::Selection{3, 5}));
    // A search begun in another tab ends the first one.
    search.Begin(tabB, b, true);
    EXPECT_EQ(search.Tab(), &tabB);
    search.End();
    EXPECT_FALSE(search.Running());
    EXPECT_FALSE(search.Key(a, "Ctrl+S", u"ab").taken);
    // Without a search the text is only remembered, for the next Ctrl+S on an empty field.
    a.Select(0, 0);
    EXPECT_EQ(search.Change(a, u"zz"), kSearchLabel);
    EXPECT_EQ(a.GetSelection(), (port::Selection{0, 0}));
    search.Begin(tabA, a, false);
    const SearchKeyResult r = search.Key(a, "Ctrl+S", u"");
    EXPECT_TRUE(r.taken);
    ASSERT_TRUE(r.setField);
    EXPECT_EQ(*r.setField, u"zz");
    EXPECT_EQ(search.Change(a, u"zz"), kNotFoundLabel);
    // Shift or Alt with Ctrl+S is not a step; with Ctrl+G it still quits.
    EXPECT_FALSE(search.Key(a, "Ctrl+Shift+S", u"zz").taken);
    const SearchKeyResult quit = search.Key(a, "Ctrl+Alt+G", u"zz");
    EXPECT_TRUE(quit.taken && quit.ended);
}

}  // namespace
}  // namespace tamsor::emacs

namespace tamsor::emacs {
namespace {

bool splitsAPair(std::u16string_view text, port::Pos16 pos) {
    if (pos <= 0 || pos >= static_cast<port::Pos16>(text.size())) return false;
    const auto before = text[static_cast<std::size_t>(pos) - 1];
    const auto at = text[static_cast<std::size_t>(pos)];
    return before >= 0xD800 && before <= 0xDBFF && at >= 0xDC00 && at <= 0xDFFF;
}

TEST(EmacsRouting, LongRandomRunsKeepTheSelectionInsideTheTextAndPairsWhole) {
    // Every bound key, argument keys and typing keys, in a fixed pseudo-random order, on a text
    // with surrogate pairs, tabs and empty lines.
    const std::vector<std::string> strokes = {
        "Ctrl+F", "Ctrl+B", "Ctrl+N", "Ctrl+P",  "Ctrl+A",     "Ctrl+E",        "Alt+F",  "Alt+B",
        "Alt+<",  "Alt+>",  "Ctrl+V", "Alt+V",   "Ctrl+Space", "Ctrl+X",        "Ctrl+X", "H",
        "Ctrl+D", "Ctrl+O", "Ctrl+T", "Ctrl+K",  "Alt+D",      "Alt+Backspace", "Ctrl+W", "Alt+W",
        "Ctrl+Y", "Alt+Y",  "Ctrl+/", "Ctrl+G",  "Ctrl+U",     "Ctrl+U",        "-",      "0",
        "3",      "9",      "A",      "Shift+B", "Enter",      "Tab",           "Right",  "Left",
        "Up",     "Down",   "Home",   "End",     "U",          "Ctrl+Z",        "Ctrl+_"};
    auto map = keybind::Map::New(keybind::ApplicationCommands());
    ASSERT_TRUE(map);
    port::MemoryPort view(u"😀a\tb\r\rcd 😀😀 ef_g\r日本語 text\r\r😀");
    view.SetVisibleLines(3);
    replay::RecordingServices services;
    Shared shared;
    State state;
    StillClock clock;
    routing::HeldKeys held(clock);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::string& stroke = strokes[(seed >> 16) % strokes.size()];
        const std::string typed = keybind::Literal(stroke).text;
        const routing::KeyOutcome out =
            route(state, view, services, shared, held, map.value(), stroke, typed);
        if (!out.consume && !typed.empty()) view.Type(text::Utf8ToUtf16(typed));
        shared.search.End();  // the find bar is not part of this run
        const port::Selection sel = view.GetSelection();
        ASSERT_LE(sel.end(), view.Length()) << i << " " << stroke;
        ASSERT_GE(sel.start(), 0) << i << " " << stroke;
        ASSERT_FALSE(splitsAPair(view.units(), sel.caret)) << i << " " << stroke;
        ASSERT_FALSE(splitsAPair(view.units(), sel.anchor)) << i << " " << stroke;
        // The engine's copy, patched by its own edits, is the view's text.
        ASSERT_EQ(state.Buffer(view).units(), std::u16string_view(view.units()))
            << i << " " << stroke;
        if (view.Length() < 2) view.Type(u"😀x\ry");
    }
    // Whatever the run did, every surrogate in the text is still half of a whole pair.
    const std::u16string& text = view.units();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
            ASSERT_LT(i + 1, text.size());
            ASSERT_TRUE(text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) << i;
            ++i;
        } else {
            ASSERT_FALSE(text[i] >= 0xDC00 && text[i] <= 0xDFFF) << i;
        }
    }
}

}  // namespace
}  // namespace tamsor::emacs
