/*
 * Checks which tab index is shown after a close, as a table of cases run through ActiveAfterClose.
 */
#include "app/tab_order.h"

#include <gtest/gtest.h>

namespace tamsor::app {
namespace {

struct CloseCase {
    const char* what;
    // `active` and `closed` are indexes from before the close, while `remaining` counts the tabs
    // after it and `expected` is an index among those. With active 2, closed 0 and two remaining,
    // the shown tab becomes 1.
    int active, closed, remaining, expected;
};

TEST(ActiveAfterClose, KeepsTheShownTabUnlessItClosed) {
    const CloseCase cases[] = {
        {"another tab after the active one closes", 0, 1, 2, 0},
        {"another tab before the active one closes: the index moves down", 2, 0, 2, 1},
        {"the tab just before the active one", 2, 1, 2, 1},
        {"the active tab closes: its right neighbour takes its place", 1, 1, 2, 1},
        {"the active last tab closes: the new last one", 2, 2, 2, 1},
        {"the active first tab closes", 0, 0, 1, 0},
        {"no active tab: the place of the closed one", -1, 1, 2, 1},
        {"an active index outside the tabs counts as none", 7, 2, 2, 1},
        {"the only tab closes: none remains", 0, 0, 0, -1},
    };
    for (const CloseCase& c : cases) {
        EXPECT_EQ(ActiveAfterClose(c.active, c.closed, c.remaining), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tamsor::app
