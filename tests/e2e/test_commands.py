"""Commands as the pop-up menus send them (WM_APP + 9 with the command id): language, newline,
zoom, theme, wrap, keyboard mode, about box and help; the settings file they write and read."""
import os
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, file_bytes, wait_for, winpath


SETTINGS = "tamsor-editor.ini"

# Command ids of the menus and pop-up menus.
CMD_NEW, CMD_SAVE, CMD_CLOSE_TAB = ids.kCmdNew, ids.kCmdSave, ids.kCmdCloseTab
CMD_WRAP, CMD_THEME, CMD_KEYS = ids.kCmdToggleWrap, ids.kCmdToggleTheme, ids.kCmdToggleKeys
CMD_HELP, CMD_ABOUT = ids.kCmdHelp, ids.kCmdAbout
CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_ZOOM_RESET = ids.kCmdZoomIn, ids.kCmdZoomOut, ids.kCmdZoomReset
LANGUAGE_PLAIN_TEXT, LANGUAGE_CSV = ids.kCmdLanguageFirst, ids.kCmdLanguageFirst + 2
NEWLINE_CRLF, NEWLINE_LF = ids.kCmdNewlineCRLF, ids.kCmdNewlineLF


def zoom_to(percent):
    return 1000 + percent


DEFAULT_SETTINGS = (
    "; Portable Tamsor Editor settings (same directory as EXE)\n"
    "[editor]\n"
    "font=Cascadia Code\n"
    "font_size=13\n"
    "tab_font_size=11\n"
    "footer_font_size=11\n"
    "line_height_percent=140\n"
    "font_quality=grayscale\n"
    "zoom_percent=100\n"
    "key_mode=Emacs\n"
    "dark=true\n"
    "wrap=false\n"
    "restore_session=true\n")

HELP_LINES = [
    "Ctrl+N / Ctrl+O / Ctrl+S: 新規 / 開く / 保存",
    "Ctrl+Tab: タブ切り替え",
    "F6: CSV/TSV表 ⇄ テキスト、Markdown Visual ⇄ Source",
    "右下の形式名: 言語の選択（アイコン付き）",
    "フッター CRLF / LF / CR: 改行コードを選択",
    "フッターの文字コード名: この文字コードで開き直す / 文字コードを変えて保存（UTF-8, UTF-8 BOM, UTF-16 LE, UTF-16 BE, Shift-JIS, EUC-JP, JIS）",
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
    "Ctrl+Shift+F: フォルダー内を検索（Windowsモード、編集 > フォルダー内を検索…）、結果のタブで "
    "Enter かダブルクリックでその位置を開く",
    "Alt+Z: 折り返し設定",
    "未保存の文書は15秒ごとに復元用に控えられ、異常終了の後の起動時に開き直せます",
    "開いているファイルが他のプログラムで変更されると、読み込み直すか確認します",
    "最近使ったファイル: ファイル > 最近使ったファイル、閉じたタブを開き直す: Ctrl+Shift+T（Windowsモード）",
    "起動時に前回のタブ・位置・表示を復元（表示 > 起動時に前回のタブを復元、tamsor-session.json）",
]
HELP_CLOSING = "設定はEXEと同じフォルダの tamsor-editor.ini に保存。"

# Editor background of the two themes.
DARK_BACKGROUND = (24, 26, 29)
LIGHT_BACKGROUND = (248, 247, 243)
# A screen point well inside the text area of the 1280 by 820 main window at (90, 80).
TEXT_POINT = (90 + 700, 80 + 450)


def settings_of(ed):
    """The settings file as a dict, or None while it does not exist."""
    data = file_bytes(ed.path(SETTINGS))
    if data is None:
        return None
    text = data.decode("utf-8")
    return dict(line.split("=", 1) for line in text.split("\n") if "=" in line)


def wait_setting(ed, key, value, timeout=10):
    return wait_for(f"{key}={value} in the settings file (now {settings_of(ed)})",
                    lambda: (settings_of(ed) or {}).get(key) == value, timeout)


