// The whole routing of a key through the decision, the real resolver and an engine.
#include "routing/router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keybind/notation.h"
#include "keybind/resolver.h"
#include "routing_test_util.h"

namespace tamsor::routing {
namespace {

using namespace commands;
using settings::KeyMode;
using testing::defaultMap;
using testing::FakeClock;
using testing::RecordingEngine;

constexpr WindowId kDoc = 0x100;

/// What became of one key press as the user would see it.
struct Result {
    // When this is false the key goes on to the focused control, which may turn it into a
    // character.
    bool consumed = false;
    CommandId command = kCmdNone;
    // Commands to run after `command`, in order.
    std::vector<CommandId> then;
    std::string typedFirst;  ///< held text typed before the key
    bool reachesControl() const { return !consumed; }
};

class Routing : public ::testing::Test {
protected:
    // Routes one key: `stroke` in the notation, `vk` its virtual-key code.
    Result press(Role role, KeyMode mode, int vk, std::string_view stroke, bool table = false) {
        // The modifiers are read out of the stroke's text, but `vk` is not checked against it, so
        // a test must pass a pair that belongs together.
        KeyInput in;
        in.role = role;
        in.vk = vk;
        in.mode = mode;
        in.hasTab = true;
        in.table = table;
        in.ctrl = stroke.find("Ctrl+") != std::string_view::npos;
        in.alt = stroke.find("Alt+") != std::string_view::npos;
        in.shift = stroke.find("Shift+") != std::string_view::npos;
        // Decide() sees only the key's facts. The stroke text, the map and the held keys come into
        // play only when the outcome is OfferEngine.
        const Decision d = Decide(in);
        Result r;
        switch (d.outcome) {
            case Outcome::PassOn:
                break;
            case Outcome::Command:
                r.consumed = true;
                r.command = d.command;
                break;
            case Outcome::OfferSearch:
                // An offer to the search counts as consumed only when it carries a command;
                // otherwise the key still reaches the control.
                r.consumed = d.command != kCmdNone;
                r.command = d.command;
                break;
            case Outcome::OfferEngine: {
                const std::string typed = keybind::Literal(stroke).text;
                // The callback appends to `r` while OfferToEngine() runs, so text held from
                // earlier keys is collected before the outcome of this key is stored.
                KeyOutcome o = OfferToEngine(d, {stroke, typed, kDoc}, &engine, held, &map,
                                             [&r](const HeldText& t) { r.typedFirst += t.text; });
                r.consumed = o.consume;
                r.command = o.command;
                r.then = o.then;
                break;
            }
        }
        return r;
    }

    FakeClock clock;
    // One `held` serves all presses of a test, which is how a prefix from one press() is still
    // pending at the next.
    HeldKeys held{clock};
    keybind::Map map = defaultMap();
    RecordingEngine engine;
};

TEST_F(Routing, EngineKeysNeverBecomeCharacters) {
    // Bound keys, the keys of a pending sequence and the swallowed key after it are consumed.
    for (auto [vk, stroke] : std::vector<std::pair<int, std::string>>{
             {'F', "Ctrl+F"}, {'X', "Ctrl+X"}, {'Q', "Q"}, {'X', "Ctrl+X"}, {'S', "Ctrl+S"}}) {
        SCOPED_TRACE(stroke);
        EXPECT_TRUE(press(Role::DocumentView, KeyMode::Emacs, vk, stroke).consumed);
    }
    // A stroke that is only a prefix gets a "pre" and nothing more. So does Q, which breaks
    // Ctrl+X: it is neither run nor offered as unbound, yet it is consumed.
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"pre Ctrl+F", "run forward-char", "pre Ctrl+X", "pre Q",
                                        "pre Ctrl+X", "pre Ctrl+S", "run save-buffer"}));
    // A plain letter has no binding: the engine declines and it reaches the control.
    EXPECT_TRUE(press(Role::DocumentView, KeyMode::Emacs, 'A', "A").reachesControl());
    // The recording engine takes an unbound key only if it types nothing and `takeUnbound` is set;
    // "a" is text, so it declines.
    EXPECT_EQ(engine.calls.back(), "unbound A");
}

