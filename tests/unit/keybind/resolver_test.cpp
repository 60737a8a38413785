/*
 * Checks how a Resolver turns a stream of strokes into commands, text given back and swallowed
 * keys. A Map, built from command rows and overrides, says which sequences are bound in which
 * scope. Feed takes one stroke and the text it types, and answers with a command, text to flush
 * and whether the key was consumed. The Resolver keeps the pending prefix, its scope and the held
 * text between calls, so the steps of a case must run in order on one Resolver. Reset ends a
 * pending sequence from outside and hands back what was held.
 */
#include "keybind/resolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keybind/notation.h"
#include "keybind_test_util.h"

namespace tamsor::keybind {
namespace {

using testing::row;

// Overrides map a scope to pairs of command and keys; empty keys leave the command without a
// binding. With no argument the application's default keys apply.
Map build(const Overrides& overrides = {}) {
    Result<Map> m = Map::New(ApplicationCommands(), overrides);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a Map.
    EXPECT_TRUE(m.ok()) << m.error().message();
    return std::move(m).value();
}

/// One stroke as key routing would feed it, and what must come of it.
struct Step {
    // May differ from one step to the next, which is how a mode change in the middle of a sequence
    // is played.
    std::string scope;
    // A canonical name, or empty for a press that names no stroke.
    std::string stroke;
    std::string command;
    // Held text that is to be typed before the command runs or the key goes on.
    std::string flush;
    // True means the key is used up, even with no command; false leaves it to be typed or handled
    // elsewhere. It is independent of flush: after a held J, X gives "j" with false, but a second
    // J gives "j" with true.
    bool handled;
    // The pending strokes joined by blanks, such as ": W Q".
    std::string prefixAfter;
    // The text withheld so far. Empty does not mean that nothing is pending: after Ctrl+X the
    // prefix is "Ctrl+X" and this stays empty.
    std::string heldAfter;
};

// Checks the answer and also the state left behind after each stroke, so a wrong prefix shows at
// the step that caused it and not at a later one. The Resolver comes from the caller and keeps its
// state when run returns.
void run(const Map& map, Resolver& r, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + s.scope + " " + s.stroke);
        // The typed text is worked out from the name: "J" passes "j", "Ctrl+X" passes an empty
        // string. Caps Lock therefore plays no part in these steps.
        const Resolution got = r.Feed(map, s.scope, s.stroke, Literal(s.stroke).text);
        EXPECT_EQ(got.command, s.command);
        EXPECT_EQ(got.flush, s.flush);
        EXPECT_EQ(got.handled, s.handled);
        EXPECT_EQ(r.Prefix(), s.prefixAfter);
        EXPECT_EQ(r.Buffered(), s.heldAfter);
        EXPECT_EQ(r.Holding(), !s.heldAfter.empty());
        // Without a pending prefix no scope may linger, or the next stroke would be measured
        // against a stale one.
        if (s.prefixAfter.empty()) {
            EXPECT_EQ(r.Scope(), "");
        }
    }
}

