// Chrome geometry: metrics, menu strip, tabs, view strip, footer and the mode label.
#include "chrome/layout.h"

#include <gtest/gtest.h>

#include "chrome/chrome_test_util.h"
#include "commands/menus.h"

namespace tamsor::chrome {
namespace {

using test::fakeMeasure;
using test::findText;
using test::hasFill;
using test::hasText;
using test::tab;
using test::window;

TEST(ChromeColors, RolesInOrderForBothThemes) {
    const auto dark = chromeColors(true), light = chromeColors(false);
    EXPECT_EQ(roleColor(dark, Role::WindowBackground), (Rgb{24, 26, 29}));
    EXPECT_EQ(roleColor(dark, Role::SecondaryText), (Rgb{136, 143, 150}));
    EXPECT_EQ(roleColor(dark, Role::Pressed), (Rgb{62, 78, 91}));
    EXPECT_EQ(roleColor(light, Role::StripBackground), (Rgb{238, 237, 232}));
    EXPECT_EQ(roleColor(light, Role::Accent), (Rgb{146, 99, 36}));
    EXPECT_EQ(roleColor(light, Role::Rule), (Rgb{211, 212, 205}));
}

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
        EXPECT_EQ(chromeTabBottom(c.dpi, c.tabPoints), c.want.tabBottom);
        EXPECT_EQ(chromeFooterHeight(c.dpi, c.footerPoints), c.want.footerHeight);
    }
    EXPECT_EQ(menuFontHeight(96), -13);
    EXPECT_EQ(menuFontHeight(144), -20);  // (144 * 13 + 48) / 96 = 20
}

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
    ASSERT_EQ(tree.size(), kMenuLabels.size());
    for (std::size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(tree[i].title, kMenuLabels[i]);
}

