// Tests of the Emacs kill ring.
#include "emacs/kill_ring.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsor::emacs {
namespace {

TEST(KillRing, EmptyRingGivesTheEmptyText) {
    const KillRing ring;
    // With no entries there is no size to wrap an index by, so zero, negative and positive indexes
    // are each tried.
    for (const std::int64_t i : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{5}}) {
        EXPECT_EQ(ring.Entry(i), "");
    }
}

TEST(KillRing, KeepsTheNewest32AndCountsCyclically) {
    KillRing ring;
    for (int i = 1; i <= 33; ++i) ring.Push("kill " + std::to_string(i));
    EXPECT_EQ(ring.Size(), 32u);
    // Indexes wrap modulo the 32 entries: -33 becomes 31, the oldest one kept, and INT64_MIN, a
    // multiple of 32, becomes 0 even though its negation does not fit in 64 bits.
    struct Case {
        std::int64_t index;
        const char* entry;
    } cases[] = {
        {0, "kill 33"},  {1, "kill 32"},  {31, "kill 2"},  // "kill 1" was dropped
        {-1, "kill 2"},  {-2, "kill 3"},  {-32, "kill 33"}, {32, "kill 33"},
        {33, "kill 32"}, {-33, "kill 2"}, {64, "kill 33"},  {INT64_MIN, "kill 33"},
    };
    for (const auto& c : cases) EXPECT_EQ(ring.Entry(c.index), c.entry) << c.index;
}

TEST(KillRing, TakesDuplicatesAndEmptyTextsAsGiven) {
    KillRing ring;
    ring.Push("a\rb");
    ring.Push("a\rb");
    ring.Push("");
    EXPECT_EQ(ring.Size(), 3u);
    EXPECT_EQ(ring.Entry(0), "");
    EXPECT_EQ(ring.Entry(1), "a\rb");
    EXPECT_EQ(ring.Entry(-1), "a\rb");
    // With three entries, 4 wraps to 1, the second "a\rb" pushed.
    EXPECT_EQ(ring.Entry(4), "a\rb");
}

TEST(KillRing, ReplaceNewestJoinsInPlaceOrStartsAnEmptyRing) {
    KillRing ring;
    // There is no newest entry yet, so this has to act like a push.
    ring.ReplaceNewest("first");
    EXPECT_EQ(ring.Size(), 1u);
    ring.Push("b");
    ring.ReplaceNewest("ab");
    EXPECT_EQ(ring.Size(), 2u);
    EXPECT_EQ(ring.Entry(0), "ab");
    // Only "b" was overwritten; the older entry keeps its text and place.
    EXPECT_EQ(ring.Entry(1), "first");
}

}  // namespace
}  // namespace tamsor::emacs
