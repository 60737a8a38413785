// The Emacs rows of the command table: identifiers, Japanese labels and default keys.
#include "keybind/emacs_bindings.h"

#include <iterator>

namespace tamsor::keybind {
namespace {

// Supplies the Emacs rows of the command table from one constant array and tells which of them
// were added later. `DefaultBindings` copies the array into `Command` values, which
// `ApplicationCommands` puts after the Vim rows. While building a map, `Map::New` asks
// `YieldsToOverrides` whether a row's default may give way to a key the user chose. The array's
// order therefore matters: the first `kFirstEmacsRows` entries, `forward-char` to
// `describe-bindings`, keep their claim, and the rest may lose it.
struct Row {
    // Must be unique among these rows and not empty, or `Map::New` refuses the whole table.
    // Overrides name commands by this text, so renaming one makes a file that mentions the old
    // name fail as an unknown operation.
    const char* id;
    const char* label;
    // Parsed by `Sequence` when a map is built; a single default that does not parse stops the
    // build. An empty text, as for `find-in-files`, leaves the row without a key until the user
    // gives it one.
    const char* keys;
};

// Identifiers ending in "-altkey" are second keys for the command without that ending.
constexpr Row kRows[] = {
    {"forward-char", "一文字進む", "Ctrl+F"},
    {"backward-char", "一文字戻る", "Ctrl+B"},
    {"next-line", "次の行", "Ctrl+N"},
    {"previous-line", "前の行", "Ctrl+P"},
    {"beginning-of-line", "行頭", "Ctrl+A"},
    {"end-of-line", "行末", "Ctrl+E"},
    {"forward-word", "次の単語末", "Alt+F"},
    {"backward-word", "前の単語頭", "Alt+B"},
    {"beginning-of-buffer", "文書の先頭", "Alt+<"},
    {"end-of-buffer", "文書の末尾", "Alt+>"},
    {"scroll-up", "一画面進む", "Ctrl+V"},
    {"scroll-down", "一画面戻る", "Alt+V"},
    {"set-mark", "マークを設定", "Ctrl+Space"},
    {"exchange-point-and-mark", "マークとカーソルを交換", "Ctrl+X Ctrl+X"},
    {"mark-whole-buffer", "文書全体を選択", "Ctrl+X H"},
    {"delete-char", "次の文字を削除", "Ctrl+D"},
    {"open-line", "カーソル位置で行を開く", "Ctrl+O"},
    {"transpose-chars", "前後の文字を入れ替え", "Ctrl+T"},
    {"kill-line", "行末までキル", "Ctrl+K"},
    {"kill-word", "次の単語をキル", "Alt+D"},
    {"backward-kill-word", "前の単語をキル", "Alt+Backspace"},
    {"kill-region", "選択範囲をキル", "Ctrl+W"},
    {"copy-region", "選択範囲をコピー", "Alt+W"},
    {"yank", "ヤンク（キルした文字を挿入）", "Ctrl+Y"},
    {"yank-pop", "以前のキル内容に切り替え", "Alt+Y"},
    {"undo", "元に戻す", "Ctrl+/"},
    {"undo-buffer", "元に戻す（別のキー）", "Ctrl+X U"},
    {"keyboard-quit", "マーク・入力待ちを解除", "Ctrl+G"},
    {"universal-argument", "繰り返し回数", "Ctrl+U"},
    {"search-forward", "前方インクリメンタル検索", "Ctrl+S"},
    {"search-backward", "後方インクリメンタル検索", "Ctrl+R"},
    {"save-buffer", "保存", "Ctrl+X Ctrl+S"},
    {"write-file", "名前を付けて保存", "Ctrl+X Ctrl+W"},
    {"find-file", "ファイルを開く", "Ctrl+X Ctrl+F"},
    {"switch-buffer", "タブを選ぶ", "Ctrl+X B"},
    {"list-buffers", "タブ一覧", "Ctrl+X Ctrl+B"},
    {"kill-buffer", "現在のタブを閉じる", "Ctrl+X K"},
    {"exit", "エディタを終了", "Ctrl+X Ctrl+C"},
    {"forward-char-altkey", "一文字進む（矢印）", "Right"},
    {"backward-char-altkey", "一文字戻る（矢印）", "Left"},
    {"next-line-altkey", "次の行（矢印）", "Down"},
    {"previous-line-altkey", "前の行（矢印）", "Up"},
    {"beginning-of-line-altkey", "行頭（Home）", "Home"},
    {"end-of-line-altkey", "行末（End）", "End"},
    {"undo-altkey", "元に戻す（Ctrl+_）", "Ctrl+_"},
    {"describe-bindings", "キー割り当てを表示", "Ctrl+H B"},
    // Case and transposing.
    {"upcase-word", "単語を大文字に", "Alt+U"},
    {"downcase-word", "単語を小文字に", "Alt+L"},
    {"capitalize-word", "単語の先頭を大文字に", "Alt+C"},
    {"upcase-region", "選択範囲を大文字に", "Ctrl+X Ctrl+U"},
    {"downcase-region", "選択範囲を小文字に", "Ctrl+X Ctrl+L"},
    {"transpose-words", "前後の単語を入れ替え", "Alt+T"},
    {"transpose-lines", "前後の行を入れ替え", "Ctrl+X Ctrl+T"},
    // Whitespace and lines.
    {"delete-horizontal-space", "前後の空白を削除", "Alt+\\"},
    {"just-one-space", "空白を一つにまとめる", "Alt+Space"},
    {"delete-indentation", "前の行と連結", "Alt+^"},
    {"delete-blank-lines", "空行を削除", "Ctrl+X Ctrl+O"},
    {"back-to-indentation", "行の最初の文字へ", "Alt+M"},
    {"zap-to-char", "指定した文字までキル", "Alt+Z"},
    {"quoted-insert", "次の文字をそのまま入力", "Ctrl+Q"},
    // Motion.
    {"forward-paragraph", "次の段落末", "Alt+}"},
    {"backward-paragraph", "前の段落頭", "Alt+{"},
    {"forward-sexp", "次の括弧・式の末尾", "Ctrl+Alt+F"},
    {"backward-sexp", "前の括弧・式の先頭", "Ctrl+Alt+B"},
    // Undo.
    {"undo-redo", "やり直し", "Ctrl+?"},
    {"undo-redo-altkey", "やり直し（Ctrl+Alt+_）", "Ctrl+Alt+_"},
    // Reading in the minibuffer (the find bar).
    {"goto-line", "指定行へ移動", "Alt+G G"},
    {"goto-line-altkey", "指定行へ移動（別のキー）", "Alt+G Alt+G"},
    {"query-replace", "確認しながら置換", "Alt+%"},
    {"query-replace-regexp", "確認しながら置換（正規表現）", "Ctrl+Alt+%"},
    {"execute-extended-command", "コマンド名で実行", "Alt+X"},
    {"dabbrev-expand", "単語を補完（前後・他のタブから）", "Alt+/"},
    // Rectangles and registers.
    {"kill-rectangle", "矩形をキル", "Ctrl+X R K"},
    {"copy-rectangle", "矩形をコピー", "Ctrl+X R Alt+W"},
    {"yank-rectangle", "矩形をヤンク", "Ctrl+X R Y"},
    {"string-rectangle", "矩形を文字列で置換", "Ctrl+X R T"},
    {"open-rectangle", "矩形に空白を挿入", "Ctrl+X R O"},
    {"clear-rectangle", "矩形を空白にする", "Ctrl+X R C"},
    {"rectangle-mark", "矩形選択を開始", "Ctrl+X Space"},
    {"copy-to-register", "レジスタに文字列を保存", "Ctrl+X R S"},
    {"insert-register", "レジスタの内容を挿入", "Ctrl+X R I"},
    {"point-to-register", "レジスタに位置を保存", "Ctrl+X R Space"},
    {"jump-to-register", "レジスタの位置へ移動", "Ctrl+X R J"},
    // Keyboard macros.
    {"start-kbd-macro", "キーボードマクロの記録を開始", "Ctrl+X ("},
    {"end-kbd-macro", "キーボードマクロの記録を終了", "Ctrl+X )"},
    {"call-last-kbd-macro", "キーボードマクロを実行", "Ctrl+X E"},
    {"kmacro-start-macro-or-insert-counter", "マクロの記録を開始・カウンタを挿入", "F3"},
    {"kmacro-end-or-call-macro", "マクロの記録を終了・マクロを実行", "F4"},
    // The window.
    {"recenter-top-bottom", "カーソル行を画面の中央・上端・下端へ", "Ctrl+L"},
    {"move-to-window-line", "カーソルを画面の中央・上端・下端の行へ", "Alt+R"},
    {"reopen-closed-tab", "閉じたタブを開き直す", ""},
    {"find-in-files", "フォルダー内を検索", ""},
};

}  // namespace

// `upcase-word` gives true and `yank` false; an identifier that is not in the array gives false
// too. Rows of other scopes can give way only through their own `Yields` flag.
bool YieldsToOverrides(std::string_view scope, std::string_view id) {
    if (scope != "emacs") return false;
    // Position alone separates the two groups. Index 45 is `describe-bindings`, the last early
    // row, and index 46 is `upcase-word`, the first that gives way. A new row therefore belongs
    // after the first 46: inserted among them, it would push `describe-bindings` into the later
    // group.
    for (std::size_t i = kFirstEmacsRows; i < std::size(kRows); ++i) {
        if (id == kRows[i].id) return true;
    }
    return false;
}

Commands DefaultBindings() {
    Commands out;
    out.reserve(std::size(kRows));
    // The fifth member, `Yields`, keeps its default of false, so the later Emacs rows give way
    // only because `YieldsToOverrides` says so. Array order is kept, and with it the order in
    // which the rows are listed.
    for (const Row& r : kRows) out.push_back({"emacs", r.id, r.label, r.keys});
    return out;
}

}  // namespace tamsor::keybind