class CommandCase(unittest.TestCase):
    def start(self, *files, settings=None):
        ed = Editor(self)
        if settings is not None:
            ed.write(SETTINGS, settings.encode("utf-8"))
        paths = [ed.write(name, data) for name, data in files]
        ed.start(*paths)
        ed.main_window()
        return ed, paths

    def sync(self, ed, tabs_before):
        """Waits until every command posted before has run: a new tab's title comes only after
        them, since posted messages run in order; the tab is closed again."""
        ed.command(CMD_NEW)
        ed.wait_title(f"Untitled-{tabs_before + 1}" + TITLE_SUFFIX)
        ed.command(CMD_CLOSE_TAB)


class Language(CommandCase):
    def test_plain_text_tab_becomes_csv_table_and_back(self):
        ed, (doc,) = self.start(("rows.txt", b"name,count\napple,3\npear,5\n"))
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        kind, text_rect = ed.view()
        self.assertEqual(kind, "RICHEDIT50W")

        ed.command(LANGUAGE_CSV)
        kind, table_rect = wait_for("the table view", lambda: (v := ed.view()) and v[0] == "SysListView32" and v, 10)
        # A CSV tab has the view strip above its table.
        self.assertEqual(table_rect[1], text_rect[1] + 36)
        ed.screenshot("csv")

        ed.command(LANGUAGE_PLAIN_TEXT)
        kind, rect = wait_for("the text view", lambda: (v := ed.view()) and v[0] == "RICHEDIT50W" and v, 10)
        self.assertEqual(rect, text_rect)
        self.assertEqual(ed.text().replace("\r\n", "\n"), "name,count\napple,3\npear,5\n")
        # Switching the language is not an edit.
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)


class Newline(CommandCase):
    def test_crlf_on_lf_document_marks_it_dirty_and_saves_crlf(self):
        ed, (doc,) = self.start(("lf.txt", b"one\ntwo\n"))
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        ed.command(NEWLINE_CRLF)
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        ed.command(CMD_SAVE)
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        self.assertEqual(ed.read("lf.txt"), b"one\r\ntwo\r\n")

    def test_lf_on_lf_document_changes_nothing(self):
        ed, (doc,) = self.start(("lf.txt", b"one\ntwo\n"))
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        ed.command(NEWLINE_LF)
        self.sync(ed, 1)
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)  # no question to save
        self.assertEqual(ed.read("lf.txt"), b"one\ntwo\n")


class Zoom(CommandCase):
    def test_zoom_commands_write_the_zoom_and_the_same_zoom_writes_nothing(self):
        ed, (doc,) = self.start(("zoom.txt", "拡大と縮小 Zoom\n".encode()))
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        self.assertIsNone(settings_of(ed))
        ed.screenshot("zoom-100")
        steps = [
            (CMD_ZOOM_IN, "110"), (CMD_ZOOM_IN, "120"), (CMD_ZOOM_OUT, "110"),
            (CMD_ZOOM_RESET, "100"), (zoom_to(50), "50"), (zoom_to(175), "175"), (zoom_to(300), "300"),
        ]
        for command, expected in steps:
            ed.command(command)
            wait_setting(ed, "zoom_percent", expected)
        ed.screenshot("zoom-300")
        self.assertEqual(ed.read(SETTINGS).decode(), DEFAULT_SETTINGS.replace("zoom_percent=100", "zoom_percent=300"))

        # At the limit and at the current value nothing changes, so nothing is written.
        os.remove(ed.path(SETTINGS))
        ed.command(CMD_ZOOM_IN)
        ed.command(zoom_to(300))
        self.sync(ed, 1)
        self.assertIsNone(settings_of(ed))
        ed.command(zoom_to(50))
        wait_setting(ed, "zoom_percent", "50")
        os.remove(ed.path(SETTINGS))
        ed.command(CMD_ZOOM_OUT)
        self.sync(ed, 1)
        self.assertIsNone(settings_of(ed))


class Theme(CommandCase):
    def background(self, ed, name):
        ed.screenshot(name)
        return ed.pixel(*TEXT_POINT)

    def test_theme_toggle_recolours_the_editor_and_persists(self):
        ed, (doc,) = self.start(("theme.txt", "ダークとライト\nTheme sample\n".encode()))
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        wait_for("the dark editor", lambda: self.background(ed, "dark") == DARK_BACKGROUND, 10)
        ed.command(CMD_THEME)
        wait_setting(ed, "dark", "false")
        wait_for("the light editor", lambda: self.background(ed, "light") == LIGHT_BACKGROUND, 10)
        ed.command(CMD_THEME)
        wait_setting(ed, "dark", "true")
        wait_for("the dark editor again", lambda: self.background(ed, "dark-again") == DARK_BACKGROUND, 10)
        # Recolouring is not an edit.
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)