TEST(MenuStrip, HotLabelWorkspaceLabelAndRule) {
    auto in = window(509);
    in.hotMenu = 2;
    auto l = layoutChrome(in);
    EXPECT_TRUE(hasFill(l, {132, 7, 182, 39}, Role::ControlFill));
    EXPECT_EQ(findText(l, "表示")->rect, (Rect{130, 0, 184, 46}));
    EXPECT_EQ(findText(l, "表示")->role, Role::SecondaryText);
    EXPECT_TRUE(hasFill(l, {0, 45, 509, 46}, Role::Rule));
    EXPECT_FALSE(findText(l, "LOCAL WORKSPACE")) << "364 + 145 is not below 509";

    in.width = 510;
    in.dpi = 144;
    l = layoutChrome(in);
    EXPECT_TRUE(hasFill(l, {197, 11, 274, 58}, Role::ControlFill));  // d = 11 at 144 dpi
    EXPECT_FALSE(findText(l, "LOCAL WORKSPACE")) << "546 + 145 is not below 510";
    in.dpi = 96;
    l = layoutChrome(in);
    const auto workspace = findText(l, "LOCAL WORKSPACE");
    ASSERT_TRUE(workspace);
    EXPECT_EQ(workspace->rect, (Rect{376, 0, 492, 46}));
    EXPECT_EQ(workspace->font, Font::Footer);
    EXPECT_EQ(workspace->align, Align::Right);
}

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
    EXPECT_EQ(l.hits.closeBoxes[1], (ChromeHit{{359, mb + 3, 382, tb - 3}, 1}));
    EXPECT_EQ(l.hits.newTab, (Rect{533, mb + 3, 567, tb - 2}));
    EXPECT_EQ(l.hits.overflow, (Rect{961, mb + 3, 995, tb - 2}));

    // The active, unsaved tab: body, accent bar, unsaved square, title after the square.
    EXPECT_TRUE(hasFill(l, {150, mb, 386, tb}, Role::WindowBackground));
    EXPECT_TRUE(hasFill(l, {150, mb, 386, mb + 2}, Role::Accent));
    EXPECT_TRUE(hasFill(l, {164, 62, 169, 67}, Role::Accent));  // c = 64
    const auto title = findText(l, "0123456789abcdefghij");
    EXPECT_EQ(title->rect, (Rect{176, mb, 355, tb}));
    EXPECT_EQ(title->role, Role::PrimaryText);
    EXPECT_EQ(title->align, Align::LeftEllipsis);
    EXPECT_EQ(findText(l, "ab")->rect, (Rect{14, mb, 119, tb}));
    EXPECT_EQ(findText(l, "ab")->role, Role::SecondaryText);
    EXPECT_TRUE(hasFill(l, {149, mb + 3, 150, tb - 4}, Role::Rule));
    EXPECT_TRUE(hasFill(l, {0, tb - 1, 1000, tb}, Role::Rule));
}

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
        EXPECT_EQ(l.hits.tabs, c.want) << c.width << " from " << c.firstVisible;
        ASSERT_EQ(l.hits.closeBoxes.size(), c.want.size());
        const Rect last = c.want.back().rect;
        EXPECT_EQ(l.hits.closeBoxes.back().rect, (Rect{last.right - 27, 49, last.right - 4, 79}));
    }
}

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
    for (int width : {400, 700, 1000, 1600}) {
        auto in = window(width);
        in.tabs.assign(12, tab("0123456789abcdefghij"));
        in.active = 11;
        in.firstVisible = ensureActiveChromeTab(in.tabs, in.active, 0, width);
        const auto l = layoutChrome(in);
        ASSERT_FALSE(l.hits.tabs.empty());
        EXPECT_EQ(l.hits.tabs.back().index, 11) << width;
        EXPECT_EQ(l.hits.tabs.back().rect.right - l.hits.tabs.back().rect.left, 236) << width;
    }
}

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
    const int v = 82 + 32;
    EXPECT_TRUE(hasFill(l, {0, v, 800, v + 36}, Role::StripBackground));
    EXPECT_EQ(l.hits.viewButton, (Rect{612, v + 5, 786, v + 31}));
    EXPECT_TRUE(hasFill(l, l.hits.viewButton, Role::ControlFill));
    EXPECT_EQ(findText(l, "テキスト表示  F6")->rect, l.hits.viewButton);
    EXPECT_EQ(findText(l, "CSV   /   表 · セルをダブルクリックして編集")->rect,
              (Rect{15, v, 598, v + 35}));
    EXPECT_TRUE(hasFill(l, {0, v + 35, 800, v + 36}, Role::Rule));

    in.width = 290;
    l = layoutChrome(in);
    EXPECT_TRUE(l.hits.viewButton.empty());
    EXPECT_FALSE(findText(l, "テキスト表示  F6"));

    in = window(800);
    l = layoutChrome(in);
    EXPECT_TRUE(l.hits.viewButton.empty());
    EXPECT_FALSE(hasFill(l, {0, 82, 800, 118}, Role::StripBackground));
}

TEST(FooterButtons, ThreeWidthClasses) {
    // Footer from 671 to 700: buttons from 675 to 696.
    struct Case {
        int width;
        FooterButtons want;
    } cases[] = {
        // Narrow: N = 334, language gap 105, newline 63 wide.
        {450,
         {{152, 675, 215, 696},
          {222, 675, 327, 696},
          {334, 675, 352, 696},
          {356, 675, 417, 696},
          {421, 675, 441, 696}}},
        // Middle: N = 457, gap 135, newline 69.
        {600,
         {{239, 675, 308, 696},
          {315, 675, 450, 696},
          {457, 675, 480, 696},
          {484, 675, 557, 696},
          {561, 675, 589, 696}}},
        {759,
         {{398, 675, 467, 696},
          {474, 675, 609, 696},
          {616, 675, 639, 696},
          {643, 675, 716, 696},
          {720, 675, 748, 696}}},
        // Wide: N = 657, gap 181, newline 74.
        {800,
         {{388, 675, 462, 696},
          {469, 675, 650, 696},
          {657, 675, 680, 696},
          {684, 675, 757, 696},
          {761, 675, 789, 696}}},
        // The newline button would start at 0: still room.
        {298,
         {{0, 675, 63, 696},
          {70, 675, 175, 696},
          {182, 675, 200, 696},
          {204, 675, 265, 696},
          {269, 675, 289, 696}}},
        // It would start at -1: the language button is dropped, newline beside the zoom group.
        {297,
         {{111, 675, 174, 696},
          {},
          {181, 675, 199, 696},
          {203, 675, 264, 696},
          {268, 675, 288, 696}}},
    };
    for (const auto& c : cases) EXPECT_EQ(footerButtons(c.width, 671, 700), c.want) << c.width;
}

