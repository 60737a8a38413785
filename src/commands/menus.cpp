// The menu tree, the four pop-up menus and the pure rules of the keyboard-mode, newline and
// language commands.
#include "commands/menus.h"

#include <algorithm>

#include "settings/settings.h"
#include "typography/typography.h"

namespace tamsor::commands {
namespace {

// Builds the data behind the menus and works out what some of their commands change, without
// calling any window function. The fixed menu tree is made once and shared, while pop-up lists and
// radio marks are made afresh from the current values passed in. Ids are formed as a base plus a
// value or index, the same arithmetic that DecodeCommand undoes, so ranges and list orders here
// must agree with it. The convert and newline rules edit the caller's variables and report whether
// anything changed; the language rule only returns a plan for the caller to carry out.
MenuItem item(CommandId id, std::string label) {
    return {MenuItem::Kind::Command, id, std::move(label), {}};
}
MenuItem separator() {
    return {MenuItem::Kind::Separator, 0, {}, {}};
}
MenuItem submenu(std::string label, std::vector<MenuItem> children) {
    return {MenuItem::Kind::Submenu, 0, std::move(label), std::move(children)};
}

std::string percentLabel(int v) {
    return std::to_string(v) + "%";
}

std::vector<MenuItem> pointSizes(CommandId base) {
    std::vector<MenuItem> items;
    // These limits match the 9 to 16 that DecodeCommand accepts above either base. A size added
    // only here would give an item that decodes to no action.
    for (int size = 9; size <= 16; ++size)
        items.push_back(item(CommandId(base + size), std::to_string(size) + " pt"));
    return items;
}

std::vector<Menu> buildTree() {
    std::vector<MenuItem> lineHeights;
    // The percentage is carried in the id: 120 becomes 770, labelled "120%".
    for (int v : kLineHeightChoices)
        lineHeights.push_back(item(CommandId(kCmdLineHeightBase + v), percentLabel(v)));
    return {
        {"ファイル",
         {item(kCmdNew, "新規\tCtrl+N"), item(kCmdOpen, "開く…\tCtrl+O"),
          submenu(std::string(kRecentMenuLabel), {}), item(kCmdSave, "保存\tCtrl+S"),
          item(kCmdSaveAs, "名前を付けて保存…\tCtrl+Shift+S"),
          item(kCmdCloseTab, "タブを閉じる\tCtrl+W"),
          item(kCmdReopenClosedTab, "閉じたタブを開き直す\tCtrl+Shift+T"), item(kCmdExit, "終了")}},
        {"編集",
         {item(kCmdUndo, "元に戻す\tCtrl+Z"), item(kCmdRedo, "やり直す\tCtrl+Y"),
          item(kCmdCut, "切り取り"), item(kCmdCopy, "コピー"), item(kCmdPaste, "貼り付け"),
          item(kCmdSelectAll, "すべて選択"), item(kCmdFind, "検索\tCtrl+F"),
          item(kCmdReplace, "置換\tCtrl+H"), item(kCmdFindNext, "次を検索\tF3"),
          item(kCmdFindInFiles, "フォルダー内を検索…\tCtrl+Shift+F")}},
        {"表示",
         {item(kCmdToggleTable, "CSV/TSV: 表 ⇄ テキスト\tF6"),
          item(kCmdToggleVisual, "Markdown: Source ⇄ Visual\tF6"),
          item(kCmdFormat, "JSON / XML整形"), item(kCmdToggleWrap, "折り返しの切り替え\tAlt+Z"),
          item(kCmdToggleTheme, "ダークテーマの切り替え"), item(kCmdFontMenu, "フォントの変更…"),
          item(kCmdZoomIn, "拡大\tCtrl++"), item(kCmdZoomOut, "縮小\tCtrl+-"),
          item(kCmdZoomReset, "100%に戻す\tCtrl+0"), separator(),
          submenu("行の高さ（Line height）", std::move(lineHeights)),
          submenu("文字の描画品質", {item(kCmdQualityGrayscale, "グレースケール（色にじみ抑制）"),
                                     item(kCmdQualityClearType, "ClearType"),
                                     item(kCmdQualityPixel, "アンチエイリアスなし")}),
          submenu("タブの文字サイズ", pointSizes(kCmdTabFontSizeBase)),
          submenu("フッターの文字サイズ", pointSizes(kCmdFooterFontSizeBase)), separator(),
          item(kCmdToggleRestoreSession, "起動時に前回のタブを復元")}},
        {"キー操作",
         {item(kCmdToggleKeys, "Vim / Emacs / Windows 切替\tCtrl+Alt+K"),
          item(kCmdKeyBindings, "キー割り当て…")}},
        {"AI", {item(kCmdAIPanel, "AI CLI パネル\tCtrl+Alt+A")}},
        {"ヘルプ",
         {item(kCmdHelp, "キーボードショートカット\tF1"), separator(),
          item(kCmdAbout, "バージョン情報…")}},
    };
}

// Any value other than the two tested falls back to grayscale, so the quality submenu always has a
// valid item to mark.
CommandId qualityCommand(int quality) {
    if (quality == typography::kQualityNonAntialiased) return kCmdQualityPixel;
    if (quality == typography::kQualityClearType) return kCmdQualityClearType;
    return kCmdQualityGrayscale;
}

}  // namespace

const std::vector<Menu>& MenuTree() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The tree is const, so the recent-files submenu stays empty in it.
    static const std::vector<Menu> tree = buildTree();
    return tree;
}

