// The menu tree, the pop-up menus and the command rules checked against the documented menus.
#include "commands/menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace tamsor::commands {
namespace {

// One line per entry: "id label", "-" for a separator, "> label" for a nested submenu whose
// entries follow indented by two blanks.
void flatten(const std::vector<MenuItem>& items, const std::string& indent,
             std::vector<std::string>& out) {
    // Walks the items depth first, so the entries of a submenu come straight after its "> label"
    // line and before the next sibling.
    for (const MenuItem& m : items) {
        switch (m.kind) {
            case MenuItem::Kind::Command:
                // The label goes in whole, including the tab character and the shortcut text after
                // it, so a changed shortcut shows up as a difference too.
                out.push_back(indent + std::to_string(m.id) + " " + m.label);
                break;
            case MenuItem::Kind::Separator:
                out.push_back(indent + "-");
                break;
            case MenuItem::Kind::Submenu:
                out.push_back(indent + "> " + m.label);
                // The indent grows by two blanks per level. It is part of the compared text, so an
                // entry that moves to another level fails even if its label is unchanged.
                flatten(m.children, indent + "  ", out);
                break;
        }
    }
}

// One top-level menu as the test expects it, with its entries in the form that flatten writes.
struct ExpectedMenu {
    std::string title;
    std::vector<std::string> lines;
};

TEST(MenuTree, HasTheSixMenusWithTheirExactLabelsIdsAndOrder) {
    // The recent files submenu has no indented lines below it, so in this tree it must be empty.
    // The other submenus list their entries in full.
    const std::vector<ExpectedMenu> expected = {
        {"ファイル",
         {"100 新規\tCtrl+N", "101 開く…\tCtrl+O", "> 最近使ったファイル", "102 保存\tCtrl+S",
          "103 名前を付けて保存…\tCtrl+Shift+S", "104 タブを閉じる\tCtrl+W",
          "150 閉じたタブを開き直す\tCtrl+Shift+T", "105 終了"}},
        {"編集",
         {"106 元に戻す\tCtrl+Z", "107 やり直す\tCtrl+Y", "108 切り取り", "109 コピー",
          "110 貼り付け", "111 すべて選択", "112 検索\tCtrl+F", "113 置換\tCtrl+H",
          "114 次を検索\tF3", "152 フォルダー内を検索…\tCtrl+Shift+F"}},
        {"表示",
         {"115 CSV/TSV: 表 ⇄ テキスト\tF6",
          "117 Markdown: Source ⇄ Visual\tF6",
          "116 JSON / XML整形",
          "118 折り返しの切り替え\tAlt+Z",
          "119 ダークテーマの切り替え",
          "122 フォントの変更…",
          "124 拡大\tCtrl++",
          "125 縮小\tCtrl+-",
          "126 100%に戻す\tCtrl+0",
          "-",
          "> 行の高さ（Line height）",
          "  750 100%",
          "  760 110%",
          "  770 120%",
          "  780 130%",
          "  790 140%",
          "  800 150%",
          "  810 160%",
          "  830 180%",
          "  850 200%",
          "> 文字の描画品質",
          "  675 グレースケール（色にじみ抑制）",
          "  676 ClearType",
          "  677 アンチエイリアスなし",
          "> タブの文字サイズ",
          "  609 9 pt",
          "  610 10 pt",
          "  611 11 pt",
          "  612 12 pt",
          "  613 13 pt",
          "  614 14 pt",
          "  615 15 pt",
          "  616 16 pt",
          "> フッターの文字サイズ",
          "  629 9 pt",
          "  630 10 pt",
          "  631 11 pt",
          "  632 12 pt",
          "  633 13 pt",
          "  634 14 pt",
          "  635 15 pt",
          "  636 16 pt",
          "-",
          "151 起動時に前回のタブを復元"}},
        {"キー操作", {"120 Vim / Emacs / Windows 切替\tCtrl+Alt+K", "127 キー割り当て…"}},
        {"AI", {"121 AI CLI パネル\tCtrl+Alt+A"}},
        {"ヘルプ", {"123 キーボードショートカット\tF1", "-", "128 バージョン情報…"}},
    };
    const auto& tree = MenuTree();
    // Both lists are read with the same index below, so the sizes have to agree first.
    ASSERT_EQ(tree.size(), expected.size());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].title, expected[i].title);
        // Starts empty for each menu, because flatten appends to the list it is given.
        std::vector<std::string> lines;
        flatten(tree[i].items, "", lines);
        EXPECT_EQ(lines, expected[i].lines) << expected[i].title;
    }
}

