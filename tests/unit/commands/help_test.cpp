// The help text line by line, and the about box texts as the resource script carries them.
#include "commands/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace tamsor::commands {
namespace {

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The condition both finds the next break and stores its position, and start then moves just
    // past it. Lines are cut without their '\n'.
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(s.substr(start, nl - start));
    // The rest after the last break is added even when empty, so "a\n" gives "a" and "", and an
    // empty text gives one empty line. This makes a final line break visible to the test.
    lines.push_back(s.substr(start));
    return lines;
}

TEST(HelpText, HoldsTheHeadingItsLinesAndTheClosingLine) {
    const std::vector<std::string> expected = {
        "Tamsor Editor \u2014 Portable Edition",
        "",
        "Ctrl+N / Ctrl+O / Ctrl+S: 新規 / 開く / 保存",
        "Ctrl+Tab: タブ切り替え",
        "F6: CSV/TSV表 ⇄ テキスト、Markdown Visual ⇄ Source",
        "右下の形式名: 言語の選択（アイコン付き）",
        "フッター CRLF / LF / CR: 改行コードを選択",
        "フッターの文字コード名: この文字コードで開き直す / 文字コードを変えて保存（UTF-8, UTF-8 "
        "BOM, UTF-16 LE, UTF-16 BE, Shift-JIS, EUC-JP, JIS）",
        "保存先の文字コードにない文字があると保存せず、最初の文字とその行・列を示します",
        "表示 > 行の高さ（Line height）: 行送りの固定・調整",
        "表示 > 文字の描画品質: 色にじみを抑える設定",
        "表示 > タブ／フッターの文字サイズ: UIサイズ調整",
        "Ctrl++ / Ctrl+- / Ctrl+0: 拡大縮小",
        "キー操作 → キー割り当て…: Vim・Emacsの操作キーを変更",
        "Vim: i で挿入、Esc でノーマル、v / V / Ctrl+V で文字・行・矩形を選択",
        "Emacs: Ctrl+Space でマーク、Ctrl+W / Alt+W / Ctrl+Y で切り取り・コピー・ヤンク",
        "Ctrl+X Ctrl+S で保存、Ctrl+G でキャンセル",
        "Ctrl+Alt+K: キー操作モード切替",
        "Ctrl+Alt+A: ローカルAI CLI",
        "Ctrl+F / Ctrl+H: 検索・置換",
        "検索バーで Alt+C / Alt+W / Alt+R: 大文字小文字の区別・単語単位・正規表現（$1 で置換）",
        "Ctrl+G: 行へ移動（Windowsモード、行:桁 も可）",
        "Ctrl+Shift+F: フォルダー内を検索（Windowsモード、編集 > "
        "フォルダー内を検索…）、結果のタブで "
        "Enter かダブルクリックでその位置を開く",
        "Alt+Z: 折り返し設定",
        "未保存の文書は15秒ごとに復元用に控えられ、異常終了の後の起動時に開き直せます",
        "開いているファイルが他のプログラムで変更されると、読み込み直すか確認します",
        "最近使ったファイル: ファイル > 最近使ったファイル、閉じたタブを開き直す: "
        "Ctrl+Shift+T（Windowsモード）",
        "起動時に前回のタブ・位置・表示を復元（表示 > "
        "起動時に前回のタブを復元、tamsor-session.json）",
        "",
        "設定はEXEと同じフォルダの tamsor-editor.ini に保存。",
        "",  // after the final line break
    };
    const std::vector<std::string> lines = splitLines(HelpText());
    // Stops here when the counts differ, because the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The text uses bare '\n'. A '\r' would otherwise stay at the end of the lines that splitLines
    // returns.
    EXPECT_EQ(HelpText().find('\r'), std::string::npos);
    EXPECT_EQ(kHelpTitle, "HELP.md");
}

std::string readResource(const std::string& name) {
    // Binary mode keeps the bytes as they are in the file, so UTF-8 text and line ends are
    // compared unchanged.
    std::ifstream in(std::string(TAMSOR_TEST_DATA_DIR) + "/../../resources/" + name,
                     std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string rather than an error, so the caller has
    // to check for that.
    s << in.rdbuf();
    return s.str();
}

TEST(AboutBox, ResourceScriptCarriesTheSameTexts) {
    const std::string rc = readResource("about_dialog.rc");
    ASSERT_FALSE(rc.empty());
    // Code page 65001 is UTF-8. The resource compiler needs this line to read the Japanese caption
    // correctly.
    EXPECT_NE(rc.find("#pragma code_page(65001)"), std::string::npos);
    for (std::string_view text : {kAboutCaption, kAboutProduct, kAboutVersion, kAboutPlatform}) {
        // The text is searched for together with its quotes, so it must be a whole string literal
        // in the script. A longer literal that merely contains it does not match.
        std::string quoted(1, '"');
        quoted.append(text).push_back('"');
        EXPECT_NE(rc.find(quoted), std::string::npos) << text;
    }
    // The search above accepts a literal anywhere, while this one ties the caption to its CAPTION
    // statement.
    EXPECT_NE(rc.find("CAPTION \"Tamsor Editor のバージョン情報\""), std::string::npos);
    EXPECT_NE(rc.find("FONT 9, \"Yu Gothic UI\""), std::string::npos);
}

}  // namespace
}  // namespace tamsor::commands