TEST(ModeLabelBox, WidthAndClippingBeforeTheNewlineButton) {
    struct Case {
        int textWidth, dpi, newlineLeft;
        Rect want;
    } cases[] = {
        {35, 96, 388, {9, 675, 104, 696}},   // at least 95
        {100, 96, 388, {9, 675, 127, 696}},  // text + 18
        {35, 144, 388, {9, 675, 152, 696}},  // 95 scaled to 143
        {35, 96, 113, {9, 675, 104, 696}},   // 95 + 17 < 113
        {35, 96, 112, {9, 675, 108, 696}},   // reaches it: cut to newline left - 4
        {35, 96, 65, {9, 675, 61, 696}},    {35, 96, 64, {}},  // 60 is too narrow: no label
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modeLabelBox(c.textWidth, c.dpi, c.newlineLeft, 675, 696), c.want)
            << c.textWidth << " at " << c.dpi << " before " << c.newlineLeft;
    }
}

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
        const ModeState m{c.hasTab, c.table, c.keyMode, c.vimMode, c.arg, c.mark, c.pending};
        EXPECT_EQ(modeLabel(m), c.want);
    }
}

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
        ModeState m;
        m.hasTab = c.hasTab;
        m.table = c.table;
        m.keyMode = c.keyMode;
        m.vimMode = c.vimMode;
        EXPECT_EQ(modeLabelColors(m), c.want) << c.keyMode << " " << c.vimMode;
    }
}

TEST(Footer, FileAndPositionTextsByWidth) {
    auto in = window(800);
    in.document->path = "C:\\docs\\notes.md";
    in.document->caretLine = 41;
    in.document->caretColumn = 6;
    in.document->encodingName = "Shift-JIS";
    auto l = layoutChrome(in);
    const int f = 671;
    // Mode label "WINDOWS": 49 + 18 < 95, so 9 .. 104.
    EXPECT_EQ(l.hits.modeLabel, (Rect{9, f + 4, 104, 696}));
    EXPECT_TRUE(hasFill(l, l.hits.modeLabel, Role::ControlFill));
    EXPECT_EQ(findText(l, "WINDOWS")->role, Role::Accent);
    const auto file = findText(l, "notes.md");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rect, (Rect{117, f, 190, 700}));
    const auto position = findText(l, "Ln 42, Col 7   Shift-JIS");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->rect, (Rect{198, f, 369, 700}));
    EXPECT_EQ(position->align, Align::RightEllipsis);

    // At 600 the newline button starts at 239: no room for either text.
    in.width = 600;
    l = layoutChrome(in);
    EXPECT_FALSE(findText(l, "notes.md"));
    EXPECT_FALSE(findText(l, "Ln 42, Col 7   Shift-JIS"));
    // At 700 it starts at 339: both, the position text beginning after the mode label.
    in.width = 700;
    l = layoutChrome(in);
    EXPECT_EQ(findText(l, "notes.md")->rect, (Rect{117, f, 141, 700}));
    EXPECT_EQ(findText(l, "Ln 42, Col 7   Shift-JIS")->rect, (Rect{149, f, 320, 700}));
}