void collectIds(const std::vector<MenuItem>& items, std::vector<CommandId>& ids) {
    for (const MenuItem& m : items) {
        // Separators and submenu headings are left out, since they run nothing and their ids carry
        // no meaning here.
        if (m.kind == MenuItem::Kind::Command) ids.push_back(m.id);
        // Descends for items of any kind. For an item without children the call returns at once
        // and ends the recursion.
        collectIds(m.children, ids);
    }
}

TEST(MenuTree, EveryItemHasItsOwnIdAndTheDispatcherKnowsIt) {
    std::vector<CommandId> ids;
    for (const Menu& menu : MenuTree()) collectIds(menu.items, ids);
    // A set drops duplicates, so equal sizes mean that no id occurs twice, across menus as well as
    // within one.
    EXPECT_EQ(std::set<CommandId>(ids.begin(), ids.end()).size(), ids.size());
    // Guards against an entry that shows in the menu but does nothing when chosen.
    for (CommandId id : ids) EXPECT_NE(DecodeCommand(id).action, Action::None) << id;
}

TEST(DecodeCommand, MapsEveryIdOfTheTableAndNothingAroundTheRanges) {
    struct Case {
        CommandId id;
        Action action;
        // What the action needs besides its name: a position in a list (402 is language 2), an
        // amount (609 is 9 pt, 755 is 105%) or a step (125 is -10). It is 0 for actions that need
        // nothing. The font qualities follow no offset: 675, 676 and 677 give 4, 5 and 3.
        int value;
    } cases[] = {
        {100, Action::NewTab, 0},
        {101, Action::Open, 0},
        {102, Action::Save, 0},
        {103, Action::SaveAs, 0},
        {104, Action::CloseTab, 0},
        {105, Action::Exit, 0},
        {106, Action::Undo, 0},
        {107, Action::Redo, 0},
        {108, Action::Cut, 0},
        {109, Action::Copy, 0},
        {110, Action::Paste, 0},
        {111, Action::SelectAll, 0},
        {112, Action::ShowFind, 0},
        {113, Action::ShowReplace, 0},
        {114, Action::FindNext, 0},
        {707, Action::FindNext, 0},
        {708, Action::ReplaceOne, 0},
        {709, Action::ReplaceAll, 0},
        {710, Action::HideFind, 0},
        {115, Action::ToggleTable, 0},
        {116, Action::Format, 0},
        {117, Action::ToggleVisual, 0},
        {118, Action::ToggleWrap, 0},
        {119, Action::ToggleTheme, 0},
        {120, Action::ToggleKeys, 0},
        {121, Action::ShowAIPanel, 0},
        {122, Action::FontMenu, 0},
        {123, Action::Help, 0},
        {124, Action::ZoomBy, 10},
        {125, Action::ZoomBy, -10},
        {126, Action::ZoomTo, 100},
        {127, Action::KeyBindings, 0},
        {128, Action::About, 0},
        {400, Action::Language, 0},
        {402, Action::Language, 2},
        {424, Action::Language, 24},
        {609, Action::TabFontSize, 9},
        {616, Action::TabFontSize, 16},
        {629, Action::FooterFontSize, 9},
        {636, Action::FooterFontSize, 16},
        {675, Action::FontQuality, 4},
        {676, Action::FontQuality, 5},
        {677, Action::FontQuality, 3},
        {750, Action::LineHeight, 100},
        {755, Action::LineHeight, 105},
        {850, Action::LineHeight, 200},
        {1050, Action::ZoomTo, 50},
        {1125, Action::ZoomTo, 125},
        {1300, Action::ZoomTo, 300},
        {1400, Action::Newline, 0},
        {1401, Action::Newline, 1},
        {1402, Action::Newline, 2},
        {2000, Action::FontFace, 0},
        {2005, Action::FontFace, 5},
        {3000, Action::ViewToggle, 0},
        {3001, Action::FindPrevious, 0},
        {3002, Action::NextTab, 0},
        {3003, Action::PreviousTab, 0},
        {3004, Action::CellNext, 0},
        {3005, Action::CellCommit, 0},
        {3006, Action::CellCancel, 0},
        {3007, Action::FormatApply, 0},
        {3008, Action::FormatClose, 0},
        {3009, Action::AIRun, 0},
        // Neighbours of the ranges, the find box's own control ids and the cell editor's: nothing.
        {0, Action::None, 0},
        {99, Action::None, 0},
        {129, Action::None, 0},
        {399, Action::None, 0},
        {425, Action::None, 0},
        {608, Action::None, 0},
        {617, Action::None, 0},
        {628, Action::None, 0},
        {150, Action::ReopenClosedTab, 0},
        {151, Action::ToggleRestoreSession, 0},
        {152, Action::FindInFiles, 0},
        {153, Action::None, 0},
        {2100, Action::RecentFile, 0},
        {2115, Action::RecentFile, 15},
        {2099, Action::None, 0},
        {2116, Action::None, 0},
        {637, Action::None, 0},
        {674, Action::None, 0},
        {678, Action::None, 0},
        {705, Action::None, 0},
        {706, Action::None, 0},
        {711, Action::FindOption, 0},
        {712, Action::FindOption, 1},
        {713, Action::FindOption, 2},
        {714, Action::None, 0},
        {3012, Action::None, 0},  // the Emacs minibuffer, run by the Emacs wiring
        {3013, Action::GoToLine, 0},
        {3014, Action::GoToLineJump, 0},
        {3015, Action::None, 0},
        {749, Action::None, 0},
        {851, Action::None, 0},
        {1049, Action::None, 0},
        {1301, Action::None, 0},
        {1399, Action::None, 0},
        {1403, Action::None, 0},
        {1999, Action::None, 0},
        {2006, Action::None, 0},
        {2999, Action::None, 0},
        {3010, Action::None, 0},
        {65535, Action::None, 0},
    };
    // Action and value are compared together, so an id that maps to None must also carry the value
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCommand(c.id), (Decoded{c.action, c.value})) << c.id;
}

