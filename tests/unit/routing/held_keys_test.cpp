// Held text of key sequences against a clock moved by hand.
#include "routing/held_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "keybind/notation.h"
#include "routing_test_util.h"

namespace tamsor::routing {
namespace {

using testing::defaultMap;
using testing::FakeClock;

// Both values are non-zero because window 0 is what Target() and Reset() report when nothing is
// held.
constexpr WindowId kDoc = 0x100;
constexpr WindowId kOther = 0x200;

class HeldKeysTest : public ::testing::Test {
protected:
    // The typed text comes from the stroke's own notation, so "J" is fed as "j", while a stroke
    // such as "Ctrl+X" is fed with nothing to type.
    SequenceStep feed(std::string_view stroke, WindowId focus = kDoc,
                      std::string_view scope = "emacs") {
        return held.Feed(map, scope, stroke, keybind::Literal(stroke).text, focus);
    }

    // The clock is declared before `held` because members are built in that order and `held` keeps
    // reading this clock as the tests advance it.
    FakeClock clock;
    HeldKeys held{clock};
    // A user binding of two typing keys, J then K.
    keybind::Map map = defaultMap({{"emacs", {{"keyboard-quit", "J K"}}}});
};

TEST_F(HeldKeysTest, TheSecondKeyInTimeRunsTheCommandAndNothingIsTyped) {
    const SequenceStep j = feed("J");
    EXPECT_TRUE(j.handled);
    EXPECT_TRUE(j.typed.empty());
    EXPECT_TRUE(j.prefixChanged);
    EXPECT_EQ(held.TimeLeft(), std::optional<std::uint64_t>(900));
    clock.advance(899);
    // At 899 ms of the 900 ms wait nothing has expired, so J is still pending and K can complete
    // the binding.
    EXPECT_FALSE(held.Expire().has_value());
    const SequenceStep k = feed("K");
    EXPECT_EQ(k.command, "keyboard-quit");
    EXPECT_TRUE(k.typed.empty());
    EXPECT_FALSE(held.TimeLeft().has_value());
    clock.advance(5000);
    EXPECT_FALSE(held.Expire().has_value());
}

TEST_F(HeldKeysTest, ABreakingKeyTypesTheHeldTextFirst) {
    feed("J");
    const SequenceStep x = feed("X");
    EXPECT_FALSE(x.handled);  // the X then reaches the control: "jx"
    // The text comes back with the window it was held for, and the caller has to type it before
    // letting X through, or the control would show "xj".
    EXPECT_EQ(x.typed, (std::vector<HeldText>{{kDoc, "j"}}));
    EXPECT_TRUE(held.Prefix().empty());
    EXPECT_FALSE(held.TimeLeft().has_value());
}

TEST_F(HeldKeysTest, TheHeldTextIsTypedWhenItsTimeIsUp) {
    feed("J");
    clock.advance(600);
    EXPECT_FALSE(held.Expire().has_value());  // a timer that fires early is started again
    // An early Expire() does not restart the wait: 900 - 600 leaves 300.
    EXPECT_EQ(held.TimeLeft(), std::optional<std::uint64_t>(300));
    clock.advance(300);
    // 600 + 300 is exactly 900, so the time is up on reaching the limit, not one tick after it.
    EXPECT_EQ(held.Expire(), (HeldText{kDoc, "j"}));
    EXPECT_TRUE(held.Prefix().empty());
    EXPECT_EQ(held.Target(), 0u);
    EXPECT_FALSE(held.Expire().has_value());
}

TEST_F(HeldKeysTest, EachStrokeRestartsTheTime) {
    map = defaultMap({{"emacs", {{"keyboard-quit", "J K L"}}}});
    feed("J");
    clock.advance(800);
    feed("K");
    // This makes 1600 ms since J but only 800 since K. The 100 more below complete 900 since K,
    // and the text of both keys comes out together.
    clock.advance(800);
    EXPECT_FALSE(held.Expire().has_value());
    clock.advance(100);
    EXPECT_EQ(held.Expire(), (HeldText{kDoc, "jk"}));
}

TEST_F(HeldKeysTest, AMouseButtonTypesTheHeldTextAtTheOldCaret) {
    feed("J");
    EXPECT_EQ(held.MouseButton(), (HeldText{kDoc, "j"}));
    EXPECT_FALSE(held.TimeLeft().has_value());
    // With nothing held a click leaves a pending prefix alone.
    feed("Ctrl+X");
    EXPECT_FALSE(held.MouseButton().has_value());
    EXPECT_EQ(held.Prefix(), "Ctrl+X");
}

TEST_F(HeldKeysTest, APrefixThatTypesNothingNeverStartsTheTimer) {
    const SequenceStep x = feed("Ctrl+X");
    EXPECT_TRUE(x.handled);
    EXPECT_TRUE(x.prefixChanged);
    EXPECT_FALSE(held.TimeLeft().has_value());
    clock.advance(100000);
    EXPECT_FALSE(held.Expire().has_value());
    EXPECT_EQ(held.Prefix(), "Ctrl+X");
    const SequenceStep s = feed("Ctrl+S");
    EXPECT_EQ(s.command, "save-buffer");
    EXPECT_TRUE(s.prefixChanged);
}

TEST_F(HeldKeysTest, AnotherFocusWindowResetsFirstAndTheTextGoesWhereItBegan) {
    feed("J", kDoc);
    const SequenceStep k = feed("K", kOther);
    EXPECT_EQ(k.typed, (std::vector<HeldText>{{kDoc, "j"}}));
    EXPECT_FALSE(k.handled);  // K alone is no binding: it types in the other window
    EXPECT_EQ(k.command, "");
}

TEST_F(HeldKeysTest, AnotherScopeResetsFirst) {
    // Both scopes bind the same keys, so only the change of scope can break the sequence. The
    // second J then begins the binding of "insert" and is handled.
    keybind::Map both =
        defaultMap({{"emacs", {{"keyboard-quit", "J K"}}}, {"insert", {{"insert-clear", "J K"}}}});
    map = both;
    feed("J", kDoc, "emacs");
    const SequenceStep j = feed("J", kDoc, "insert");
    EXPECT_EQ(j.typed, (std::vector<HeldText>{{kDoc, "j"}}));
    EXPECT_TRUE(j.handled);
    EXPECT_EQ(held.resolver().Scope(), "insert");
}

TEST_F(HeldKeysTest, ResetHandsBackTheTextAndForgetsTheWindow) {
    feed("J");
    EXPECT_EQ(held.Reset(), (HeldText{kDoc, "j"}));
    EXPECT_EQ(held.Reset(), (HeldText{0, ""}));
}

TEST_F(HeldKeysTest, APressWithoutANameChangesNothing) {
    feed("J");
    // The empty stroke comes from another window, yet not even that change of focus resets the
    // pending J.
    const SequenceStep none = held.Feed(map, "emacs", "", "", kOther);
    EXPECT_FALSE(none.handled);
    EXPECT_TRUE(none.typed.empty());
    EXPECT_EQ(held.Prefix(), "J");
}

}  // namespace
}  // namespace tamsor::routing
