// The AI panel's control places by client size.
#include <gtest/gtest.h>

#include "ai/layout.h"

namespace tamsor::ai {
namespace {

TEST(PromptSplit, IsAtLeast115) {
    struct Case {
        int height, split;
    } cases[] = {
        {701, 189},   // 189.84 rounds down
        {1000, 315},  // 315.42
        {523, 115},   // 115.08
        {522, 115},   // 114.66: the floor
        {405, 115},  {0, 115},
    };
    for (const Case& c : cases) EXPECT_EQ(PromptSplit(c.height), c.split) << c.height;
}

TEST(LayoutPanel, PlacesTheControlsFromTheClientSize) {
    const std::optional<PanelLayout> l = LayoutPanel(944, 701);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->command, (Box{34, 112, 674, 26}));
    EXPECT_EQ(l->run, (Box{727, 105, 92, 34}));
    EXPECT_EQ(l->stop, (Box{826, 105, 88, 34}));
    EXPECT_EQ(l->prompt, (Box{34, 205, 876, 131}));
    EXPECT_EQ(l->result, (Box{34, 408, 876, 211}));
    EXPECT_EQ(l->insert, (Box{559, 649, 182, 35}));
    EXPECT_EQ(l->newTab, (Box{750, 649, 170, 35}));
    // The prompt and the result bands never overlap and the result ends above the footer.
    EXPECT_LT(l->prompt.y + l->prompt.height, l->result.y);
    EXPECT_LT(l->result.y + l->result.height, l->insert.y);
}

TEST(LayoutPanel, LeavesSmallAreasAlone) {
    struct Case {
        int w, h;
        bool laid;
    } cases[] = {{409, 800, false}, {800, 404, false}, {410, 405, true}, {0, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutPanel(c.w, c.h).has_value(), c.laid) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace tamsor::ai
