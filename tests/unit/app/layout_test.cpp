// Layout arithmetic of the main window: gutter width, find bar, view strip, small windows.
#include "app/layout.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsor::app {
namespace {

TEST(GutterWidth, FollowsEffectiveFontSize) {
    struct Case {
        bool active, tableOrVisual;
        int size, zoom, want;
    } cases[] = {
        {true, false, 13, 100, 50},  {true, false, 13, 150, 57},  // e = 19
        {true, false, 18, 100, 50},  {true, false, 32, 300, 124}, {true, false, 41, 100, 123},
        {true, false, 42, 100, 124}, {true, false, 13, 50, 50},   {true, true, 13, 100, 0},
        {true, false, 11, 100, 50},  {true, false, 11, 200, 66},  {true, false, 14, 300, 124},
        {false, false, 13, 100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GutterWidth(c.active, c.tableOrVisual, c.size, c.zoom), c.want)
            << c.size << " pt at " << c.zoom << "%";
    }
}

// The gutter widens to the widest number of the document (here at 9 pixels a digit, the number
// font's widest digit): four digits fit the 50 of an 11 pt font, five and up to eight do not,
// and a large font's base width still holds when the numbers are narrower.
TEST(GutterWidth, WidensForTheWidestNumber) {
    struct Case {
        int digits, size, zoom, want;
    } cases[] = {
        {1, 11, 100, 50},  {4, 11, 100, 52},  {5, 11, 100, 61}, {6, 11, 100, 70}, {8, 11, 100, 88},
        {8, 32, 300, 124}, {5, 40, 300, 124}, {3, 11, 200, 66}, {7, 11, 200, 79}, {8, 14, 300, 124},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GutterWidth(true, false, c.size, c.zoom, 9 * c.digits), c.want)
            << c.digits << " digits, " << c.size << " pt at " << c.zoom << "%";
    }
    EXPECT_EQ(GutterWidth(true, true, 11, 100, 9 * 8), 0);
    EXPECT_EQ(GutterWidth(false, false, 11, 100, 9 * 8), 0);
    LayoutInput in;
    in.width = 800;
    in.height = 600;
    in.hasActiveTab = true;
    in.fontSize = 11;
    in.gutterNumberWidth = 9 * 6;
    const auto plan = ComputeLayout(in);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->gutterWidth, 70);
    EXPECT_EQ(plan->edit.x, 70);
    EXPECT_EQ(plan->edit.w, 730);
}

LayoutInput Plain() {
    LayoutInput in;
    in.width = 1264;
    in.height = 781;
    in.chromeTop = 64;
    in.footerHeight = 28;
    in.hasActiveTab = true;
    in.language = "Plain Text";
    return in;
}

TEST(ComputeLayout, PlainTabFillsBetweenChromeAndFooter) {
    auto p = ComputeLayout(Plain());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->showFind);
    EXPECT_EQ(p->gutter, (Rect{0, 64, 50, 781 - 28 - 64}));
    EXPECT_EQ(p->edit, (Rect{50, 64, 1264 - 50, 781 - 28 - 64}));
    EXPECT_EQ(p->full, (Rect{0, 64, 1264, 781 - 28 - 64}));
}

TEST(ComputeLayout, TableTabHasNoGutterAndStartsBelowViewStrip) {
    auto in = Plain();
    in.language = "CSV";
    in.tableOrVisual = true;
    auto p = ComputeLayout(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->gutterWidth, 0);
    EXPECT_EQ(p->full.y, 64 + 36);
    EXPECT_EQ(p->full.h, 781 - 28 - 64 - 36);
    // A Markdown tab in source mode keeps its gutter below the strip.
    in.language = "Markdown";
    in.tableOrVisual = false;
    p = ComputeLayout(in);
    EXPECT_EQ(p->gutter, (Rect{0, 100, 50, 781 - 28 - 100}));
}

TEST(ComputeLayout, FindBarRowsAndReplaceRow) {
    auto in = Plain();
    in.findVisible = true;
    auto p = ComputeLayout(in);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->showFind);
    EXPECT_FALSE(p->showReplace);
    EXPECT_EQ(p->findLabel, (Rect{10, 67, 34, 24}));
    EXPECT_EQ(p->findEdit, (Rect{44, 64, 220, 24}));
    EXPECT_EQ(p->findNext, (Rect{272, 64, 72, 24}));
    EXPECT_EQ(p->findClose, (Rect{1264 - 39, 64, 28, 24}));
    EXPECT_EQ(p->edit.y, 96);
    in.replaceVisible = true;
    p = ComputeLayout(in);
    EXPECT_TRUE(p->showReplace);
    EXPECT_EQ(p->replaceLabel, (Rect{352, 67, 34, 24}));
    EXPECT_EQ(p->replaceEdit, (Rect{386, 64, 210, 24}));
    EXPECT_EQ(p->replaceButton, (Rect{602, 64, 65, 24}));
    EXPECT_EQ(p->replaceAll, (Rect{674, 64, 80, 24}));
}