TEST(DecodeCommand, OnlyEditLanguageNewlineAndViewToggleCommandsNeedATab) {
    std::set<CommandId> needing;
    // Sweeps the whole 16-bit range, so an id that needs a tab by mistake is found wherever it
    // lies. The counter is an int because it has to reach 65536 to end the loop.
    for (int id = 0; id <= 65535; ++id)
        if (NeedsTab(DecodeCommand(CommandId(id)).action)) needing.insert(CommandId(id));
    // Undo to select all, the three line break styles and the view toggle. Save (102) and close
    // tab (104) are not in the set, so NeedsTab is false for them.
    std::set<CommandId> expected = {106, 107, 108, 109, 110, 111, 1400, 1401, 1402, 3000};
    for (int id = 400; id <= 424; ++id) expected.insert(CommandId(id));
    for (int id = 1410; id <= 1416; ++id) expected.insert(CommandId(id));  // reopen as
    for (int id = 1420; id <= 1426; ++id) expected.insert(CommandId(id));  // convert to
    EXPECT_EQ(needing, expected);
}

TEST(ViewRadioMarks, MarkTheCurrentValueInEachNestedSubmenu) {
    // The arguments are tab font size, footer font size, line height and font quality, but the
    // results come in another order: line height, quality, tab, footer. Code that picks a mark by
    // index depends on that order.
    const auto marks = ViewRadioMarks(12, 9, 140, 5);
    EXPECT_EQ(marks[0].menu, RadioMenu::LineHeight);
    // first and last enclose the ids of one radio group, and checked is the one among them that
    // gets the dot.
    EXPECT_EQ(marks[0].first, 750);
    EXPECT_EQ(marks[0].last, 850);
    // Line height ids are the percentage plus 650, so 140% is 790.
    EXPECT_EQ(marks[0].checked, 790);
    EXPECT_EQ(marks[1].menu, RadioMenu::Quality);
    EXPECT_EQ(marks[1].first, 675);
    EXPECT_EQ(marks[1].last, 677);
    EXPECT_EQ(marks[1].checked, 676);
    EXPECT_EQ(marks[2].menu, RadioMenu::TabFontSize);
    EXPECT_EQ(marks[2].first, 609);
    EXPECT_EQ(marks[2].last, 616);
    // Tab font sizes start from 600, so 12 pt is 612.
    EXPECT_EQ(marks[2].checked, 612);
    EXPECT_EQ(marks[3].menu, RadioMenu::FooterFontSize);
    EXPECT_EQ(marks[3].first, 629);
    EXPECT_EQ(marks[3].last, 636);
    // Footer font sizes start from 620, so 9 pt is 629. The tab and footer values differ here so
    // that a mix-up of the two arguments would show.
    EXPECT_EQ(marks[3].checked, 629);

    struct {
        int quality;
        CommandId checked;
    } qualities[] = {{3, 677}, {4, 675}, {5, 676}, {0, 675}, {6, 675}};
    // Index 1 is the quality group. Values that no entry stands for, such as 0 and 6, fall back to
    // 675, so the group is left with a dot in any of these cases.
    for (const auto& q : qualities)
        EXPECT_EQ(ViewRadioMarks(11, 11, 140, q.quality)[1].checked, q.checked) << q.quality;
}