class Wrap(CommandCase):
    def test_wrap_toggle_persists_and_is_read_at_start(self):
        ed, _ = self.start(("long.txt", ("word " * 400 + "\n").encode()))
        ed.command(CMD_WRAP)
        wait_setting(ed, "wrap", "true")
        ed.screenshot("wrapped")
        ed.command(CMD_WRAP)
        wait_setting(ed, "wrap", "false")

    def test_wrap_setting_is_honoured_at_start(self):
        ed, _ = self.start(settings="[editor]\nwrap=true\n")
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.command(CMD_WRAP)  # on at start, so the toggle turns it off
        wait_setting(ed, "wrap", "false")


class KeyMode(CommandCase):
    def test_toggle_cycles_emacs_vim_windows_and_persists(self):
        ed, _ = self.start()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        for mode in ("Vim", "Windows", "Emacs"):
            ed.command(CMD_KEYS)
            wait_setting(ed, "key_mode", mode)


class HandWrittenSettings(CommandCase):
    def test_key_mode_zoom_and_theme_are_honoured_at_start(self):
        hand = "# mine\r\n\r\n[editor]\r\n KEY_MODE =Windows\r\nzoom_percent= 150\r\ndark=false\r\n"
        ed, _ = self.start(settings=hand)
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        wait_for("the light editor", lambda: ed.pixel(*TEXT_POINT) == LIGHT_BACKGROUND, 10)
        ed.screenshot("light-at-start")
        # 150 is the zoom already: nothing changes and the hand-written file stays.
        ed.command(zoom_to(150))
        self.sync(ed, 1)
        self.assertEqual(ed.read(SETTINGS).decode(), hand)
        # Windows goes to Emacs; the zoom and the theme read at start are written back.
        ed.command(CMD_KEYS)
        wait_setting(ed, "key_mode", "Emacs")
        expected = (DEFAULT_SETTINGS.replace("zoom_percent=100", "zoom_percent=150")
                    .replace("dark=true", "dark=false"))
        self.assertEqual(ed.read(SETTINGS).decode(), expected)


class AboutAndHelp(CommandCase):
    def test_about_box_opens_with_its_caption_and_escape_closes_it(self):
        ed, _ = self.start()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.command(CMD_ABOUT)
        caption, _ = ed.wait_dialog()
        self.assertEqual(caption, "Tamsor Editor のバージョン情報")
        ed.screenshot("about")
        box = ed.wine.xdotool("search", "--name", "^Tamsor Editor のバージョン情報$").split()
        self.assertTrue(box)
        ed.wine.xdotool("windowfocus", "--sync", box[0])
        ed.wine.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("the about box to close", lambda: not ed.dialogs(), 10)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_help_opens_a_help_tab_with_the_help_text(self):
        ed, _ = self.start()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.command(CMD_HELP)
        ed.wait_title("HELP.md" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)
        text = ed.text().replace("\r\n", "\n").replace("\r", "\n")
        lines = text.split("\n")
        self.assertTrue(lines[0].startswith("Tamsor Editor — "), lines[0])
        self.assertEqual(lines[1:], [""] + HELP_LINES + ["", HELP_CLOSING, ""])
        ed.screenshot("help")
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)  # the help tab is not dirty



class StripMenus(CommandCase):
    """The View strip menu opened with the mouse: its Japanese labels and the radio marks of its
    option groups drawn (screenshot `view-menu`). The File and Edit menus and choosing an item
    are in test_chrome."""

    def test_view_menu_opens_under_its_label(self):
        ed, _ = self.start()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        cx, cy, _, _ = ed.client()
        # "表示" is the third label: 4 + 72 + 54 = 130 to 184 at 96 dpi, the strip 46 high.
        ed.click_at(157, 23)
        ed.wait_menu("the View menu under its label",
                     lambda r: abs(r[0] - (cx + 130)) <= 3 and abs(r[1] - (cy + 46)) <= 3)
        ed.screenshot("view-menu")
        ed.key("Escape")
        ed.wait_no_menu()


if __name__ == "__main__":
    unittest.main()
