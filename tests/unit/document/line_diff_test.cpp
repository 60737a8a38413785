// Line alignment: the runs cover both texts, equal runs are equal, and unchanged lines are found.
#include "document/line_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tamsor::document {
namespace {

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
    return {lines.begin(), lines.end()};
}

// Checks the runs' invariants and returns how many new lines were matched as equal.
std::size_t CheckRuns(const std::vector<std::string>& a, const std::vector<std::string>& b,
                      const std::vector<LineRun>& runs) {
    std::size_t i = 0, j = 0, equal = 0;
    bool lastReplaced = false;
    for (const LineRun& r : runs) {
        EXPECT_EQ(r.OldBegin, i);
        EXPECT_EQ(r.NewBegin, j);
        if (r.Equal) {
            EXPECT_EQ(r.OldEnd - r.OldBegin, r.NewEnd - r.NewBegin);
            for (std::size_t k = 0; k < r.OldEnd - r.OldBegin; ++k) {
                EXPECT_EQ(a[r.OldBegin + k], b[r.NewBegin + k]);
            }
            equal += r.NewEnd - r.NewBegin;
            lastReplaced = false;
        } else {
            EXPECT_FALSE(lastReplaced) << "two replaced runs in a row";
            EXPECT_TRUE(r.OldEnd > r.OldBegin || r.NewEnd > r.NewBegin);
            lastReplaced = true;
        }
        i = r.OldEnd;
        j = r.NewEnd;
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    return equal;
}

TEST(AlignLines, FindsEveryUntouchedLine) {
    const struct {
        std::vector<std::string> a, b;
        std::size_t equal;
    } cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, 3},
        {{"a", "b", "c"}, {"a", "B", "c"}, 2},
        {{"a", "b", "c"}, {"b", "c"}, 2},
        {{"a", "b", "c"}, {"a", "b", "c", "d"}, 3},
        {{}, {"x"}, 0},
        {{"x"}, {}, 0},
        // Moved lines: only one order can be kept.
        {{"a", "b", "c", "d"}, {"d", "b", "c", "a"}, 2},
        // Repeated lines, left to the bounded diff.
        {{"", "", "x", "", ""}, {"", "x", "", "", "", "y"}, 4},
        {{"a", "", "", "b", "", "c"}, {"a", "", "b", "", "", "c"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " -> " + ::testing::PrintToString(c.b));
        EXPECT_EQ(CheckRuns(c.a, c.b, AlignLines(Views(c.a), Views(c.b))), c.equal);
    }
}

TEST(AlignLines, ScatteredEditsInALongTextLeaveTheRestEqual) {
    // Many repeated lines (no unique anchors near them) as well as unique ones.
    std::mt19937 rng(7);
    std::vector<std::string> a;
    for (int i = 0; i < 20000; ++i) a.push_back(i % 3 == 0 ? std::to_string(i) : "same");
    std::vector<std::string> b = a;
    std::size_t changed = 0;
    for (int k = 0; k < 100; ++k) {
        const std::size_t at = rng() % b.size();
        if (b[at] != "edited") ++changed;
        b[at] = "edited";
    }
    const std::size_t equal = CheckRuns(a, b, AlignLines(Views(a), Views(b)));
    EXPECT_EQ(equal, b.size() - changed);

    // Nothing but repeated lines, and a line inserted among them.
    std::vector<std::string> same(100000, "same");
    std::vector<std::string> edited = same;
    for (std::size_t at = 5; at < edited.size(); at += 2011) edited[at] = "edited";
    edited.insert(edited.begin() + 50000, "inserted");
    EXPECT_EQ(CheckRuns(same, edited, AlignLines(Views(same), Views(edited))), same.size() - 50);
}

}  // namespace
}  // namespace tamsor::document