// Each range runs from its submenu's lowest id to its highest, which relies on kLineHeightChoices
// being ascending and the quality ids being consecutive. A line height of 120 gives the range 750
// to 850 with 770 to mark.
std::array<RadioMark, 4> ViewRadioMarks(int tabFontSize, int footerFontSize, int lineHeight,
                                        int fontQuality) {
    // Values come from the settings file, which keeps them in range; the cast stays defined anyway.
    return {{
        {RadioMenu::LineHeight, CommandId(kCmdLineHeightBase + kLineHeightChoices.front()),
         CommandId(kCmdLineHeightBase + kLineHeightChoices.back()),
         CommandId(kCmdLineHeightBase + lineHeight)},
        {RadioMenu::Quality, kCmdQualityGrayscale, kCmdQualityPixel, qualityCommand(fontQuality)},
        {RadioMenu::TabFontSize, CommandId(kCmdTabFontSizeBase + 9),
         CommandId(kCmdTabFontSizeBase + 16), CommandId(kCmdTabFontSizeBase + tabFontSize)},
        {RadioMenu::FooterFontSize, CommandId(kCmdFooterFontSizeBase + 9),
         CommandId(kCmdFooterFontSizeBase + 16),
         CommandId(kCmdFooterFontSizeBase + footerFontSize)},
    }};
}

// A face outside kFontFaces leaves every item unchecked. The six faces exactly fill kCmdFontFirst
// to kCmdFontLast, so a longer list also needs a higher last id.
std::vector<PopupItem> FontPopup(std::string_view fontFace) {
    std::vector<PopupItem> items;
    for (std::size_t i = 0; i < kFontFaces.size(); ++i)
        items.push_back(
            {CommandId(kCmdFontFirst + i), std::string(kFontFaces[i]), kFontFaces[i] == fontFace});
    return items;
}

std::vector<PopupItem> ZoomPopup(int zoom) {
    std::vector<PopupItem> items;
    // A zoom between the choices, such as 120, checks nothing; 125 checks the item with id 1125.
    for (int v : kZoomChoices)
        items.push_back({CommandId(kCmdZoomBase + v), percentLabel(v), v == zoom});
    return items;
}