TEST_F(Routing, AnEngineCommandAskingForASaveRunsIt) {
    press(Role::DocumentView, KeyMode::Emacs, 'X', "Ctrl+X");
    const Result r = press(Role::DocumentView, KeyMode::Emacs, 'S', "Ctrl+S");
    EXPECT_TRUE(r.consumed);
    // The engine answers "save-buffer" with the effect kCmdSave, and routing hands that effect on
    // as the command to run.
    EXPECT_EQ(r.command, kCmdSave);
}

TEST_F(Routing, AnEngineCanAskForCommandsInOrder) {
    // ":wq" bound as a sequence in Vim's normal mode: save, then close.
    map = defaultMap({{"normal", {{"command-line", ""}, {"write-quit", ": W Q Enter"}}}});
    // Each stroke but the last is swallowed while the sequence is pending. The virtual-key code
    // stays the same for all three, so the binding is found by the stroke text alone.
    for (const char* stroke : {":", "W", "Q"}) {
        EXPECT_TRUE(press(Role::DocumentView, KeyMode::Vim, 0xBA, stroke).consumed) << stroke;
    }
    const Result r = press(Role::DocumentView, KeyMode::Vim, kVkEnter, "Enter");
    EXPECT_TRUE(r.consumed);
    EXPECT_EQ(r.command, kCmdSave);
    // The engine's effect becomes `command` and its follow-up list becomes `then`, so a caller
    // that runs them in that order saves before it exits.
    EXPECT_EQ(r.then, std::vector<CommandId>{kCmdExit});
    EXPECT_EQ(engine.calls.back(), "run write-quit");
}

TEST_F(Routing, ABrokenSequenceTypesNothingWhereKeysAreCommands) {
    // ":" then a key that continues no binding: in Vim's normal mode the ":" is not typed back.
    map = defaultMap({{"normal", {{"command-line", ""}, {"write", ": W Enter"}}}});
    press(Role::DocumentView, KeyMode::Vim, 0xBA, ":");
    const Result r = press(Role::DocumentView, KeyMode::Vim, 'Z', "Shift+Z");
    // Compare the Emacs scope, where a broken J is handed back as "j": here the text of ":" is
    // dropped.
    EXPECT_EQ(r.typedFirst, "");
}

TEST_F(Routing, WindowsModeNeverReachesTheResolver) {
    EXPECT_EQ(press(Role::DocumentView, KeyMode::Windows, 'F', "Ctrl+F").command, kCmdFind);
    EXPECT_TRUE(press(Role::DocumentView, KeyMode::Windows, 'X', "Ctrl+X").reachesControl());
    EXPECT_TRUE(press(Role::DocumentView, KeyMode::Windows, 'A', "A").reachesControl());
    // Ctrl+X would have left a prefix and an engine call behind had it gone past the decision, so
    // both being empty shows that it did not.
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(held.Prefix().empty());
}

TEST_F(Routing, CtrlSInEmacsModeIsTheSearchEvenOutsideTheDocumentView) {
    const Result doc = press(Role::DocumentView, KeyMode::Emacs, 'S', "Ctrl+S");
    EXPECT_TRUE(doc.consumed);
    // The engine takes "search-forward" without naming an effect, so the key is consumed although
    // no application command follows.
    EXPECT_EQ(doc.command, kCmdNone);
    EXPECT_EQ(engine.calls.back(), "run search-forward");
    // Elsewhere the Windows save row does not apply in Emacs mode: the key is passed on.
    const Result table = press(Role::OtherView, KeyMode::Emacs, 'S', "Ctrl+S");
    EXPECT_FALSE(table.consumed);
    EXPECT_EQ(table.command, kCmdNone);
}

TEST_F(Routing, CtrlZUndoesWhileCtrlOIsOpenLine) {
    const Result z = press(Role::DocumentView, KeyMode::Emacs, 'Z', "Ctrl+Z");
    EXPECT_EQ(engine.calls.back(), "unbound Ctrl+Z");
    EXPECT_TRUE(z.consumed);
    // Undo is a fallback: it runs only because the engine declined the unbound stroke. Ctrl+O
    // below is bound and taken, so its program-wide command does not run.
    EXPECT_EQ(z.command, kCmdUndo);
    const Result o = press(Role::DocumentView, KeyMode::Emacs, 'O', "Ctrl+O");
    EXPECT_EQ(engine.calls.back(), "run open-line");
    EXPECT_EQ(o.command, kCmdNone);
    EXPECT_TRUE(o.consumed);
    // In the table view Ctrl+O is the open dialog.
    EXPECT_EQ(press(Role::OtherView, KeyMode::Emacs, 'O', "Ctrl+O").command, kCmdOpen);
}