std::vector<std::string> checkedLabels(const std::vector<PopupItem>& items) {
    std::vector<std::string> out;
    // Collects all checked labels instead of the first, so comparing with a one-element list also
    // proves that nothing else is checked.
    for (const auto& i : items)
        if (i.checked) out.push_back(i.label);
    return out;
}

TEST(Popups, FontPopupListsTheSixFacesAndChecksTheExactFace) {
    const auto items = FontPopup("Meiryo");
    const std::vector<PopupItem> expected = {
        {2000, "Cascadia Code", false},  {2001, "Consolas", false},
        {2002, "Lucida Console", false}, {2003, "Meiryo", true},
        {2004, "Yu Gothic UI", false},   {2005, "MS Gothic", false},
    };
    EXPECT_EQ(items, expected);
    // The face name is compared with its case, so a different spelling checks nothing rather than
    // the nearest entry.
    EXPECT_TRUE(checkedLabels(FontPopup("meiryo")).empty());
    EXPECT_TRUE(checkedLabels(FontPopup("Courier New")).empty());
    // The number carried by the action is the position in the list: 2003 gives 3, which is Meiryo.
    // Reordering the faces therefore changes what an id selects.
    for (const auto& i : items)
        EXPECT_EQ(DecodeCommand(i.id), (Decoded{Action::FontFace, i.id - 2000}));
}

TEST(Popups, ZoomPopupOffersElevenChoicesAndChecksOnlyAnExactMatch) {
    // Zoom ids are the percentage plus 1000, so the entry for 125% is 1125.
    const auto items = ZoomPopup(125);
    const std::vector<std::pair<CommandId, std::string>> expected = {
        {1050, "50%"},  {1075, "75%"},  {1090, "90%"},  {1100, "100%"},
        {1110, "110%"}, {1125, "125%"}, {1150, "150%"}, {1175, "175%"},
        {1200, "200%"}, {1250, "250%"}, {1300, "300%"},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, expected[i].first);
        EXPECT_EQ(items[i].label, expected[i].second);
    }
    EXPECT_EQ(checkedLabels(items), std::vector<std::string>{"125%"});
    // 120 lies inside the range of zoom ids but is not one of the eleven choices, so no entry is
    // checked and none is rounded to.
    EXPECT_TRUE(checkedLabels(ZoomPopup(120)).empty());
}