std::vector<PopupItem> NewlinePopup(std::string_view newline) {
    std::vector<PopupItem> items;
    // One index picks the id, the label and the style, so kNewlines, kNewlineLabels and the three
    // newline ids must keep the same order: 1 is 1401, "LF" and "\n".
    for (std::size_t i = 0; i < kNewlines.size(); ++i)
        items.push_back({CommandId(kCmdNewlineCRLF + i), std::string(kNewlineLabels[i]),
                         kNewlines[i] == newline});
    return items;
}

std::vector<PopupSubmenu> EncodingPopup(std::span<const std::string_view> names, int current) {
    std::vector<PopupSubmenu> menus = {{"この文字コードで開き直す", {}},
                                       {"文字コードを変えて保存", {}}};
    // At most seven names fit (1416 - 1410 + 1). The cap keeps ids inside the ranges that
    // DecodeCommand accepts; further names are dropped.
    const std::size_t count =
        std::min<std::size_t>(names.size(), kCmdReopenAsLast - kCmdReopenAsFirst + 1);
    for (std::size_t i = 0; i < count; ++i) {
        // The same index is checked in both submenus; a negative `current` checks none.
        const bool checked = static_cast<int>(i) == current;
        menus[0].items.push_back(
            {CommandId(kCmdReopenAsFirst + i), std::string(names[i]), checked});
        menus[1].items.push_back(
            {CommandId(kCmdConvertToFirst + i), std::string(names[i]), checked});
    }
    return menus;
}

bool ApplyConvertCommand(int& encoding, bool& dirty, int index, int count) {
    // A rejected or repeated choice leaves both variables as they were, so an already dirty
    // document stays dirty.
    if (index < 0 || index >= count || encoding == index) return false;
    encoding = index;
    dirty = true;
    return true;
}

std::vector<PopupItem> LanguagePopup(std::span<const std::string_view> names,
                                     std::string_view language) {
    std::vector<PopupItem> items;
    // Caps the list at 25 entries, the width of the language id range.
    const std::size_t count =
        std::min<std::size_t>(names.size(), kCmdLanguageLast - kCmdLanguageFirst + 1);
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(
            {CommandId(kCmdLanguageFirst + i), std::string(names[i]), names[i] == language});
    return items;
}

settings::KeyMode NextKeyMode(settings::KeyMode mode) {
    switch (mode) {
        case settings::KeyMode::Windows:
            return settings::KeyMode::Emacs;
        case settings::KeyMode::Emacs:
            return settings::KeyMode::Vim;
        case settings::KeyMode::Vim:
            // Leaves the switch for the final return, which closes the cycle and also catches a
            // value outside the enumerators.
            break;
    }
    return settings::KeyMode::Windows;
}

bool ApplyNewlineCommand(std::string& newline, bool& rewriteBreaks, bool& dirty, int index,
                         bool breaksMixed) {
    if (index < 0 || index >= int(kNewlines.size())) return false;
    // Choosing the current style still counts when the breaks are mixed and no rewrite is pending.
    // With "\n" set, mixed breaks and index 1, the first call returns true and sets
    // `rewriteBreaks`; a second call returns false.
    if (newline == kNewlines[index] && (!breaksMixed || rewriteBreaks)) return false;
    newline = std::string(kNewlines[index]);
    rewriteBreaks = true;
    dirty = true;
    return true;
}

std::optional<LanguagePlan> PlanLanguageCommand(bool table, bool visual, int index,
                                                std::span<const std::string_view> names) {
    // The negative test must come first, since the cast would turn -1 into a huge index.
    if (index < 0 || std::size_t(index) >= names.size()) return std::nullopt;
    LanguagePlan plan;
    // Set even if the same language is chosen again: a CSV tab in table mode gets both `leaveMode`
    // and `parseDelimited`.
    plan.leaveMode = table || visual;
    plan.language = std::string(names[index]);
    plan.parseDelimited = plan.language == "CSV" || plan.language == "TSV";
    // True only together with `parseDelimited`; for "CSV" it stays false.
    plan.tabSeparated = plan.language == "TSV";
    return plan;
}

}  // namespace tamsor::commands
