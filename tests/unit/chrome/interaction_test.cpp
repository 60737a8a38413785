// Chrome mouse decisions: hit testing at rectangle edges, clicks, menu switching, overflow list.
#include "chrome/interaction.h"

#include <gtest/gtest.h>

#include "chrome/chrome_test_util.h"

namespace tamsor::chrome {
namespace {

using test::tab;
using test::window;

// 800 x 700 at 96 dpi, three tabs, a JSON document (so the view button is there).
HitMap sampleHits() {
    // The pixel numbers used in the tests below depend on this width, these tabs and the
    // measurer's 7 pixels per character.
    auto in = window(800);
    in.tabs = {tab("ab"), tab("cd"), tab("ef")};
    in.active = 1;
    in.document->language = "JSON";
    return layoutChrome(in).hits;
}

// The encoding's hit area covers its name where the position text draws it, in text and in
// table mode, and ends left of the newline button.
TEST(HitTest, TheEncodingNameOpensItsMenu) {
    // Both footers are laid out because the position text differs between text and table mode, and
    // the hit area has to follow the name in each.
    for (const bool table : {false, true}) {
        auto in = window(800);
        in.document->encodingName = "Shift-JIS";
        in.document->table = table;
        const ChromeLayout l = layoutChrome(in);
        const Rect r = l.hits.encoding;
        SCOPED_TRACE(table);
        ASSERT_FALSE(r.empty());
        EXPECT_LT(r.right, l.hits.newline.left);
        // Nine characters at 7 pixels make 63, the least width that covers the whole name.
        EXPECT_GE(r.right - r.left, test::fakeMeasure(Font::Footer, "Shift-JIS"));
        // Without this flag the test would pass with nothing checked if no text ended with the
        // encoding's name.
        bool drawn = false;
        for (const TextOp& t : test::texts(l)) {
            if (t.text.ends_with("Shift-JIS")) {
                drawn = true;
                // The name is the last part of its text, so it starts at the text's right edge
                // less the name's own width. The hit area may be wider but not narrower.
                EXPECT_LE(r.left, t.rect.right - test::fakeMeasure(Font::Footer, "Shift-JIS"));
                EXPECT_GE(r.right, t.rect.right);
            }
        }
        EXPECT_TRUE(drawn);
    }
}

// Each rectangle is hit on its first and last pixel and missed just outside on every side
// (where a neighbour may be hit instead, but never this target).
TEST(HitTest, EdgesOfEveryRectangle) {
    const HitMap hits = sampleHits();
    struct Case {
        const char* what;
        Rect rect;
        Target target;
        // The position in the menu or tab list, or -1 for a target that exists once.
        int index;
    } cases[] = {
        {"first menu", hits.menus[0], Target::Menu, 0},
        {"last menu", hits.menus[5], Target::Menu, 5},
        {"close box 1", hits.closeBoxes[1].rect, Target::CloseBox, 1},
        {"new tab", hits.newTab, Target::NewTab, -1},
        {"overflow", hits.overflow, Target::Overflow, -1},
        {"view button", hits.viewButton, Target::ViewButton, -1},
        {"mode label", hits.modeLabel, Target::ModeLabel, -1},
        {"language", hits.language, Target::Language, -1},
        {"newline", hits.newline, Target::Newline, -1},
        {"encoding", hits.encoding, Target::Encoding, -1},
        {"zoom out", hits.zoomOut, Target::ZoomOut, -1},
        {"zoom label", hits.zoomLabel, Target::ZoomLabel, -1},
        {"zoom in", hits.zoomIn, Target::ZoomIn, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty rectangle has no first or last pixel, so the checks below would mean nothing.
        ASSERT_FALSE(c.rect.empty());
        const Rect r = c.rect;
        // Right and bottom are exclusive, so the last pixel inside is one less than each.
        for (auto [x, y] : {std::pair{r.left, r.top}, std::pair{r.right - 1, r.bottom - 1}}) {
            const Hit h = hitTest(hits, x, y);
            EXPECT_EQ(h.target, c.target) << x << "," << y;
            EXPECT_EQ(h.index, c.index) << x << "," << y;
        }
        for (auto [x, y] : {std::pair{r.left - 1, r.top}, std::pair{r.right, r.top},
                            std::pair{r.left, r.top - 1}, std::pair{r.left, r.bottom}}) {
            const Hit h = hitTest(hits, x, y);
            // Target and index are compared together, because the pixel right of the first menu is
            // again a Menu, only with index 1.
            EXPECT_FALSE(h.target == c.target && h.index == c.index) << x << "," << y;
        }
    }
}

// These fixed points pin down which target wins where rectangles touch or overlap. They follow
// from the sample layout, so a change to label widths, tab widths or strip heights moves them.
TEST(HitTest, NeighboursAndPriorities) {
    const HitMap hits = sampleHits();
    // Adjacent labels: the right edge belongs to the next one.
    EXPECT_EQ(hitTest(hits, 75, 10), (Hit{Region::MenuStrip, Target::Menu, 0}));
    // The first label ends at 76, exclusive, so pixel 76 already belongs to the second.
    EXPECT_EQ(hitTest(hits, 76, 10), (Hit{Region::MenuStrip, Target::Menu, 1}));
    EXPECT_EQ(hitTest(hits, 2, 10), (Hit{Region::MenuStrip, Target::None, -1}));
    // Tab 0 spans 0..150, its close box 123..146: the close box wins inside the tab.
    EXPECT_EQ(hitTest(hits, 122, 60), (Hit{Region::TabStrip, Target::Tab, 0}));
    EXPECT_EQ(hitTest(hits, 123, 60), (Hit{Region::TabStrip, Target::CloseBox, 0}));
    // One pixel past the close box the tab itself is hit again. Losing this would leave a dead
    // margin at the tab's right end.
    EXPECT_EQ(hitTest(hits, 146, 60), (Hit{Region::TabStrip, Target::Tab, 0}));
    EXPECT_EQ(hitTest(hits, 150, 46), (Hit{Region::TabStrip, Target::Tab, 1}));
    EXPECT_EQ(hitTest(hits, 150, 81), (Hit{Region::TabStrip, Target::Tab, 1}));
    // The tab strip covers rows 46 to 81, so row 82 is the first one below it.
    EXPECT_EQ(hitTest(hits, 150, 82), (Hit{Region::Below, Target::None, -1}));
    // Between the new-tab and the overflow button.
    EXPECT_EQ(hitTest(hits, 600, 60), (Hit{Region::TabStrip, Target::None, -1}));
}

TEST(HitTest, EmptyRectanglesAreNeverHit) {
    // The narrow window makes the layout leave out both buttons, and their rectangles stay empty.
    auto in = window(260);  // no language button, no view strip
    const HitMap hits = layoutChrome(in).hits;
    ASSERT_TRUE(hits.language.empty());
    ASSERT_TRUE(hits.viewButton.empty());
    // A test with inclusive edges would find an empty rectangle at the origin, so this point must
    // give no target.
    EXPECT_EQ(hitTest(hits, 0, 0).target, Target::None);
    // Sweeps the whole width of one footer row, since a button left out must not be reachable at
    // any x.
    for (int x = 0; x < 260; ++x) {
        const Target t = hitTest(hits, x, 680).target;
        EXPECT_NE(t, Target::Language) << x;
        EXPECT_NE(t, Target::ViewButton) << x;
    }
}

// The last value of a click says whether the chrome takes it, which is separate from the action.
// The empty part of the tab strip takes the click and does nothing, while the menu strip's free
// part, the text area and the footer gap leave it to others.
TEST(ClickAt, ActionsAndWhetherTheClickIsTaken) {
    const HitMap hits = sampleHits();
    const std::optional<std::string_view> json = "JSON";
    // The midpoint of a rectangle that is not empty lies inside it, so these cases do not depend
    // on exact pixel positions.
    auto center = [](Rect r) { return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    struct Case {
        const char* what;
        std::pair<int, int> at;
        Click want;
    } cases[] = {
        {"label 3", center(hits.menus[3]), {ClickAction::OpenMenu, 3, true}},
        {"strip right of the labels", {700, 10}, {ClickAction::None, -1, false}},
        {"close box of an inactive tab",
         center(hits.closeBoxes[2].rect),
         {ClickAction::CloseTab, 2, true}},
        {"tab 0", {20, 60}, {ClickAction::SwitchTab, 0, true}},
        {"new tab", center(hits.newTab), {ClickAction::NewTab, -1, true}},
        {"overflow", center(hits.overflow), {ClickAction::Overflow, -1, true}},
        {"empty tab strip", {600, 60}, {ClickAction::None, -1, true}},
        {"view button", center(hits.viewButton), {ClickAction::Format, -1, true}},
        {"mode label", center(hits.modeLabel), {ClickAction::ToggleKeys, -1, true}},
        {"language", center(hits.language), {ClickAction::LanguageMenu, -1, true}},
        {"newline", center(hits.newline), {ClickAction::NewlineMenu, -1, true}},
        {"encoding", center(hits.encoding), {ClickAction::EncodingMenu, -1, true}},
        {"zoom out", center(hits.zoomOut), {ClickAction::ZoomOut, -1, true}},
        {"zoom label", center(hits.zoomLabel), {ClickAction::ZoomMenu, -1, true}},
        {"zoom in", center(hits.zoomIn), {ClickAction::ZoomIn, -1, true}},
        {"text area", {400, 300}, {ClickAction::None, -1, false}},
        {"footer gap", {300, 673}, {ClickAction::None, -1, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clickAt(hits, c.at.first, c.at.second, json), c.want) << c.what;
    }
}

// The same pixel leads to a different action for each language, and the language is passed in
// beside the hit map. Without a language there is nothing to do, yet the click is still taken
// because it hit the button.
TEST(ClickAt, ViewButtonActsByLanguage) {
    const HitMap hits = sampleHits();
    const int x = hits.viewButton.left, y = hits.viewButton.top;
    struct Case {
        std::optional<std::string_view> language;
        ClickAction want;
    } cases[] = {
        {"CSV", ClickAction::ToggleTable},       {"TSV", ClickAction::ToggleTable},
        {"Markdown", ClickAction::ToggleVisual}, {"XML", ClickAction::Format},
        {"JSONL", ClickAction::Format},          {std::nullopt, ClickAction::None},
    };
    for (const auto& c : cases) {
        const Click click = clickAt(hits, x, y, c.language);
        EXPECT_EQ(click.action, c.want) << c.language.value_or("(none)");
        EXPECT_TRUE(click.consumed);
    }
}

// Only actions that map to a single command give one. The others need an index, as closing or
// switching a tab does, or open a menu or list first, so they return no value and the caller has
// to handle them.
TEST(ClickCommand, PlainCommandsOnly) {
    EXPECT_EQ(clickCommand(ClickAction::NewTab), commands::kCmdNew);
    EXPECT_EQ(clickCommand(ClickAction::ToggleTable), commands::kCmdToggleTable);
    EXPECT_EQ(clickCommand(ClickAction::ToggleVisual), commands::kCmdToggleVisual);
    EXPECT_EQ(clickCommand(ClickAction::Format), commands::kCmdFormat);
    EXPECT_EQ(clickCommand(ClickAction::ToggleKeys), commands::kCmdToggleKeys);
    EXPECT_EQ(clickCommand(ClickAction::ZoomOut), commands::kCmdZoomOut);
    EXPECT_EQ(clickCommand(ClickAction::ZoomIn), commands::kCmdZoomIn);
    for (auto a : {ClickAction::None, ClickAction::OpenMenu, ClickAction::CloseTab,
                   ClickAction::SwitchTab, ClickAction::Overflow, ClickAction::LanguageMenu,
                   ClickAction::NewlineMenu, ClickAction::EncodingMenu, ClickAction::ZoomMenu}) {
        EXPECT_FALSE(clickCommand(a));
    }
}

// A repaint is asked for only when the hot label changes. Moving from x 80 to 120 stays on label 1
// and gives None. Leaving the strip clears the highlight once, and a further move outside gives
// None again.
TEST(StripMenu, HoverHighlightsAndRepaintsOnlyOnChange) {
    const HitMap hits = sampleHits();
    StripMenu s;
    EXPECT_EQ(hoverAt(s, hits, 80, 10), MenuEffect::Repaint);
    EXPECT_EQ(s.hot, 1);
    EXPECT_EQ(hoverAt(s, hits, 120, 30), MenuEffect::None);
    EXPECT_EQ(hoverAt(s, hits, 80, 300), MenuEffect::Repaint);
    EXPECT_EQ(s.hot, -1);
    EXPECT_EQ(hoverAt(s, hits, 700, 300), MenuEffect::None);
}

// File menu open, the pointer moves to 編集: the open menu closes and 編集 opens, without a click.
TEST(StripMenu, MovingToAnotherLabelSwitchesMenus) {
    // Follows one whole run: a menu opens, the pointer asks for others, the open menu closes and
    // hands over the request, and the loop ends.
    const HitMap hits = sampleHits();
    StripMenu s;
    ASSERT_TRUE(canOpenMenu(s, 0));
    // Records menu 0 as open. From here on the pointer can request another menu, which it cannot
    // do while none is open.
    menuOpening(s, 0);
    EXPECT_FALSE(canOpenMenu(s, 1)) << "no second menu on top of an open one";
    EXPECT_EQ(requestMenuAtPoint(s, hits, 10, 10), MenuEffect::None);  // the open one
    EXPECT_EQ(requestMenuAtPoint(s, hits, 80, 46), MenuEffect::None);  // below the strip
    EXPECT_EQ(hoverAt(s, hits, 80, 10), MenuEffect::RepaintAndEndMenu);
    EXPECT_EQ(s.requested, 1);
    EXPECT_EQ(s.hot, 1);
    EXPECT_EQ(requestMenuAtPoint(s, hits, 90, 20), MenuEffect::None) << "already requested";
    // A later request replaces the earlier one, so the menu under the pointer last is the one that
    // opens next.
    EXPECT_EQ(requestMenuAtPoint(s, hits, 200, 20), MenuEffect::RepaintAndEndMenu);
    EXPECT_EQ(s.requested, 3);

    // Closing hands back the requested index and clears both the open and the requested menu. The
    // caller uses the result to open the next menu, and -1 means there is none.
    EXPECT_EQ(menuClosed(s, false), 3);
    EXPECT_EQ(s.open, -1);
    EXPECT_EQ(s.requested, -1);
    menuOpening(s, 3);
    EXPECT_EQ(s.hot, 3);
    EXPECT_EQ(menuClosed(s, false), -1) << "closed without a request";
    // The highlight outlasts the closing of a single menu and is cleared only when the loop ends,
    // so it does not flicker between two menus.
    menuLoopEnded(s);
    EXPECT_EQ(s.hot, -1);
    EXPECT_TRUE(canOpenMenu(s, 5));
    // The six labels have the indexes 0 to 5, and any other index is refused.
    EXPECT_FALSE(canOpenMenu(s, 6));
    EXPECT_FALSE(canOpenMenu(s, -1));
}

// A chosen command outranks a pending request. Menu 0 is requested while menu 2 is open, but
// closing with a choice returns -1, so no further menu opens over the command's result.
TEST(StripMenu, ChosenCommandEndsTheLoopEvenWithARequest) {
    const HitMap hits = sampleHits();
    StripMenu s;
    menuOpening(s, 2);
    EXPECT_EQ(requestMenuAtPoint(s, hits, 10, 10), MenuEffect::RepaintAndEndMenu);
    EXPECT_EQ(menuClosed(s, true), -1);
    // Without an open menu the pointer requests nothing.
    EXPECT_EQ(requestMenuAtPoint(s, hits, 80, 10), MenuEffect::None);
    EXPECT_EQ(s.requested, -1);
}

TEST(Overflow, ItemsAndChoice) {
    const std::vector<ChromeTab> tabs = {tab("a.txt"), tab("b.txt", true), tab("無題")};
    // Each id is 5000 plus the tab's index. The flag marks the active tab, here index 1, and the
    // dot after two spaces marks unsaved changes.
    const std::vector<commands::PopupItem> want = {
        {5000, "a.txt", false}, {5001, "b.txt  ●", true}, {5002, "無題", false}};
    EXPECT_EQ(overflowMenuItems(tabs, 1), want);
    EXPECT_TRUE(overflowMenuItems({}, -1).empty());
    struct Case {
        int id;
        std::optional<int> want;
    } cases[] = {
        {0, std::nullopt}, {4999, std::nullopt}, {5000, 0}, {5002, 2}, {5003, std::nullopt}};
    // The id is turned back into an index by taking off 5000 and accepted only below the tab
    // count. With three tabs 5002 gives 2, while 4999 and 5003 give no choice.
    for (const auto& c : cases) EXPECT_EQ(overflowChoice(c.id, 3), c.want) << c.id;
}

}  // namespace
}  // namespace tamsor::chrome