TEST(Popups, NewlinePopupChecksOnlyAnExactStyle) {
    struct {
        std::string newline;
        std::vector<std::string> checked;
    } cases[] = {
        {"\r\n", {"CRLF"}}, {"\n", {"LF"}}, {"\r", {"CR"}},
        {"", {}},           {"\n\r", {}},   {"\r\n\r\n", {}},
    };
    for (const auto& c : cases) {
        // The reversed pair and the doubled CRLF make sure that the whole string is compared, not
        // its start or its set of characters.
        const auto items = NewlinePopup(c.newline);
        ASSERT_EQ(items.size(), 3u);
        // The expected check mark is computed from the case, so this one line covers both the
        // checked and the unchecked CRLF entry.
        EXPECT_EQ(items[0],
                  (PopupItem{1400, "CRLF", c.checked == std::vector<std::string>{"CRLF"}}));
        EXPECT_EQ(items[1].id, 1401);
        EXPECT_EQ(items[1].label, "LF");
        EXPECT_EQ(items[2].id, 1402);
        EXPECT_EQ(items[2].label, "CR");
        EXPECT_EQ(checkedLabels(items), c.checked);
    }
}

// The language names in menu order, as the document layer lists them.
constexpr std::array<std::string_view, 25> kNames = {
    "Plain Text", "Markdown",   "CSV",     "TSV",   "JSON", "JSONL", "XML",  "Go",   "Python",
    "JavaScript", "TypeScript", "C / C++", "Rust",  "HTML", "CSS",   "SQL",  "YAML", "TOML",
    "Shell",      "PowerShell", "INI",     "Batch", "Diff", "C#",    "Java",
};

TEST(Popups, LanguagePopupNumbersTheNamesFrom400AndChecksTheDocumentsLanguage) {
    // C# is at position 23, so its entry has the id 423.
    const auto items = LanguagePopup(kNames, "C#");
    ASSERT_EQ(items.size(), 25u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The id is 400 plus the position, and decoding takes the 400 off again. The order of the
        // names is thus part of the command numbering, and a name put in the middle would shift
        // those after it.
        EXPECT_EQ(items[i].id, 400 + i);
        EXPECT_EQ(items[i].label, kNames[i]);
        EXPECT_EQ(DecodeCommand(items[i].id), (Decoded{Action::Language, int(i)}));
    }
    EXPECT_EQ(checkedLabels(items), std::vector<std::string>{"C#"});
    // Matching is exact here as well: "csv" does not check CSV.
    EXPECT_TRUE(checkedLabels(LanguagePopup(kNames, "csv")).empty());
}

TEST(KeyMode, TogglingCyclesEmacsVimWindows) {
    using settings::KeyMode;
    KeyMode mode = KeyMode::Emacs;
    std::vector<KeyMode> seen;
    // The assignment inside push_back both records the new mode and makes it the start of the next
    // step. Three steps lead back to Emacs, which shows that the cycle is closed.
    for (int i = 0; i < 3; ++i) seen.push_back(mode = NextKeyMode(mode));
    EXPECT_EQ(seen, (std::vector<KeyMode>{KeyMode::Vim, KeyMode::Windows, KeyMode::Emacs}));
}

TEST(NewlineCommand, ChangesStyleAndDirtyOnlyWhenTheStyleDiffers) {
    // The three variables are changed in place by ApplyNewlineCommand. Its number selects the
    // style (0 CRLF, 1 LF, 2 CR), and its last argument says whether the file has mixed breaks.
    // The result tells whether anything changed.
    std::string newline = "\n";
    bool rewrite = false;
    bool dirty = false;

    EXPECT_FALSE(ApplyNewlineCommand(newline, rewrite, dirty, 1, false));  // LF on an LF file
    EXPECT_EQ(newline, "\n");
    EXPECT_FALSE(rewrite);
    EXPECT_FALSE(dirty);

    EXPECT_TRUE(ApplyNewlineCommand(newline, rewrite, dirty, 0, false));
    EXPECT_EQ(newline, "\r\n");
    EXPECT_TRUE(rewrite);
    EXPECT_TRUE(dirty);

    // Cleared so that the flags checked next can come only from the following call.
    rewrite = dirty = false;
    EXPECT_TRUE(ApplyNewlineCommand(newline, rewrite, dirty, 2, false));
    EXPECT_EQ(newline, "\r");
    EXPECT_TRUE(rewrite);
    EXPECT_TRUE(dirty);

    rewrite = dirty = false;
    // Numbers outside 0-2 are refused and leave all three variables alone, even with mixed breaks,
    // where a valid choice could have an effect.
    EXPECT_FALSE(ApplyNewlineCommand(newline, rewrite, dirty, 3, true));
    EXPECT_FALSE(ApplyNewlineCommand(newline, rewrite, dirty, -1, true));
    EXPECT_EQ(newline, "\r");
    EXPECT_FALSE(rewrite);
    EXPECT_FALSE(dirty);

    // The document's own style chosen for a file with mixed breaks: every break is to be
    // rewritten (once asked, asking again changes nothing).
    EXPECT_TRUE(ApplyNewlineCommand(newline, rewrite, dirty, 2, true));
    EXPECT_EQ(newline, "\r");
    EXPECT_TRUE(rewrite);
    EXPECT_TRUE(dirty);
    // dirty alone is cleared. rewrite stays true from the call before, and that pending rewrite is
    // why the same choice now reports no change.
    dirty = false;
    EXPECT_FALSE(ApplyNewlineCommand(newline, rewrite, dirty, 2, true));
    EXPECT_FALSE(dirty);

    // A style that is none of the three (an empty one, say) is replaced by any choice.
    newline.clear();
    // rewrite is still true at this point, so it is the differing style that makes the call report
    // a change.
    EXPECT_TRUE(ApplyNewlineCommand(newline, rewrite, dirty, 1, false));
    EXPECT_EQ(newline, "\n");
}

