// The Vim rows of the command table: identifiers, Japanese labels and default keys.
#include "keybind/vim_bindings.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace tamsor::keybind {
namespace {

struct Row {
    const char* id;
    const char* label;
    const char* keys;
};

// In every scope.
constexpr Row kTableA[] = {
    {"normal", "ノーマルモード", "Esc"},
    {"normal-alt", "ノーマルモード（別キー）", "Ctrl+["},
    {"interrupt", "操作を中断", "Ctrl+C"},
};

// In "normal" and "visual".
constexpr Row kTableB[] = {
    {"left", "左へ", "H"},
    {"right", "右へ", "L"},
    {"up", "上へ", "K"},
    {"down", "下へ", "J"},
    {"left-arrow", "左へ（矢印）", "Left"},
    {"right-arrow", "右へ（矢印）", "Right"},
    {"up-arrow", "上へ（矢印）", "Up"},
    {"down-arrow", "下へ（矢印）", "Down"},
    {"word-next", "次の単語の先頭", "W"},
    {"word-prev", "前の単語の先頭", "B"},
    {"word-end", "単語の末尾", "E"},
    {"line-start", "行頭", "0"},
    {"line-start-alt", "行頭（Home）", "Home"},
    {"line-first", "最初の非空白文字", "^"},
    {"line-end", "行末", "$"},
    {"line-end-alt", "行末（End）", "End"},
    {"goto-prefix", "先頭行へ（2回押す）", "G"},
    {"last-line", "最終行／指定行", "Shift+G"},
    {"visual", "文字単位の選択", "V"},
    {"visual-line", "行単位の選択", "Shift+V"},
    {"visual-block", "矩形選択", "Ctrl+V"},
    {"delete", "削除", "D"},
    {"change", "変更", "C"},
    {"yank", "ヤンク", "Y"},
    {"paste-after", "後ろに貼り付け", "P"},
    {"paste-before", "前に貼り付け", "Shift+P"},
    {"delete-char", "文字を削除", "X"},
    {"delete-char-alt", "文字を削除（Delete）", "Delete"},
    {"undo", "元に戻す", "U"},
    {"redo", "やり直す", "Ctrl+R"},
    {"page-up", "1画面上へ", "Ctrl+B"},
    {"page-down", "1画面下へ", "Ctrl+F"},
    {"half-up", "半画面上へ", "Ctrl+U"},
    {"half-down", "半画面下へ", "Ctrl+D"},
    {"search", "検索", "/"},
    {"next-match", "次の一致", "N"},
    {"prev-match", "前の一致", "Shift+N"},
};

// In "normal" only.
constexpr Row kTableC[] = {
    // Reached through the command line (":w", ":q", ":wq"); a key of their own is the user's.
    {"write", "保存（:w）", ""},
    {"quit", "閉じる（:q）", ""},
    {"write-quit", "保存して閉じる（:wq）", ""},
    {"insert", "カーソルの前で挿入", "I"},
    {"append", "カーソルの後で挿入", "A"},
    {"insert-first", "行頭で挿入", "Shift+I"},
    {"append-end", "行末で挿入", "Shift+A"},
    {"open-below", "下に行を開く", "O"},
    {"open-above", "上に行を開く", "Shift+O"},
    {"delete-end", "行末まで削除", "Shift+D"},
    {"change-end", "行末まで変更", "Shift+C"},
    {"yank-line", "行をヤンク", "Shift+Y"},
    {"delete-prev", "前の文字を削除", "Shift+X"},
    {"substitute", "文字を置き換える", "S"},
    {"reopen-closed-tab", "閉じたタブを開き直す", ""},
    {"find-in-files", "フォルダー内を検索", ""},
};

// In "insert" only.
constexpr Row kTableD[] = {
    {"insert-back", "直前の文字を削除", "Ctrl+H"},
    {"insert-word-back", "直前の単語を削除", "Ctrl+W"},
    {"insert-clear", "入力した行を消去", "Ctrl+U"},
    {"insert-quote", "次の文字・制御キーをそのまま入力", "Ctrl+V"},
};

// In "visual" only.
constexpr Row kTableE[] = {
    {"swap-ends", "選択の反対側へ", "O"},
    {"block-insert", "矩形の先頭に挿入", "Shift+I"},
    {"block-append", "矩形の末尾に挿入", "Shift+A"},
};

// Repeat, character search, text objects, more motions and edits. In "normal" and "visual".
constexpr Row kTableF[] = {
    {"find-forward", "文字を前方検索（f）", "F"},
    {"find-backward", "文字を後方検索（F）", "Shift+F"},
    {"till-forward", "文字の手前まで（t）", "T"},
    {"till-backward", "文字の直後まで（T）", "Shift+T"},
    {"find-again", "文字検索を繰り返す（;）", ";"},
    {"find-reverse", "文字検索を逆向きに繰り返す（,）", ","},
    {"big-word-next", "次の WORD の先頭", "Shift+W"},
    {"big-word-prev", "前の WORD の先頭", "Shift+B"},
    {"big-word-end", "WORD の末尾", "Shift+E"},
    {"word-end-back", "前の単語の末尾（g e）", ""},
    {"big-word-end-back", "前の WORD の末尾（g E）", ""},
    {"paragraph-next", "次の段落へ", "}"},
    {"paragraph-prev", "前の段落へ", "{"},
    {"match-pair", "対応する括弧へ", "%"},
    {"screen-top", "画面の先頭行へ", "Shift+H"},
    {"screen-middle", "画面の中央行へ", "Shift+M"},
    {"screen-bottom", "画面の末尾行へ", "Shift+L"},
    {"toggle-case", "大文字・小文字を切り替える", "~"},
    {"join", "行を連結", "Shift+J"},
    {"join-raw", "空白を入れずに行を連結（g J）", ""},
    {"indent", "インデントを増やす", ">"},
    {"outdent", "インデントを減らす", "<"},
    {"increment", "数値を増やす", "Ctrl+A"},
    {"decrement", "数値を減らす", "Ctrl+X"},
    {"case-lower", "小文字にする（g u）", ""},
    {"case-upper", "大文字にする（g U）", ""},
    {"case-toggle", "大文字・小文字を切り替える（g ~）", ""},
    {"register", "レジスタを指定", "\""},
    {"jump-mark-line", "マークの行へ", "'"},
    {"jump-mark", "マークの位置へ", "`"},
};

// The same, in "normal" only.
constexpr Row kTableG[] = {
    {"repeat", "直前の変更を繰り返す", "."},
    {"replace-char", "1文字を置き換える", "R"},
    {"insert-again", "最後に挿入した位置で挿入（g i）", ""},
    {"reselect", "直前の選択を再選択（g v）", ""},
    {"set-mark", "マークを付ける", "M"},
};

// The same, in "visual" only.
constexpr Row kTableH[] = {
    {"object-inner", "テキストオブジェクト（内側）", "I"},
    {"object-around", "テキストオブジェクト（周囲を含む）", "A"},
    {"visual-upper", "選択を大文字にする", "Shift+U"},
};

// The same, in "insert" only.
constexpr Row kTableI[] = {
    {"insert-register", "レジスタの内容を入力", "Ctrl+R"},
};

// Searches for the word under the caret, backward search and the command line. In "normal"
// and "visual".
constexpr Row kTableJ[] = {
    {"word-search-forward", "カーソル位置の単語を前方検索（*）", "*"},
    {"word-search-backward", "カーソル位置の単語を後方検索（#）", "#"},
    {"search-backward", "後方検索（?）", "?"},
    {"command-line", "コマンドライン（:）", ":"},
};

// Macros and replace mode. In "normal" only.
constexpr Row kTableK[] = {
    {"record-macro", "マクロの記録を開始・終了（q）", "Q"},
    {"play-macro", "マクロを実行（@）", "@"},
    {"replace-mode", "置換モード（R）", "Shift+R"},
};

template <std::size_t N>
void append(Commands& out, const char* scope, const Row (&rows)[N], bool yields = false) {
    for (const Row& r : rows) out.push_back({scope, r.id, r.label, r.keys, yields});
}

}  // namespace

Commands vimBindingDefaults() {
    Commands out;
    out.reserve(190);
    // The order is the order of the binding editor's list, and an earlier row keeps a
    // contested sequence.
    for (const char* scope : {"normal", "visual", "insert"}) {
        append(out, scope, kTableA);
        if (std::string_view(scope) == "insert") {
            append(out, scope, kTableD);
        } else {
            append(out, scope, kTableB);
        }
    }
    append(out, "normal", kTableC);
    append(out, "visual", kTableE);
    // Rows added after overrides files were first written give way to them.
    append(out, "normal", kTableF, true);
    append(out, "visual", kTableF, true);
    append(out, "normal", kTableG, true);
    append(out, "visual", kTableH, true);
    append(out, "insert", kTableI, true);
    append(out, "normal", kTableJ, true);
    append(out, "visual", kTableJ, true);
    append(out, "normal", kTableK, true);
    return out;
}

}  // namespace tamsor::keybind