TEST_F(Routing, TableModeBypassesTheEngines) {
    for (KeyMode mode : {KeyMode::Emacs, KeyMode::Vim}) {
        EXPECT_TRUE(
            press(Role::DocumentView, mode, 'B', "Ctrl+B", /*table=*/true).reachesControl());
        // 0x75 is the virtual-key code of F6. Program-wide keys still work in table mode, while
        // Ctrl+B goes to the control instead of an engine.
        EXPECT_EQ(press(Role::DocumentView, mode, 0x75, "F6", true).command, kCmdViewToggle);
    }
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(Routing, EnterInTheFindBarFields) {
    // The same Enter gives a different command in each field, so the role chooses it. Emacs mode
    // makes no difference here, as the engine is never called.
    EXPECT_EQ(press(Role::ReplaceField, KeyMode::Emacs, 0x0D, "Enter").command, kCmdReplaceOne);
    EXPECT_EQ(press(Role::FindField, KeyMode::Emacs, 0x0D, "Enter").command, kCmdFindNext);
    EXPECT_EQ(press(Role::FindField, KeyMode::Windows, 0x1B, "Esc").command, kCmdFindClose);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(Routing, APreCheckTakesTheKeyBeforeTheResolver) {
    engine.preTakes = {"Ctrl+F"};
    EXPECT_TRUE(press(Role::DocumentView, KeyMode::Emacs, 'F', "Ctrl+F").consumed);
    // Ctrl+F is bound to "forward-char", but once the pre-check takes the key no "run" follows.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"pre Ctrl+F"}));
}

TEST_F(Routing, AStrokeThatLostItsBindingIsSwallowed) {
    // The override replaces the default stroke of "forward-char" rather than adding a second one,
    // which leaves Ctrl+F without a binding.
    map = defaultMap({{"emacs", {{"forward-char", "Ctrl+Alt+F"}}}});
    const Result r = press(Role::DocumentView, KeyMode::Emacs, 'F', "Ctrl+F");
    EXPECT_TRUE(r.consumed);
    EXPECT_EQ(r.command, kCmdNone);  // not the find bar of the program-wide row
    // The engine is not even told of an unbound key, unlike with Ctrl+Z above, which falls through
    // to undo.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"pre Ctrl+F"}));
}

TEST_F(Routing, WithoutAnEngineBoundKeysStillTypeNothing) {
    KeyInput in;
    in.role = Role::DocumentView;
    in.mode = KeyMode::Emacs;
    in.hasTab = true;
    in.ctrl = true;
    in.vk = 'X';
    // With a null engine the map is still consulted and the prefix still kept. No callback is
    // given because neither stroke has text to hold.
    const KeyOutcome x = OfferToEngine(Decide(in), {"Ctrl+X", "", kDoc}, nullptr, held, &map, {});
    EXPECT_TRUE(x.consume);
    EXPECT_TRUE(x.prefixChanged);
    EXPECT_EQ(held.Prefix(), "Ctrl+X");
    in.vk = 'Z';
    const KeyOutcome z = OfferToEngine(Decide(in), {"Ctrl+Z", "", kDoc}, nullptr, held, &map, {});
    EXPECT_TRUE(z.consume);  // swallowed: it broke the sequence
    EXPECT_EQ(z.command, kCmdNone);
    // The prefix is gone by now, so the same Ctrl+Z starts afresh, finds no binding and falls back
    // to undo.
    const KeyOutcome z2 = OfferToEngine(Decide(in), {"Ctrl+Z", "", kDoc}, nullptr, held, &map, {});
    EXPECT_EQ(z2.command, kCmdUndo);
}

}  // namespace
}  // namespace tamsor::routing