TEST(LanguageCommand, PlansLeavingTheModeAndParsingDelimitedText) {
    struct {
        // The view the tab is in when the command arrives, either the table or the visual one, or
        // neither.
        bool table, visual;
        int index;
        // Expected whenever one of the two views is on, even if the new language has a table
        // itself: from the table to TSV the mode is left and the text is parsed anew.
        bool leaveMode;
        std::string language;
        // True for CSV and TSV, the two languages whose text is split into cells.
        bool parse;
        // Tells the parser which separator to use, true for TSV. It stays false for languages that
        // are not parsed.
        bool tabs;
    } cases[] = {
        {false, false, 2, false, "CSV", true, false},
        {false, false, 3, false, "TSV", true, true},
        {false, false, 1, false, "Markdown", false, false},
        {true, false, 0, true, "Plain Text", false, false},
        {true, false, 3, true, "TSV", true, true},
        {false, true, 24, true, "Java", false, false},
    };
    for (const auto& c : cases) {
        const auto plan = PlanLanguageCommand(c.table, c.visual, c.index, kNames);
        // The plan is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(plan.has_value()) << c.index;
        EXPECT_EQ(plan->leaveMode, c.leaveMode) << c.index;
        EXPECT_EQ(plan->language, c.language);
        EXPECT_EQ(plan->parseDelimited, c.parse) << c.index;
        EXPECT_EQ(plan->tabSeparated, c.tabs) << c.index;
    }
    // 25 is the number of names and so the first index past the end. It gives no plan, just like a
    // negative one.
    EXPECT_FALSE(PlanLanguageCommand(false, false, 25, kNames).has_value());
    EXPECT_FALSE(PlanLanguageCommand(false, false, -1, kNames).has_value());
}

}  // namespace
}  // namespace tamsor::commands

namespace tamsor::commands {
namespace {

TEST(Popups, EncodingPopupReopensOrConvertsToEachOfTheSevenEncodings) {
    constexpr std::array<std::string_view, 7> names = {
        "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE", "Shift-JIS", "EUC-JP", "JIS"};
    // 4 is the position of the current encoding, here Shift-JIS.
    const auto menus = EncodingPopup(names, 4);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].label, "この文字コードで開き直す");
    EXPECT_EQ(menus[1].label, "文字コードを変えて保存");
    // Both submenus list the same names and differ in the action behind them, so they are checked
    // by the same loop.
    const struct {
        int menu;
        Action action;
    } kinds[] = {{0, Action::ReopenAs}, {1, Action::ConvertTo}};
    for (const auto& k : kinds) {
        const auto& items = menus[static_cast<std::size_t>(k.menu)].items;
        ASSERT_EQ(items.size(), 7u);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].label, names[i]);
            // The current encoding is marked in both submenus, under reopen as well as under
            // convert.
            EXPECT_EQ(items[i].checked, i == 4);
            // The decoded value is the position in the names, not the id, so both actions share
            // one numbering of the encodings.
            EXPECT_EQ(DecodeCommand(items[i].id), (Decoded{k.action, int(i)}));
        }
    }
    EXPECT_TRUE(NeedsTab(Action::ReopenAs));
    EXPECT_TRUE(NeedsTab(Action::ConvertTo));
}