TEST(Footer, UnsavedTableAndCaretTexts) {
    auto in = window(800);
    in.document->path.clear();
    in.document->caretColumn = -3;
    auto l = layoutChrome(in);
    EXPECT_TRUE(findText(l, "未保存の文書"));
    EXPECT_TRUE(findText(l, "Ln 1, Col 1   UTF-8"));

    in.document->language = "CSV";
    in.document->table = true;
    l = layoutChrome(in);
    EXPECT_EQ(l.modeText, "TABLE");
    EXPECT_TRUE(findText(l, "UTF-8"));
    EXPECT_FALSE(findText(l, "Ln 1, Col 1   UTF-8"));
}

TEST(Footer, ButtonTextsAndLanguageIcon) {
    auto in = window(800);
    in.document->language = "Markdown";
    in.document->visual = true;
    in.document->newline = "\r";
    in.zoom = 125;
    auto l = layoutChrome(in);
    EXPECT_EQ(findText(l, "CR ▾")->rect, l.hits.newline);
    EXPECT_EQ(findText(l, "Markdown · Visual  ▾")->rect, (Rect{502, 675, 646, 696}));
    EXPECT_EQ(findText(l, "125%  ▾")->rect, l.hits.zoomLabel);
    EXPECT_TRUE(hasText(l, "−", l.hits.zoomOut));
    EXPECT_TRUE(hasText(l, "+", l.hits.zoomIn));
    EXPECT_TRUE(hasText(l, "+", l.hits.newTab));
    EXPECT_TRUE(hasFill(l, l.hits.zoomIn, Role::ControlFill));
    const IconOp* icon = nullptr;
    for (const auto& op : l.ops) {
        if (auto* i = std::get_if<IconOp>(&op)) icon = i;
    }
    ASSERT_TRUE(icon);
    EXPECT_EQ(*icon, (IconOp{"Markdown", 477, 676}));

    in.document->language = "Plain Text";
    in.document->newline = "\n";
    l = layoutChrome(in);
    EXPECT_TRUE(findText(l, "LF ▾"));
    EXPECT_TRUE(findText(l, "Plain Text  ▾"));
    for (const auto& op : l.ops) EXPECT_FALSE(std::holds_alternative<IconOp>(op));
}

TEST(Footer, NarrowWindowDropsLanguageAndShortensModeLabel) {
    auto in = window(260);
    in.document->language = "Go";
    auto l = layoutChrome(in);
    EXPECT_TRUE(l.hits.language.empty());
    EXPECT_EQ(l.hits.newline, (Rect{74, 675, 137, 696}));
    EXPECT_EQ(l.hits.modeLabel, (Rect{9, 675, 70, 696}));
    for (const auto& op : l.ops) EXPECT_FALSE(std::holds_alternative<IconOp>(op));

    in.width = 250;  // newline at 64: the mode label would end at 60
    l = layoutChrome(in);
    EXPECT_TRUE(l.hits.modeLabel.empty());
    EXPECT_FALSE(findText(l, "WINDOWS"));
}

TEST(Footer, NoActiveTab) {
    auto in = window(800);
    in.tabs.clear();
    in.active = -1;
    in.document.reset();
    in.mode.keyMode = "Emacs";
    const auto l = layoutChrome(in);
    EXPECT_EQ(l.modeText, "EMACS");
    EXPECT_FALSE(findText(l, "CRLF ▾"));
    EXPECT_FALSE(hasFill(l, l.hits.newline, Role::ControlFill));
    EXPECT_TRUE(findText(l, "  ▾"));
    EXPECT_TRUE(l.hits.tabs.empty());
    EXPECT_EQ(l.hits.newTab, (Rect{3, 49, 37, 80}));
}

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
    EXPECT_EQ(std::get<FillOp>(l.ops.front()), (FillOp{{0, 0, 800, 700}, Role::WindowBackground}));
    EXPECT_TRUE(hasFill(l, {0, 671, 800, 700}, Role::StripBackground));
    EXPECT_TRUE(hasFill(l, {0, 671, 800, 672}, Role::Rule));
    EXPECT_EQ(l.colors, chromeColors(true));
}

}  // namespace
}  // namespace tamsor::chrome