// With nothing held, a stroke that does not continue the prefix is swallowed, as Q is after
// Ctrl+X. Ctrl+G and Esc end the prefix and then count as fresh strokes: Ctrl+G runs
// keyboard-quit, while Esc in emacs comes back unhandled. A change of scope also drops the prefix,
// so Ctrl+S after a detour through normal means search-forward, not save-buffer.
TEST(Resolver, RunsCompleteSequencesAndDecidesWhatBreaksThem) {
    const Map defaults = build();
    // A user who gave ":w" and ":wq" keys of their own: ":" opens no command line then.
    const Map colon =
        build({{"normal",
                {{"command-line", ""}, {"write", ": W Enter"}, {"write-quit", ": W Q Enter"}}}});
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Null selects the default map. Rows that need ":" to begin a sequence point to colon, a
        // local that outlives the loop.
        const Map* map = nullptr;
    } cases[] = {
        {"Emacs Ctrl+X Ctrl+S",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"emacs", "Ctrl+S", "save-buffer", "", true, "", ""}}},
        {"Emacs Ctrl+X then an unbound Q is swallowed",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"emacs", "Q", "", "", true, "", ""},
          {"emacs", "Q", "", "", false, "", ""}}},  // afterwards Q types again
        {"Emacs Ctrl+X Ctrl+G ends the prefix and quits",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"emacs", "Ctrl+G", "keyboard-quit", "", true, "", ""}}},
        {"Emacs Ctrl+X Esc ends the prefix; Esc alone is unbound",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"emacs", "Esc", "", "", false, "", ""}}},
        {"Vim : W Enter",
         {{"normal", ":", "", "", true, ":", ""},
          {"normal", "W", "", "", true, ": W", ""},
          {"normal", "Enter", "write", "", true, "", ""}},
         &colon},
        {"Vim : W Q Enter",
         {{"normal", ":", "", "", true, ":", ""},
          {"normal", "W", "", "", true, ": W", ""},
          {"normal", "Q", "", "", true, ": W Q", ""},
          {"normal", "Enter", "write-quit", "", true, "", ""}},
         &colon},
        {"Vim : X swallows the X",
         {{"normal", ":", "", "", true, ":", ""}, {"normal", "X", "", "", true, "", ""}},
         &colon},
        {"Vim : Esc leaves the prefix and runs normal",
         {{"normal", ":", "", "", true, ":", ""}, {"normal", "Esc", "normal", "", true, "", ""}},
         &colon},
        {"Vim : alone opens the command line by default",
         {{"normal", ":", "command-line", "", true, "", ""},
          {"visual", ":", "command-line", "", true, "", ""}}},
        {"a single bound key runs at once",
         {{"normal", "H", "left", "", true, "", ""}, {"visual", "H", "left", "", true, "", ""}}},
        {"an unbound key is not handled",
         {{"normal", "Z", "", "", false, "", ""}, {"emacs", "Ctrl+Z", "", "", false, "", ""}}},
        {"a prefix from another scope is dropped before the stroke",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"normal", "H", "left", "", true, "", ""}}},
        {"a prefix in another scope does not complete there",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"normal", ":", "", "", true, ":", ""},
          {"emacs", "Ctrl+S", "search-forward", "", true, "", ""}},
         &colon},
        {"an empty stroke is left alone, the prefix stays",
         {{"emacs", "Ctrl+X", "", "", true, "Ctrl+X", ""},
          {"emacs", "", "", "", false, "Ctrl+X", ""},
          {"emacs", "Ctrl+S", "save-buffer", "", true, "", ""}}},
        {"a sequence that begins with a key that types nothing holds nothing",
         {{"emacs", "Ctrl+H", "", "", true, "Ctrl+H", ""},
          {"emacs", "B", "describe-bindings", "", true, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Resolver for each case, so that a prefix left pending by one row cannot change
        // the next.
        Resolver r;
        run(c.map ? *c.map : defaults, r, c.steps);
    }
}

// In insert mode a first J might be text or the start of the sequence, so it is consumed and its
// "j" kept back. Completing J K discards that text; any other outcome shown here returns it
// through flush. With X the caller gets "j" and an unhandled X, which together type "jx".
TEST(Resolver, HoldsTypedTextWhileASequenceOfTypingKeysIsPending) {
    // The user binds J then K to leave insert mode.
    Result<Map> jk = build().With(row("insert", "normal"), "J K");
    ASSERT_TRUE(jk.ok()) << jk.error().message();
    // A reference into jk, which therefore has to stay alive as long as m is used.
    const Map& m = jk.value();

    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"J then K runs the command and types nothing",
         {{"insert", "J", "", "", true, "J", "j"}, {"insert", "K", "normal", "", true, "", ""}}},
        {"J then X types jx: the J comes back, the X goes on as a fresh key",
         {{"insert", "J", "", "", true, "J", "j"}, {"insert", "X", "", "j", false, "", ""}}},
        {"J then J: the first J is typed, the second starts the sequence again",
         {{"insert", "J", "", "", true, "J", "j"},
          {"insert", "J", "", "j", true, "J", "j"},
          {"insert", "K", "normal", "", true, "", ""}}},
        {"J then a bound key: the J is typed and the key runs",
         {{"insert", "J", "", "", true, "J", "j"},
          {"insert", "Ctrl+W", "insert-word-back", "j", true, "", ""}}},
        {"J then Esc: the J is typed, then Esc counts alone (its default moved: swallowed)",
         {{"insert", "J", "", "", true, "J", "j"}, {"insert", "Esc", "", "j", true, "", ""}}},
        {"J in insert, then a key in normal: the held J is flushed first",
         {{"insert", "J", "", "", true, "J", "j"}, {"normal", "H", "left", "j", true, "", ""}}},
        {"Shift+J types an upper-case J and does not start the sequence",
         {{"insert", "Shift+J", "", "", false, "", ""}}},
        {"J K in normal mode is no binding: J moves down",
         {{"normal", "J", "down", "", true, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resolver r;
        run(m, r, c.steps);
    }
}

// Reset returns the held text and clears prefix, scope and text together. The caller must type
// what it returns, because the stroke was already reported as handled.
TEST(Resolver, ResetGivesBackTheHeldTextOnTimeOutOrInterruption) {
    Result<Map> m = build().With(row("insert", "normal"), "J K");
    ASSERT_TRUE(m.ok());
    Resolver r;
    Resolution got = r.Feed(m.value(), "insert", "J", "j");
    EXPECT_TRUE(got.handled);
    EXPECT_TRUE(r.Holding());  // the caller starts the 900 ms timer
    EXPECT_EQ(r.Scope(), "insert");
    EXPECT_EQ(r.Reset(), "j");  // the timer fired, or the mouse was pressed: type "j"
    EXPECT_EQ(r.Prefix(), "");
    EXPECT_EQ(r.Scope(), "");
    EXPECT_FALSE(r.Holding());
    EXPECT_EQ(r.Reset(), "");  // nothing twice
    // After the reset K is an ordinary key again.
    got = r.Feed(m.value(), "insert", "K", "k");
    // Had Reset left the J pending, this K would have completed J K and run "normal".
    EXPECT_FALSE(got.handled);
    EXPECT_EQ(got.command, "");

    // A prefix of keys that type nothing waits without a timer and resets to nothing.
    const Map defaults = build();
    // The same Resolver now works with another map. The map is handed over with each stroke, and
    // the reset above left nothing pending from the first one.
    r.Feed(defaults, "emacs", "Ctrl+X", "");
    EXPECT_EQ(r.Prefix(), "Ctrl+X");
    // Holding, not Prefix, tells whether text is waiting, and so whether the caller needs its
    // timer.
    EXPECT_FALSE(r.Holding());
    EXPECT_EQ(r.Reset(), "");
    EXPECT_EQ(r.Prefix(), "");
}

// Held text grows with the prefix: A gives "a", then B gives "ab", and a break returns the whole
// run at once. The first stroke decides whether anything is held, so in Ctrl+Q A the A is never
// kept back although it types "a".
TEST(Resolver, HoldsTheWholeTypedRunOfALongerSequenceInEmacs) {
    // A row gives scope, command, a label and the default keys. Map::New gets no overrides here,
    // so those keys are in force.
    auto rows = std::make_shared<const Commands>(Commands{
        {"emacs", "abc", "三文字", "A B C"},
        {"emacs", "quit", "中止", "Ctrl+G"},
        {"emacs", "mixed", "混在", "Ctrl+Q A"},
    });
    Result<Map> built = Map::New(rows);
    ASSERT_TRUE(built.ok()) << built.error().message();
    const Map& m = built.value();
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"A B then Ctrl+G types ab and then quits",
         {{"emacs", "A", "", "", true, "A", "a"},
          {"emacs", "B", "", "", true, "A B", "ab"},
          {"emacs", "Ctrl+G", "quit", "ab", true, "", ""}}},
        {"A B then Ctrl+Z types ab and leaves Ctrl+Z to others",
         {{"emacs", "A", "", "", true, "A", "a"},
          {"emacs", "B", "", "", true, "A B", "ab"},
          {"emacs", "Ctrl+Z", "", "ab", false, "", ""}}},
        {"A B C types nothing",
         {{"emacs", "A", "", "", true, "A", "a"},
          {"emacs", "B", "", "", true, "A B", "ab"},
          {"emacs", "C", "abc", "", true, "", ""}}},
        {"a sequence begun by a key that types nothing holds none of its keys",
         {{"emacs", "Ctrl+Q", "", "", true, "Ctrl+Q", ""},
          {"emacs", "A", "mixed", "", true, "", ""}}},
        {"and a typing key that breaks it is swallowed",
         {{"emacs", "Ctrl+Q", "", "", true, "Ctrl+Q", ""}, {"emacs", "B", "", "", true, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resolver r;
        run(m, r, c.steps);
    }
    // In normal mode, typing keys are never held.
    auto normalRows = std::make_shared<const Commands>(Commands{{"normal", "ab", "二文字", "A B"}});
    Result<Map> n = Map::New(normalRows);
    ASSERT_TRUE(n.ok());
    Resolver r;
    // The same A B shape as in emacs, but A leaves a prefix with no held text and X is swallowed
    // with nothing flushed, since letters are not text in normal mode.
    run(n.value(), r,
        {{"normal", "A", "", "", true, "A", ""}, {"normal", "X", "", "", true, "", ""}});
}

// Losing a default differs from never having had one: H without its command is handled and does
// nothing, whereas an unbound Z is reported as unhandled. The map therefore has to remember
// default keys that overrides took away.
TEST(Resolver, AStrokeThatLostItsDefaultIsSwallowedUnlessItTypesInATypingScope) {
    // Vim's "left" moves from H in normal and visual; Emacs "forward-char" leaves Ctrl+F.
    Result<Map> built = Map::New(ApplicationCommands(),
                                 {{"normal", {{"left", "Ctrl+H"}}},
                                  {"visual", {{"left", "Ctrl+H"}}},
                                  {"emacs", {{"forward-char", "Alt+F"}, {"forward-word", ""}}}});
    ASSERT_TRUE(built.ok()) << built.error().message();
    const Map& m = built.value();
    Resolver r;
    // One Resolver can serve all these scopes in turn because no step leaves a prefix pending.
    run(m, r,
        {{"normal", "H", "", "", true, "", ""},
         {"visual", "H", "", "", true, "", ""},
         {"normal", "Ctrl+H", "left", "", true, "", ""},
         {"emacs", "Ctrl+F", "", "", true, "", ""},
         {"emacs", "Alt+F", "forward-char", "", true, "", ""}});

    // Typing keys that lost their default: swallowed in normal and visual, typed in insert
    // and emacs; keys that type nothing are swallowed everywhere.
    auto rows = std::make_shared<const Commands>(Commands{
        {"normal", "n", "n", "Q"},
        {"visual", "v", "v", "Q"},
        {"insert", "i", "i", "Q"},
        {"emacs", "e", "e", "Q"},
        {"insert", "i2", "i2", "Ctrl+Q"},
        {"emacs", "e2", "e2", "Ctrl+Q"},
    });
    // Every command here loses its keys, so no stroke can run one and the steps below differ in
    // handled alone.
    Result<Map> moved = Map::New(rows, {{"normal", {{"n", ""}}},
                                        {"visual", {{"v", ""}}},
                                        {"insert", {{"i", ""}, {"i2", ""}}},
                                        {"emacs", {{"e", ""}, {"e2", ""}}}});
    ASSERT_TRUE(moved.ok()) << moved.error().message();
    Resolver r2;
    // Q in insert and emacs comes back unhandled and can be typed, while Ctrl+Q types nothing and
    // is swallowed there. Shift+Q was no command's default, so it is simply unbound.
    run(moved.value(), r2,
        {{"normal", "Q", "", "", true, "", ""},
         {"visual", "Q", "", "", true, "", ""},
         {"insert", "Q", "", "", false, "", ""},
         {"emacs", "Q", "", "", false, "", ""},
         {"insert", "Ctrl+Q", "", "", true, "", ""},
         {"emacs", "Ctrl+Q", "", "", true, "", ""},
         {"emacs", "Shift+Q", "", "", false, "", ""}});
}

TEST(Resolver, ScopesAndTypedTextAsKeyRoutingPassesThem) {
    // The visual variants share one set of bindings, so a binding made for "visual" covers them
    // too.
    EXPECT_EQ(BindingScope("visual-line"), "visual");
    EXPECT_EQ(BindingScope("visual-block"), "visual");
    EXPECT_EQ(BindingScope("visual"), "visual");
    // An empty mode name counts as normal.
    EXPECT_EQ(BindingScope(""), "normal");
    EXPECT_EQ(BindingScope("insert"), "insert");
    EXPECT_EQ(BindingScope("emacs"), "emacs");

    struct Case {
        const char* stroke;
        // letter tells whether the key is a letter key; caps matters only then. Caps Lock and
        // Shift cancel out: J with Caps Lock gives "J", Shift+J with Caps Lock gives "j" again.
        bool letter, caps, shift;
        const char* typed;
    } cases[] = {
        {"J", true, false, false, "j"},      {"J", true, true, false, "J"},  // Caps Lock on
        {"Shift+J", true, true, true, "j"},                                  // Caps Lock with Shift
        {"Shift+J", true, false, true, "J"}, {"Ctrl+J", true, true, false, ""},
        {"1", false, true, false, "1"},  // Caps Lock leaves other keys alone
        {"Space", false, true, false, " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedText(c.stroke, c.letter, c.caps, c.shift), c.typed) << c.stroke;
    }

    // The held text of a Caps Lock J is what the control would have typed.
    Result<Map> m = build().With(row("insert", "normal"), "J K");
    ASSERT_TRUE(m.ok());
    Resolver r;
    // The stroke is still named "J", and Literal would give "j" for it. Buffered and Reset must
    // return the text passed here, not one derived from the name.
    r.Feed(m.value(), "insert", "J", TypedText("J", true, true, false));
    EXPECT_EQ(r.Buffered(), "J");
    EXPECT_EQ(r.Reset(), "J");
}

}  // namespace
}  // namespace tamsor::keybind