TEST(ConvertCommand, ChangesTheEncodingAndDirtyOnlyWhenItDiffers) {
    // An encoding is handled as its position in the list. The last argument of ApplyConvertCommand
    // is the number of encodings, which bounds the positions it accepts.
    int encoding = 4;
    bool dirty = false;
    // Choosing the encoding already in use is no change, so the document does not become dirty.
    EXPECT_FALSE(ApplyConvertCommand(encoding, dirty, 4, 7));
    EXPECT_FALSE(dirty);
    EXPECT_TRUE(ApplyConvertCommand(encoding, dirty, 0, 7));
    EXPECT_EQ(encoding, 0);
    EXPECT_TRUE(dirty);
    dirty = false;
    // 7 equals the count and is therefore one past the last position. It is refused like -1, with
    // encoding and dirty untouched.
    EXPECT_FALSE(ApplyConvertCommand(encoding, dirty, 7, 7));
    EXPECT_FALSE(ApplyConvertCommand(encoding, dirty, -1, 7));
    EXPECT_EQ(encoding, 0);
    EXPECT_FALSE(dirty);
}

// Two commands with one id would run each other's action wherever the id is looked at first
// (an Emacs-only id was once also the id of a Vim command). Every id the header names is its
// own, and none falls into a range of numbered ids.
TEST(CommandIds, EveryNamedIdIsItsOwnAndOutsideTheNumberedRanges) {
    // Reads the header as text, because C++ offers no way to list constants by name. The test
    // therefore needs the source tree at this place relative to the test data.
    std::ifstream in(std::string(TAMSOR_TEST_DATA_DIR) + "/../../src/commands/command_ids.h");
    ASSERT_TRUE(in) << "command_ids.h not found";
    std::stringstream all;
    all << in.rdbuf();
    const std::string header = all.str();
    // Matches a declaration on one line with plain blanks and a decimal number. An id written in
    // another form, as a sum or in hexadecimal, would not be found and so not checked.
    const std::regex line(R"(inline constexpr CommandId (kCmd\w+) = (\d+);)");
    std::map<std::string, int> named;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), line);
         it != std::sregex_iterator(); ++it) {
        named[(*it)[1]] = std::stoi((*it)[2]);
    }
    // Without a lower bound, a changed spelling in the header could match nothing and the test
    // would pass on an empty map.
    ASSERT_GT(named.size(), 50u);
    std::map<int, std::string> byId;
    std::vector<std::pair<int, int>> ranges;
    for (const auto& [name, id] : named) {
        if (name.ends_with("First")) {
            // Removes the five letters of "First" and puts "Last" in their place to find the other
            // end of the range by name.
            const std::string last = name.substr(0, name.size() - 5) + "Last";
            // Must come before the lookup below: operator[] would add a missing name with the
            // value 0, and so change the map while it is being walked.
            ASSERT_TRUE(named.contains(last)) << name;
            ranges.push_back({id, named[last]});
        }
    }
    for (const auto& [name, id] : named) {
        // The ends of a range lie inside it by definition and may share a value, for instance in a
        // range of one id, so they would fail both checks below.
        if (name == "kCmdNone" || name.ends_with("First") || name.ends_with("Last") ||
            name.ends_with("Base")) {
            continue;
        }
        // emplace keeps the entry that is already there and returns it, so on a clash the message
        // can name both constants.
        const auto [it, added] = byId.emplace(id, name);
        EXPECT_TRUE(added) << name << " and " << it->second << " are both " << id;
        // Both ends belong to the range. An id equal to first or last would be decoded as a
        // numbered entry, so it counts as a clash too.
        for (const auto& [first, last] : ranges) {
            EXPECT_FALSE(id >= first && id <= last) << name << " lies in " << first << "-" << last;
        }
    }
}

}  // namespace
}  // namespace tamsor::commands
