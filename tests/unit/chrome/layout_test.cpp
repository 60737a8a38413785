// Chrome geometry: metrics, menu strip, tabs, view strip, footer and the mode label.
#include "chrome/layout.h"

#include <gtest/gtest.h>

#include "chrome/chrome_test_util.h"
#include "chrome/marks.h"
#include "commands/menus.h"

namespace tamsor::chrome {
namespace {

using test::fakeMeasure;
using test::findText;
using test::hasFill;
using test::hasText;
using test::tab;
using test::window;

// Three roles are sampled per theme, so a colour table whose entries have moved against the order
// of Role gives a wrong value here even though each colour in it still exists.
TEST(ChromeColors, RolesInOrderForBothThemes) {
    const auto dark = chromeColors(true), light = chromeColors(false);
    EXPECT_EQ(roleColor(dark, Role::WindowBackground), (Rgb{24, 26, 29}));
    EXPECT_EQ(roleColor(dark, Role::SecondaryText), (Rgb{136, 143, 150}));
    EXPECT_EQ(roleColor(dark, Role::Pressed), (Rgb{62, 78, 91}));
    EXPECT_EQ(roleColor(light, Role::StripBackground), (Rgb{238, 237, 232}));
    EXPECT_EQ(roleColor(light, Role::Accent), (Rgb{146, 99, 36}));
    EXPECT_EQ(roleColor(light, Role::Rule), (Rgb{211, 212, 205}));
}

// In each row the third value is the sum of the first two, as in 46 + 36 = 82, so the tab strip
// starts where the menu strip ends. The figures fit a tab height of the font's pixels plus 16, at
// least 36, and a footer of the pixels plus 14, at least 29: 16 points at 96 dpi are 21 pixels,
// giving 37 and 35.
TEST(ChromeMetrics, StripHeightsByDpiAndFontSize) {
    struct Case {
        int dpi, tabPoints, footerPoints;
        Metrics want;
    } cases[] = {
        {96, 11, 11, {46, 36, 82, 29}},    // fonts of 15 pixels stay at the minimums
        {144, 11, 11, {69, 38, 107, 36}},  // 22-pixel fonts
        {120, 11, 11, {58, 36, 94, 32}},  {96, 16, 16, {46, 37, 83, 35}},
        {96, 9, 9, {46, 36, 82, 29}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chromeMetrics(c.dpi, c.tabPoints, c.footerPoints), c.want) << c.dpi;
        // The two single-value helpers must agree with the full metrics for the same dpi and font
        // size. If they drifted apart, a caller placing something by the helper would miss the
        // strip that was laid out by the metrics.
        EXPECT_EQ(chromeTabBottom(c.dpi, c.tabPoints), c.want.tabBottom);
        EXPECT_EQ(chromeFooterHeight(c.dpi, c.footerPoints), c.want.footerHeight);
    }
    // The height is rounded to the nearest pixel and then negated: (96 * 13 + 48) / 96 is 13 in
    // integer division.
    EXPECT_EQ(menuFontHeight(96), -13);
    EXPECT_EQ(menuFontHeight(144), -20);  // (144 * 13 + 48) / 96 = 20
}

// The labels touch: each left edge is the previous right edge, so there is no dead gap between two
// menus. The strip starts 4 pixels in at 96 dpi with widths of 72 or 54, and every edge at 144 dpi
// is 1.5 times the one at 96, as in 76 to 114.
TEST(MenuStrip, LabelRectsAt96And144Dpi) {
    const std::array<Rect, 6> at96 = {{{4, 0, 76, 46},
                                       {76, 0, 130, 46},
                                       {130, 0, 184, 46},
                                       {184, 0, 256, 46},
                                       {256, 0, 310, 46},
                                       {310, 0, 364, 46}}};
    EXPECT_EQ(menuLabelRects(96), at96);
    const std::array<Rect, 6> at144 = {{{6, 0, 114, 69},
                                        {114, 0, 195, 69},
                                        {195, 0, 276, 69},
                                        {276, 0, 384, 69},
                                        {384, 0, 465, 69},
                                        {465, 0, 546, 69}}};
    EXPECT_EQ(menuLabelRects(144), at144);
}

TEST(MenuStrip, LabelsAreTheMenuTitles) {
    const auto& tree = commands::MenuTree();
    // The sizes must match before the loop, which indexes both lists with the same i. The labels
    // are kept apart from the menu tree, so a menu that is added, renamed or moved has to be
    // changed in both places.
    ASSERT_EQ(tree.size(), kMenuLabels.size());
    for (std::size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(tree[i].title, kMenuLabels[i]);
}

// The workspace label needs the right edge of the last menu label plus 145 to be strictly less
// than the window width. The widths 509 and 510 sit on either side of that limit at 96 dpi, where
// the last label ends at 364.
TEST(MenuStrip, HotLabelWorkspaceLabelAndRule) {
    auto in = window(509);
    in.hotMenu = 2;
    auto l = layoutChrome(in);
    // The highlight is label 2, {130, 0, 184, 46}, drawn in by 2 pixels at the sides and 7 at top
    // and bottom.
    EXPECT_TRUE(hasFill(l, {132, 7, 182, 39}, Role::ControlFill));
    EXPECT_EQ(findText(l, "表示")->rect, (Rect{130, 0, 184, 46}));
    EXPECT_EQ(findText(l, "表示")->role, Role::SecondaryText);
    EXPECT_TRUE(hasFill(l, {0, 45, 509, 46}, Role::Rule));
    EXPECT_FALSE(findText(l, "LOCAL WORKSPACE")) << "364 + 145 is not below 509";

    in.width = 510;
    in.dpi = 144;
    l = layoutChrome(in);
    // The side inset stays at 2 pixels while the vertical one grows with the dpi: label 2 is {195,
    // 0, 276, 69} here, and 7 * 1.5 = 10.5 rounds to 11.
    EXPECT_TRUE(hasFill(l, {197, 11, 274, 58}, Role::ControlFill));  // d = 11 at 144 dpi
    EXPECT_FALSE(findText(l, "LOCAL WORKSPACE")) << "546 + 145 is not below 510";
    in.dpi = 96;
    l = layoutChrome(in);
    const auto workspace = findText(l, "LOCAL WORKSPACE");
    ASSERT_TRUE(workspace);
    // The label starts 12 pixels after the last menu label, 364 + 12 = 376, and ends 18 pixels
    // before the window edge, 510 - 18 = 492.
    EXPECT_EQ(workspace->rect, (Rect{376, 0, 492, 46}));
    EXPECT_EQ(workspace->font, Font::Footer);
    EXPECT_EQ(workspace->align, Align::Right);
}

// The natural width is 138 plus 6 per character, capped at 236. Sixteen characters give 138 + 96 =
// 234, and the seventeenth would give 240, so it meets the cap. The Japanese title has 5
// characters and gives 168; counting its 15 UTF-8 bytes would give 228.
TEST(TabWidth, SixPixelsPerCharacterBetween138And236) {
    struct Case {
        std::string_view title;
        int want;
    } cases[] = {
        {"", 138},
        {"ab", 150},
        {"0123456789abcdef", 234},
        {"0123456789abcdefg", 236},
        {"0123456789abcdefghij", 236},
        {"0123456789abcdefghij0123456789", 236},
        {"無題のメモ", 168},  // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(tabNaturalWidth(c.title), c.want) << c.title;
}

// The tabs lie edge to edge at their natural widths of 150, 236 and 144, so they end at 530. The
// expected rectangles below all follow from these edges, from the strip's top and bottom, and from
// the window width for the overflow button.
TEST(TabStrip, TabsCloseBoxesAndButtons) {
    auto in = window(1000);
    in.tabs = {tab("ab"), tab("0123456789abcdefghij", true), tab("c")};
    in.active = 1;
    const auto l = layoutChrome(in);
    const int mb = 46, tb = 82;
    ASSERT_EQ(l.hits.tabs.size(), 3u);
    EXPECT_EQ(l.hits.tabs[0], (ChromeHit{{0, mb, 150, tb}, 0}));
    EXPECT_EQ(l.hits.tabs[1], (ChromeHit{{150, mb, 386, tb}, 1}));
    EXPECT_EQ(l.hits.tabs[2], (ChromeHit{{386, mb, 530, tb}, 2}));
    // The close box spans from 27 to 4 pixels before the tab's right edge: 386 - 27 = 359 and 386
    // - 4 = 382.
    EXPECT_EQ(l.hits.closeBoxes[1], (ChromeHit{{359, mb + 3, 382, tb - 3}, 1}));
    // The new-tab button follows the last tab by 3 pixels, 530 + 3 = 533, so it moves with the
    // tabs, while the overflow button below is fixed to the window edge, 1000 - 5 = 995.
    EXPECT_EQ(l.hits.newTab, (Rect{533, mb + 3, 567, tb - 2}));
    EXPECT_EQ(l.hits.overflow, (Rect{961, mb + 3, 995, tb - 2}));

    // The active, unsaved tab: body, accent bar, unsaved square, title after the square.
    EXPECT_TRUE(hasFill(l, {150, mb, 386, tb}, Role::WindowBackground));
    EXPECT_TRUE(hasFill(l, {150, mb, 386, mb + 2}, Role::Accent));
    // The square starts 14 pixels into the tab, where the title of a saved tab would start, and is
    // 5 pixels in size around the strip's vertical centre, (46 + 82) / 2 = 64.
    EXPECT_TRUE(hasFill(l, {164, 62, 169, 67}, Role::Accent));  // c = 64
    const auto title = findText(l, "0123456789abcdefghij");
    // The unsaved square moves the title's start from 14 to 26 pixels into the tab, 150 + 26 =
    // 176. The right end is 31 pixels before the tab's edge in either case, which leaves the close
    // box free.
    EXPECT_EQ(title->rect, (Rect{176, mb, 355, tb}));
    EXPECT_EQ(title->role, Role::PrimaryText);
    EXPECT_EQ(title->align, Align::LeftEllipsis);
    EXPECT_EQ(findText(l, "ab")->rect, (Rect{14, mb, 119, tb}));
    EXPECT_EQ(findText(l, "ab")->role, Role::SecondaryText);
    // The divider takes the last pixel column of the tab itself, so it adds nothing to the width
    // and the next tab still starts at 150.
    EXPECT_TRUE(hasFill(l, {149, mb + 3, 150, tb - 4}, Role::Rule));
    EXPECT_TRUE(hasFill(l, {0, tb - 1, 1000, tb}, Role::Rule));
}

// Tabs may use the width minus 70, but at least 120, which keeps the right end of the strip for
// the buttons. A tab that would pass the limit is left out, except the first one shown, which is
// cut instead so that the strip is not empty in a narrow window: 150 - 70 = 80 is raised to 120.
TEST(TabStrip, StopsAtTheLimitAndCutsOnlyTheFirstTab) {
    const std::string twenty = "0123456789abcdefghij";
    struct Case {
        int width, firstVisible;
        int tabs;
        std::vector<ChromeHit> want;
    } cases[] = {
        // Limit 930: three 236-pixel tabs fit, the fourth would end at 944.
        {1000, 0, 5, {{{0, 46, 236, 82}, 0}, {{236, 46, 472, 82}, 1}, {{472, 46, 708, 82}, 2}}},
        {1000, 3, 5, {{{0, 46, 236, 82}, 3}, {{236, 46, 472, 82}, 4}}},
        // Limit 230: the first tab is cut to it, the second does not start.
        {300, 0, 2, {{{0, 46, 230, 82}, 0}}},
        // Limit never below 120.
        {150, 0, 2, {{{0, 46, 120, 82}, 0}}},
        // A first visible tab past the end is clamped to the last tab.
        {1000, 9, 2, {{{0, 46, 236, 82}, 1}}},
    };
    for (const auto& c : cases) {
        auto in = window(c.width);
        in.tabs.assign(static_cast<std::size_t>(c.tabs), tab(twenty));
        in.firstVisible = c.firstVisible;
        const auto l = layoutChrome(in);
        // A hit carries the tab's index in the full list, not its place in the strip: starting
        // from tab 3, the hits hold 3 and 4. A click handler can therefore use the index without
        // adding the scroll offset.
        EXPECT_EQ(l.hits.tabs, c.want) << c.width << " from " << c.firstVisible;
        ASSERT_EQ(l.hits.closeBoxes.size(), c.want.size());
        const Rect last = c.want.back().rect;
        // The close box is placed from the edge that was really drawn. For the tab cut to 230 it
        // runs from 203 to 226, so it stays reachable on a shortened tab.
        EXPECT_EQ(l.hits.closeBoxes.back().rect, (Rect{last.right - 27, 49, last.right - 4, 79}));
    }
}

// The first visible tab moves right until the widths from it up to the active tab fit the limit.
// It moves left only when the active tab lies before it. An active index outside the list, -1 or
// 10 here, leaves the scroll position as it was.
TEST(EnsureActiveChromeTab, ScrollsUntilTheActiveTabFits) {
    const std::vector<ChromeTab> wide(10, tab("0123456789abcdefghij"));  // 236 each
    struct Case {
        int active, first, width, want;
    } cases[] = {
        {9, 0, 1000, 7},                   // 708 fits the limit 930, 944 does not
        {2, 0, 1000, 0},                   // already in view
        {2, 5, 1000, 2},                   // left of the strip: becomes the first
        {5, 5, 1000, 5},  {9, 0, 100, 9},  // limit 138: only the active tab
        {-1, 4, 1000, 4},                  // no active tab
        {10, 4, 1000, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ensureActiveChromeTab(wide, c.active, c.first, c.width), c.want)
            << c.active << " from " << c.first << " in " << c.width;
    }
    const std::vector<ChromeTab> mixed = {tab("a"), tab("b"), tab("0123456789abcdefghij"),
                                          tab("c")};
    // 144 + 144 + 236 + 144 = 668 > 530; from tab 1: 524 fits.
    EXPECT_EQ(ensureActiveChromeTab(mixed, 3, 0, 600), 1);
}

// After scrolling right to a hidden tab the strip shows it as its last tab.
TEST(EnsureActiveChromeTab, PaintedStripThenEndsWithTheActiveTab) {
    // This ties the scroll calculation to the painted strip: both must use compatible widths and
    // limits. At 1000 pixels the limit is 930, three tabs fit, and tabs 9 to 11 are shown.
    for (int width : {400, 700, 1000, 1600}) {
        auto in = window(width);
        in.tabs.assign(12, tab("0123456789abcdefghij"));
        in.active = 11;
        in.firstVisible = ensureActiveChromeTab(in.tabs, in.active, 0, width);
        const auto l = layoutChrome(in);
        ASSERT_FALSE(l.hits.tabs.empty());
        EXPECT_EQ(l.hits.tabs.back().index, 11) << width;
        // The full 236 pixels show that the active tab was neither cut nor squeezed; the index
        // alone would also pass for a shortened tab.
        EXPECT_EQ(l.hits.tabs.back().rect.right - l.hits.tabs.back().rect.left, 236) << width;
    }
}

// The caption names the view now shown and the button names the one F6 leads to, so the two change
// together when the flag flips. A language without a second view gives no value, which means no
// strip at all rather than an empty one.
TEST(ViewStripTexts, CaptionsAndButtonsByLanguageAndMode) {
    struct Case {
        std::string_view language;
        bool table, visual;
        std::optional<ViewStripTexts> want;
    } cases[] = {
        {"CSV", true, false,
         ViewStripTexts{"CSV   /   表 · セルをダブルクリックして編集", "テキスト表示  F6"}},
        {"TSV", false, false, ViewStripTexts{"TSV   /   テキスト", "表として表示  F6"}},
        {"JSON", false, false, ViewStripTexts{"JSON   /   テキスト編集", "整形して編集  F6"}},
        {"JSONL", false, false, ViewStripTexts{"JSONL   /   テキスト編集", "整形して編集  F6"}},
        {"XML", false, false, ViewStripTexts{"XML   /   テキスト編集", "整形して編集  F6"}},
        {"Markdown", false, true, ViewStripTexts{"MARKDOWN   /   Visual editor", "Source  F6"}},
        {"Markdown", false, false, ViewStripTexts{"MARKDOWN   /   Source editor", "Visual  F6"}},
        {"Plain Text", false, false, std::nullopt},
        {"YAML", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(viewStripTexts(c.language, c.table, c.visual), c.want) << c.language;
    }
}

TEST(ViewStrip, BelowTheFindBarWithButtonOnlyWhenWide) {
    auto in = window(800);
    in.document->language = "CSV";
    in.document->table = true;
    in.findVisible = true;
    auto l = layoutChrome(in);
    // The find bar takes 32 pixels below the tab strip and pushes the view strip down by that
    // much. Without it the strip would start at 82.
    const int v = 82 + 32;
    EXPECT_TRUE(hasFill(l, {0, v, 800, v + 36}, Role::StripBackground));
    // The button ends 14 pixels before the window edge and is 174 wide, 786 - 174 = 612. The
    // caption ends another 14 pixels before it, at 598, so the two texts cannot meet.
    EXPECT_EQ(l.hits.viewButton, (Rect{612, v + 5, 786, v + 31}));
    EXPECT_TRUE(hasFill(l, l.hits.viewButton, Role::ControlFill));
    EXPECT_EQ(findText(l, "テキスト表示  F6")->rect, l.hits.viewButton);
    EXPECT_EQ(findText(l, "CSV   /   表 · セルをダブルクリックして編集")->rect,
              (Rect{15, v, 598, v + 35}));
    EXPECT_TRUE(hasFill(l, {0, v + 35, 800, v + 36}, Role::Rule));

    in.width = 290;
    l = layoutChrome(in);
    // Leaving out the button must clear its hit rectangle as well as its text, or an invisible
    // area would still take clicks.
    EXPECT_TRUE(l.hits.viewButton.empty());
    EXPECT_FALSE(findText(l, "テキスト表示  F6"));

    in = window(800);
    l = layoutChrome(in);
    EXPECT_TRUE(l.hits.viewButton.empty());
    // Position 82 is where the strip would begin without a find bar, so this also catches a strip
    // that is painted without its button.
    EXPECT_FALSE(hasFill(l, {0, 82, 800, 118}, Role::StripBackground));
}

// A proportional fake of the footer font: Latin letters 0.55 of the font's pixel size, digits
// 0.6, spaces 0.3, wide (CJK) characters a whole pixel size, other symbols 0.7.
struct FakeFooterFont {
    int pixels;
    // Widths are added up in tenths of the pixel size, so the sum stays in integers until the end.
    // The text must be valid UTF-8, because the loop steps from one lead byte to the next.
    int operator()(Font, std::string_view s) const {
        int tenths = 0;
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            // The lead byte alone gives the length of a UTF-8 sequence, and the following bytes
            // are skipped by the step at the end of the loop.
            const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (c == ' ') {
                tenths += 3;
            } else if (c >= '0' && c <= '9') {
                tenths += 6;
            } else if (c < 0x80) {
                tenths += 5;
            } else if (len >= 3 && c >= 0xE3) {
                tenths += 10;
            } else {
                tenths += 7;
            }
            i += len;
        }
        // Adding 9 rounds up, so a field sized by this result is not narrower than its text: one
        // ellipsis at 15 pixels is 10.5 and measures 11.
        return (tenths * pixels + 9) / 10;
    }
};

// Long values in every field make the layout run out of room at ordinary window widths, which
// forces the shortening and dropping that the tests below look for.
FooterTexts longestTexts() {
    FooterTexts t;
    t.mode = "VIM · VISUAL BLOCK";
    t.file = "quarterly-report-2026-final.md";
    t.position = "Ln 53330, Col 120";
    t.encoding = "UTF-16 LE";
    t.newline = "CRLF ▾";
    t.language = "Markdown · Source  ▾";
    t.languageIcon = true;
    t.zoom = "500%  ▾";
    return t;
}

// The fields in the order they give way, the first first.
enum Field { File, Position, Language, ZoomSteps, Mode, kFields };

// An empty rectangle is how the layout says that a field was dropped. The zoom steps count as
// shown only as a pair. The zoom label, newline and encoding have no entry in Field because they
// must not give way.
bool shown(const FooterRects& r, Field f) {
    switch (f) {
        case File:
            return !r.file.empty();
        case Position:
            return !r.position.empty();
        case Language:
            return !r.language.empty();
        case ZoomSteps:
            return !r.zoomOut.empty() && !r.zoomIn.empty();
        case Mode:
            return !r.modeLabel.empty();
        case kFields:
            break;
    }
    return false;
}

// Every size of the footer font at 96 and 144 dpi, windows 450 to 1600 wide: what must show
// shows in full, nothing overlaps or leaves the footer, a field shows only with every field that
// outlasts it, and only the file name and the mode label are ever shortened.
TEST(FooterLayout, PrioritiesAtEveryDpiSizeAndWidth) {
    const FooterTexts texts = longestTexts();
    for (const int dpi : {96, 144}) {
        for (int points = 9; points <= 16; ++points) {
            const FakeFooterFont font{fontPixels(points, dpi)};
            const TextMeasure measure = font;
            // The footer's top comes from the same dpi and font size as the text widths; a fixed
            // height would be wrong for the larger fonts and would make the vertical checks below
            // meaningless.
            const int height = 900, top = height - chromeFooterHeight(dpi, points);
            for (const int width : {450, 500, 600, 700, 760, 800, 1000, 1280, 1600}) {
                SCOPED_TRACE(testing::Message()
                             << dpi << " dpi, " << points << " pt, " << width << " px");
                const FooterRects r = layoutFooter(texts, width, top, height, dpi, measure);
                // The extra argument is for room the field needs besides its text, such as the
                // language icon.
                const auto full = [&](const Rect& rect, const std::string& text, int extra) {
                    EXPECT_GE(rect.right - rect.left, font(Font::Footer, text) + extra) << text;
                };
                // Always, in full.
                full(r.zoomLabel, texts.zoom, 0);
                full(r.newline, texts.newline, 0);
                full(r.encoding, texts.encoding, 0);
                // Inside the footer and apart.
                const std::vector<Rect> all = {r.modeLabel, r.file,      r.position,
                                               r.encoding,  r.newline,   r.language,
                                               r.zoomOut,   r.zoomLabel, r.zoomIn};
                for (std::size_t i = 0; i < all.size(); ++i) {
                    // Dropped fields are skipped, since an empty rectangle has no place that could
                    // overlap or leave the footer.
                    if (all[i].empty()) continue;
                    EXPECT_GE(all[i].left, 0);
                    EXPECT_LE(all[i].right, width);
                    EXPECT_GE(all[i].top, top);
                    EXPECT_LE(all[i].bottom, height);
                    for (std::size_t j = i + 1; j < all.size(); ++j) {
                        if (all[j].empty()) continue;
                        // The fields share one row, so lying apart from left to right is enough.
                        // Either order is accepted here; the order itself is tested with the
                        // painted footer.
                        EXPECT_TRUE(all[i].right <= all[j].left || all[j].right <= all[i].left)
                            << "fields " << i << " and " << j << " overlap";
                    }
                }
                // Priorities: once a field is shown, all that give way after it are shown.
                for (int f = File; f < kFields; ++f) {
                    if (!shown(r, static_cast<Field>(f))) continue;
                    // Field is declared in the order of giving way, so every later value must
                    // outlast f. If the file name is shown, for example, the position, language,
                    // zoom steps and mode label must be there too.
                    for (int g = f + 1; g < kFields; ++g) {
                        EXPECT_TRUE(shown(r, static_cast<Field>(g)))
                            << "field " << f << " shown without " << g;
                    }
                }
                // Only the file name and the mode label are shortened.
                if (shown(r, Position)) full(r.position, texts.position, 0);
                if (shown(r, Language)) full(r.language, texts.language, kIconSize);
                if (shown(r, File)) {
                    // The file name may shrink down to an ellipsis and about three letters. Below
                    // that it has to disappear, as a shorter remnant would tell the user nothing.
                    EXPECT_GE(r.file.right - r.file.left, font(Font::Footer, "…abc"));
                }
                // A wide window shows everything in full.
                if ((width == 1600 && (dpi == 96 || points <= 11)) ||
                    (dpi == 96 && width >= 1000 && points <= 10)) {
                    for (int f = File; f < kFields; ++f) {
                        EXPECT_TRUE(shown(r, static_cast<Field>(f))) << "field " << f;
                    }
                    full(r.file, texts.file, 0);
                    full(r.modeLabel, texts.mode, 0);
                }
            }
        }
    }
}

// The everyday footer of a 700 pixel window at 11 pt keeps every field, the file name whole.
TEST(FooterLayout, EverydayTextsFitAt700) {
    FooterTexts t;
    t.mode = "WINDOWS";
    t.file = "notes.txt";
    t.position = "Ln 3, Col 1";
    t.encoding = "UTF-8";
    t.newline = "CRLF ▾";
    t.language = "Markdown · Source  ▾";
    t.languageIcon = true;
    t.zoom = "100%  ▾";
    // At 96 dpi, 11 points are 15 pixels, and the matching footer is 29 high, which is why the
    // call below uses 671 to 700.
    const FakeFooterFont font{fontPixels(11, 96)};
    const FooterRects r = layoutFooter(t, 700, 671, 700, 96, font);
    for (int f = File; f < kFields; ++f) EXPECT_TRUE(shown(r, static_cast<Field>(f))) << f;
    EXPECT_GE(r.file.right - r.file.left, font(Font::Footer, t.file));
    EXPECT_GE(r.language.right - r.language.left, font(Font::Footer, t.language) + kIconSize);
}

// Narrowing the window: the file name shortens and goes first, then the position, the
// language, the zoom steps, and the mode label last.
TEST(FooterLayout, GivesWayInOrder) {
    const FooterTexts texts = longestTexts();
    const TextMeasure measure = FakeFooterFont{fontPixels(11, 96)};
    // Both trackers start at a value that the first and widest window cannot exceed, so the first
    // round passes and sets the real starting point.
    int lastShown = kFields;
    int fileWidth = 1 << 20;
    for (int width = 1600; width >= 200; width -= 2) {
        const FooterRects r = layoutFooter(texts, width, 671, 700, 96, measure);
        int count = 0;
        // A count is enough to notice a field that returns; that the fields leave in the right
        // order is checked by the priorities test above.
        for (int f = File; f < kFields; ++f) count += shown(r, static_cast<Field>(f)) ? 1 : 0;
        EXPECT_LE(count, lastShown) << width;  // nothing comes back while narrowing
        lastShown = count;
        if (shown(r, File)) {
            // The file name takes the space that is left, so it must not grow while the window
            // shrinks. A jump here would mean that another field was dropped before the name had
            // given up its room.
            EXPECT_LE(r.file.right - r.file.left, fileWidth) << width;
            fileWidth = r.file.right - r.file.left;
        }
    }
    EXPECT_EQ(lastShown, 0);  // at 200 px only what must show is left
    // At this width all five fields that can give way are gone, and the zoom label, newline and
    // encoding must still have rectangles.
    const FooterRects narrow = layoutFooter(texts, 200, 671, 700, 96, measure);
    EXPECT_FALSE(narrow.zoomLabel.empty());
    EXPECT_FALSE(narrow.newline.empty());
    EXPECT_FALSE(narrow.encoding.empty());
}

// Without a document: no file, position, encoding or newline; an empty text is no field.
TEST(FooterLayout, EmptyTextsAreNoFields) {
    FooterTexts texts;
    texts.mode = "WINDOWS";
    texts.language = "  ▾";
    texts.zoom = "100%  ▾";
    const FooterRects r = layoutFooter(texts, 800, 671, 700, 96, test::fakeMeasure);
    EXPECT_TRUE(r.file.empty());
    EXPECT_TRUE(r.position.empty());
    EXPECT_TRUE(r.encoding.empty());
    EXPECT_TRUE(r.newline.empty());
    // The language text is just the spaces and the arrow, but it is not empty, so the field
    // remains and can still be clicked.
    EXPECT_FALSE(r.language.empty());
    EXPECT_FALSE(r.modeLabel.empty());
    // The zoom group ends 6 pixels from the right edge, buttons 4 pixels inside the footer.
    EXPECT_EQ(r.zoomIn.right, 794);
    // The footer runs from 671 to 700, so 4 pixels inside gives 675 and 696.
    EXPECT_EQ(r.zoomIn.top, 675);
    EXPECT_EQ(r.zoomIn.bottom, 696);
    // The mode label is at least 95 wide at 96 dpi, from the left margin.
    EXPECT_EQ(r.modeLabel, (Rect{6, 675, 101, 696}));
}

// A table replaces the mode name whatever the key mode is. Without a tab the key mode stands alone
// in capitals, and Vim's submode and the Emacs mark are ignored. An empty Vim mode counts as
// normal. In Emacs a numeric argument hides the mark, as in "Emacs · -4". Pending keys follow
// after two spaces in each of these cases.
TEST(ModeLabel, EveryModeAndPendingKeys) {
    struct Case {
        bool hasTab, table;
        std::string_view keyMode, vimMode;
        std::optional<int> arg;
        bool mark;
        std::string_view pending, want;
    } cases[] = {
        {false, false, "Windows", "", {}, false, "", "WINDOWS"},
        {false, false, "Emacs", "", {}, true, "", "EMACS"},
        {false, false, "Vim", "insert", {}, false, "", "VIM"},
        {true, true, "Vim", "insert", {}, false, "", "TABLE"},
        {true, false, "Windows", "", {}, false, "", "WINDOWS"},
        {true, false, "Vim", "", {}, false, "", "VIM · NORMAL"},
        {true, false, "Vim", "normal", {}, false, "", "VIM · NORMAL"},
        {true, false, "Vim", "insert", {}, false, "", "VIM · INSERT"},
        {true, false, "Vim", "visual", {}, false, "", "VIM · VISUAL"},
        {true, false, "Vim", "visual-line", {}, false, "", "VIM · VISUAL LINE"},
        {true, false, "Vim", "visual-block", {}, false, "", "VIM · VISUAL BLOCK"},
        {true, false, "Vim", "replace", {}, false, "", "VIM · REPLACE"},
        {true, false, "Emacs", "", {}, false, "", "Emacs"},
        {true, false, "Emacs", "", {}, true, "", "Emacs · MARK"},
        {true, false, "Emacs", "", -4, true, "", "Emacs · -4"},
        {true, false, "Emacs", "", 16, false, "", "Emacs · 16"},
        {true, false, "Emacs", "", {}, false, "Ctrl+X", "Emacs  Ctrl+X"},
        {true, false, "Vim", "", {}, false, "g", "VIM · NORMAL  g"},
        {true, true, "Emacs", "", {}, false, "Ctrl+X", "TABLE  Ctrl+X"},
        {false, false, "Windows", "", {}, false, "Ctrl+K", "WINDOWS  Ctrl+K"},
    };
    for (const auto& c : cases) {
        // The values are matched by position, so the order here must follow the order of the
        // members in ModeState; two swapped strings or flags would still compile.
        const ModeState m{c.hasTab, c.table, c.keyMode, c.vimMode, c.arg, c.mark, c.pending};
        EXPECT_EQ(modeLabel(m), c.want);
    }
}

// The special colours need three things at once: a tab, no table, and Vim as the key mode. The
// last row has the Vim mode "insert" under Emacs and must get the default pair, so a leftover Vim
// mode does not colour the label.
TEST(ModeLabel, ColoursFollowVimModeOutsideTables) {
    struct Case {
        bool hasTab, table;
        std::string_view keyMode, vimMode;
        ModeColors want;
    } cases[] = {
        {true, false, "Vim", "insert", {Role::Accent, Role::WindowBackground}},
        {true, false, "Vim", "visual", {Role::Pressed, Role::PrimaryText}},
        {true, false, "Vim", "visual-line", {Role::Pressed, Role::PrimaryText}},
        {true, false, "Vim", "visual-block", {Role::Pressed, Role::PrimaryText}},
        {true, false, "Vim", "normal", {Role::ControlFill, Role::Accent}},
        {true, true, "Vim", "insert", {Role::ControlFill, Role::Accent}},
        {false, false, "Vim", "insert", {Role::ControlFill, Role::Accent}},
        {true, false, "Emacs", "insert", {Role::ControlFill, Role::Accent}},
    };
    for (const auto& c : cases) {
        // Setting the members by name leaves the argument, mark and pending keys at their
        // defaults, as the colours are tested without them.
        ModeState m;
        m.hasTab = c.hasTab;
        m.table = c.table;
        m.keyMode = c.keyMode;
        m.vimMode = c.vimMode;
        EXPECT_EQ(modeLabelColors(m), c.want) << c.keyMode << " " << c.vimMode;
    }
}

TEST(Footer, FileAndPositionTextsAndHits) {
    auto in = window(800);
    in.document->path = "C:\\docs\\notes.md";
    in.document->caretLine = 41;
    in.document->caretColumn = 6;
    in.document->encodingName = "Shift-JIS";
    auto l = layoutChrome(in);
    const int f = 671;
    // Mode label "WINDOWS": 49 + 18 < 95.
    EXPECT_EQ(l.hits.modeLabel, (Rect{6, f + 4, 101, 696}));
    EXPECT_TRUE(hasFill(l, l.hits.modeLabel, Role::ControlFill));
    EXPECT_EQ(findText(l, "WINDOWS")->role, Role::Accent);
    const auto file = findText(l, "notes.md");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rect.left, 105);
    EXPECT_EQ(file->align, Align::LeftEllipsis);
    const auto position = findText(l, "Ln 42, Col 7");
    ASSERT_TRUE(position);
    const auto encoding = findText(l, "Shift-JIS");
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->rect, l.hits.encoding);
    // Position, encoding and newline in that order, left to right.
    EXPECT_LT(position->rect.right, l.hits.encoding.left);
    EXPECT_LT(l.hits.encoding.right, l.hits.newline.left);
    EXPECT_LT(l.hits.newline.right, l.hits.language.left);
    EXPECT_LT(l.hits.language.right, l.hits.zoomOut.left);
}

// While a file loads, the footer shows a bar in the theme's accent, as long as the part read,
// and the percent in place of the file name and the caret position.
TEST(Footer, LoadingBarAndPercent) {
    auto in = window(1000);
    in.document->loadPercent = 25;
    auto l = layoutChrome(in);
    for (const TextOp& t : test::texts(l)) {
        // The tab strip shows the same title higher up, so only texts from the footer's top at 671
        // downwards are compared.
        if (t.rect.top >= 671) {
            EXPECT_NE(t.text, "notes.txt");  // the tab keeps its title
        }
    }
    EXPECT_FALSE(findText(l, "Ln 1, Col 1"));
    const auto percent = findText(l, "読み込み中 25%");
    ASSERT_TRUE(percent);
    EXPECT_TRUE(findText(l, "UTF-8"));
    // The bar: a rule-coloured track from after the mode label, a quarter of it in the accent.
    std::optional<FillOp> track, done;
    for (const auto& op : l.ops) {
        const auto* fill = std::get_if<FillOp>(&op);
        if (!fill || fill->rect.top < 671) continue;
        // The footer's top line also has the Rule colour but starts at 0. The left edge, 8 pixels
        // after the mode label, tells the track from it.
        if (fill->role == Role::Rule && fill->rect.left == l.hits.modeLabel.right + 8)
            track = *fill;
        if (fill->role == Role::Accent) done = *fill;
    }
    ASSERT_TRUE(track);
    ASSERT_TRUE(done);
    EXPECT_EQ(track->rect.right - track->rect.left, 240);
    EXPECT_LT(track->rect.right, percent->rect.left);
    // The filled part has the track's height and a share of its length: 25 percent of 240 is 60.
    EXPECT_EQ(done->rect,
              (Rect{track->rect.left, track->rect.top, track->rect.left + 60, track->rect.bottom}));
    // A percentage above 100 is held at 100 in the text.
    in.document->loadPercent = 140;
    EXPECT_TRUE(findText(layoutChrome(in), "読み込み中 100%"));
}

TEST(Footer, UnsavedTableAndCaretTexts) {
    auto in = window(800);
    in.document->path.clear();
    // A negative caret column must still give a column of at least 1; adding 1 to -3 without a
    // limit would show -2.
    in.document->caretColumn = -3;
    auto l = layoutChrome(in);
    EXPECT_TRUE(findText(l, "未保存の文書"));
    EXPECT_TRUE(findText(l, "Ln 1, Col 1"));
    EXPECT_TRUE(findText(l, "UTF-8"));

    in.document->language = "CSV";
    in.document->table = true;
    l = layoutChrome(in);
    EXPECT_EQ(l.modeText, "TABLE");
    EXPECT_TRUE(findText(l, "UTF-8"));
    // The caret position disappears in table view, while the encoding stays because it belongs to
    // the file and not to the view.
    EXPECT_FALSE(findText(l, "Ln 1, Col 1"));
}

TEST(Footer, ButtonTextsAndLanguageIcon) {
    auto in = window(800);
    in.document->language = "Markdown";
    in.document->visual = true;
    in.document->newline = "\r";
    in.zoom = 125;
    auto l = layoutChrome(in);
    EXPECT_EQ(findText(l, "CR ▾")->rect, l.hits.newline);
    const Rect lang = l.hits.language;
    // The text leaves a 6 pixel margin, 18 pixels for the icon and another 6 pixel gap on its
    // left, and 6 pixels on its right. The hit rectangle covers icon and text together.
    EXPECT_EQ(findText(l, "Markdown · Visual  ▾")->rect,
              (Rect{lang.left + 6 + 18 + 6, 675, lang.right - 6, 696}));
    EXPECT_EQ(findText(l, "125%  ▾")->rect, l.hits.zoomLabel);
    // The zoom-out text is a real minus sign, not a hyphen. The plus sign is used by both the
    // zoom-in and the new-tab button, so the texts are looked up together with their rectangles.
    EXPECT_TRUE(hasText(l, "−", l.hits.zoomOut));
    EXPECT_TRUE(hasText(l, "+", l.hits.zoomIn));
    EXPECT_TRUE(hasText(l, "+", l.hits.newTab));
    EXPECT_TRUE(hasFill(l, l.hits.zoomIn, Role::ControlFill));
    const IconOp* icon = nullptr;
    for (const auto& op : l.ops) {
        if (auto* i = std::get_if<IconOp>(&op)) icon = i;
    }
    ASSERT_TRUE(icon);
    EXPECT_EQ(*icon, (IconOp{"Markdown", lang.left + 6, 676}));

    in.document->language = "Plain Text";
    in.document->newline = "\n";
    l = layoutChrome(in);
    EXPECT_TRUE(findText(l, "LF ▾"));
    EXPECT_TRUE(findText(l, "Plain Text  ▾"));
    // Plain text has no icon, and no view name after the language either, since it has no second
    // view.
    for (const auto& op : l.ops) EXPECT_FALSE(std::holds_alternative<IconOp>(op));
}

TEST(Footer, NoActiveTab) {
    auto in = window(800);
    // The tab list, the active index and the document are cleared together, because all three
    // describe the open tab.
    in.tabs.clear();
    in.active = -1;
    in.document.reset();
    in.mode.keyMode = "Emacs";
    const auto l = layoutChrome(in);
    EXPECT_EQ(l.modeText, "EMACS");
    EXPECT_FALSE(findText(l, "CRLF ▾"));
    EXPECT_TRUE(l.hits.newline.empty());
    EXPECT_TRUE(findText(l, "  ▾"));
    EXPECT_TRUE(l.hits.tabs.empty());
    // With no tabs the new-tab button moves to the left end, 0 + 3, and keeps its size, so a tab
    // can still be opened.
    EXPECT_EQ(l.hits.newTab, (Rect{3, 49, 37, 80}));
}

// One zero dimension is enough to give no drawing operations and no hit areas, so a window without
// a visible area has nothing to click either.
TEST(LayoutChrome, NothingForAnEmptyArea) {
    for (auto [w, h] : {std::pair{0, 700}, std::pair{800, 0}}) {
        auto in = window(w);
        in.height = h;
        const auto l = layoutChrome(in);
        EXPECT_TRUE(l.ops.empty());
        EXPECT_TRUE(l.hits.tabs.empty());
        EXPECT_TRUE(l.hits.zoomIn.empty());
    }
}

TEST(LayoutChrome, FirstFillCoversTheAreaAndFooterHasItsRule) {
    const auto l = layoutChrome(window(800));
    ASSERT_FALSE(l.ops.empty());
    // The background must be the first operation: painted in list order, it would cover whatever
    // came before it.
    EXPECT_EQ(std::get<FillOp>(l.ops.front()), (FillOp{{0, 0, 800, 700}, Role::WindowBackground}));
    EXPECT_TRUE(hasFill(l, {0, 671, 800, 700}, Role::StripBackground));
    EXPECT_TRUE(hasFill(l, {0, 671, 800, 672}, Role::Rule));
    EXPECT_EQ(l.colors, chromeColors(true));
}

}  // namespace
}  // namespace tamsor::chrome