TEST(ComputeLayout, FindOptionsCountAndGoToLine) {
    auto in = Plain();
    in.findVisible = true;
    auto p = ComputeLayout(in);
    // After the next button without replace mode, after replace all with it.
    EXPECT_EQ(p->optionCase, (Rect{352, 64, 30, 24}));
    EXPECT_EQ(p->optionWord, (Rect{386, 64, 42, 24}));
    EXPECT_EQ(p->optionRegex, (Rect{432, 64, 30, 24}));
    EXPECT_EQ(p->findCount, (Rect{470, 67, 1264 - 47 - 470, 24}));
    EXPECT_FALSE(p->showGoto);
    in.replaceVisible = true;
    in.gotoVisible = true;
    p = ComputeLayout(in);
    EXPECT_EQ(p->optionCase.x, 762);
    EXPECT_TRUE(p->showGoto);
    EXPECT_EQ(p->gotoEdit, (Rect{1264 - 47 - 80, 64, 80, 24}));
    EXPECT_EQ(p->gotoLabel, (Rect{1264 - 47 - 134, 67, 50, 24}));
    EXPECT_EQ(p->findCount, (Rect{880, 67, 1264 - 47 - 142 - 880, 24}));
    // A narrow window leaves the count no room rather than a negative width.
    in.width = 600;
    EXPECT_EQ(ComputeLayout(in)->findCount.w, 0);
}

TEST(ComputeLayout, SmallClientAreaKeepsPreviousPlacement) {
    struct Case {
        int w, h;
        bool placed;
    } cases[] = {{229, 500, false}, {230, 120, true}, {500, 119, false}};
    for (const auto& c : cases) {
        auto in = Plain();
        in.width = c.w;
        in.height = c.h;
        EXPECT_EQ(ComputeLayout(in).has_value(), c.placed) << c.w << "x" << c.h;
    }
}

TEST(ComputeLayout, HeightAndWidthNeverBelowOne) {
    auto in = Plain();
    in.width = 230;
    in.height = 120;
    in.chromeTop = 200;
    in.fontSize = 72;  // gutter 124 still leaves the source view its 106 pixels
    auto p = ComputeLayout(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->edit.h, 1);
    EXPECT_EQ(p->edit.w, 230 - 124);
}

std::u16string Lines(int count, std::size_t length) {
    std::u16string line(length, u'x');
    std::u16string text;
    for (int i = 0; i < count; ++i) text += line + u'\r';
    return text;
}

// A bar is claimed only when the text is sure to need it: a wrongly claimed bar would stay
// on screen, a missed one only costs time.
TEST(CertainScrollBars, ClaimsOnlyBarsTheTextSurelyNeeds) {
    struct Case {
        const char* what;
        std::u16string text;
        int width, height, linePixels;
        bool wrap;
        ScrollBars want;
    } cases[] = {
        {"empty", u"", 800, 600, 24, false, {}},
        // 50 breaks make 51 lines: 51 * 24 = 1224 > 1200.
        {"lines past twice the height", Lines(50, 10), 800, 600, 24, false, {true, false}},
        {"lines at exactly twice the height", Lines(49, 10), 800, 600, 24, false, {}},
        {"lines that might fit", Lines(30, 10), 800, 600, 24, true, {}},
        {"no line height known", Lines(5000, 10), 800, 600, 0, false, {}},
        {"a line longer than the width", Lines(1, 801), 800, 600, 24, false, {false, true}},
        {"a line as long as the width", Lines(1, 800), 800, 600, 24, false, {}},
        {"the last line, without a break",
         u"ab\r" + std::u16string(900, u'y'),
         800,
         600,
         24,
         false,
         {false, true}},
        {"long lines wrapped", Lines(1, 5000), 800, 600, 24, true, {}},
        {"both", Lines(100, 2000), 800, 600, 24, false, {true, true}},
        {"a collapsed view", Lines(100, 2000), 0, 0, 24, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CertainScrollBars(c.text, c.width, c.height, c.linePixels, c.wrap), c.want)
            << c.what;
    }
}

}  // namespace
}  // namespace tamsor::app
