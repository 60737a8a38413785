"""The key binding editor window: opened from the menu command, its list of one scope, recording
strokes, applying, unbinding and restoring defaults (judged by the key-binding file beside the
executable and by keys typed into the editor afterwards), a refused conflict, the broken-file
questions, the Vim insert-mode two-letter binding, and the window's failure guard."""
import json
import os
import re
import time
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, WineDesktop, start_on_file, wait_for

KEY_BINDINGS = ids.kCmdKeyBindings
TOGGLE_THEME = ids.kCmdToggleTheme
# The window background of the dark and the light theme.
DARK_BACKGROUND = (24, 26, 29)
LIGHT_BACKGROUND = (248, 247, 243)
TITLE = "キー割り当て — Tamsor Editor"
CAPTION = "キー割り当て"
BINDINGS_FILE = "tamsor-keybindings.json"
SCOPE_BUTTON = 9440  # plus the scope index: normal, insert, visual, emacs
KEY_FIELD, RECORD, APPLY, UNBIND, DEFAULT = 9452, 9453, 9454, 9455, 9456
SELECTED = "キーを入力するか「キーを記録」で割り当てを変更できます。"
RECORDING = "キーを押してください（最大4回）。「適用」で保存します。"
RECORDED_FOUR = "4回のキーを記録しました（これ以上は記録しません）。「適用」で保存します。"


def saved(label):
    return f"「{label}」のキー割り当てを保存しました。"


class Window:
    """The key binding window of one editor, read and driven through the probe and xdotool."""

    def __init__(self, ed):
        self.ed = ed
        self.wine = ed.wine

    def state(self):
        code, out = self.wine.probe("kb")
        if code != 0:
            return None
        st = {"items": []}
        for line in out.splitlines():
            name, _, value = line.partition("\t")
            value = value.replace("\\t", "\t")
            if name == "item":
                st["items"].append(value)
            else:
                st[name] = value
        return st

    def wait(self, what, predicate, timeout=10):
        return wait_for(what, lambda: (lambda s: s if s and predicate(s) else None)(self.state()),
                        timeout)

    def open(self):
        self.ed.command(KEY_BINDINGS)
        return self.wait("the key binding window", lambda s: s["items"])

    def x_window(self):
        ids = wait_for("the key binding window on screen",
                       lambda: self.wine.xdotool("search", "--name", "^" + re.escape(TITLE) + "$").split(),
                       10)
        return ids[0]

    def keys(self, *keys):
        w = self.x_window()
        if self.wine.xdotool("getwindowfocus") != w:
            self.wine.xdotool("windowfocus", "--sync", w)
        self.wine.xdotool("key", "--clearmodifiers", "--delay", "60", *keys)

    def click_point(self, point):
        x, y = point.split()
        self.wine.xdotool("mousemove", x, y)
        self.wine.xdotool("click", "1")

    def click(self, control_id):
        code, out = self.wine.probe("kbcenter", str(control_id))
        self.ed.test.assertEqual(code, 0, f"no control {control_id} in the key binding window")
        self.click_point(out)

    def select(self, index):
        code, out = self.wine.probe("kbitem", str(index))
        self.ed.test.assertEqual(code, 0, "no key binding list")
        self.click_point(out)
        return self.wait(f"list entry {index} selected", lambda s: s["selected"] == str(index))

    def row(self, label):
        """The index of the entry with that label."""
        st = self.state()
        for i, item in enumerate(st["items"]):
            if item.split("\t")[0] == label:
                return i
        raise AssertionError(f"no entry {label!r} in {st['items']}")

    def entry(self, label):
        return self.state()["items"][self.row(label)]

    def type_keys(self, text):
        """Replaces the key field's text by typing, as a user does."""
        self.click(KEY_FIELD)
        self.keys("ctrl+a", "BackSpace")
        w = self.x_window()
        self.wine.xdotool("type", "--delay", "30", text)
        return w

    def screenshot(self, name):
        return self.ed.screenshot(name)


def file_json(ed):
    return json.loads(ed.read(BINDINGS_FILE).decode("utf-8"))


class EmacsScope(unittest.TestCase):
    """One editor in Emacs mode on a two-line file."""

    def test_list_record_apply_unbind_default_and_next_key(self):
        ed, doc = start_on_file(self, b"[editor]\nkey_mode=Emacs\n", "doc.txt", b"abc\ndef\n")
        kb = Window(ed)
        st = kb.open()
        ed.screenshot("emacs-list")
        self.assertEqual(st["title"], TITLE)
        self.assertEqual(len(st["items"]), 92)
        self.assertEqual(st["items"][0], "一文字進む\tCtrl+F")
        # Reopening a closed tab and finding in files are listed without a key, for the user to
        # bind.
        self.assertTrue(st["items"][-2].startswith("閉じたタブを開き直す\t"), st["items"][-2])
        self.assertEqual(st["items"][-1], "フォルダー内を検索\t—")
        self.assertIn("保存\tCtrl+X Ctrl+S", st["items"])
        self.assertEqual(st["selected"], "0")
        self.assertEqual(st["detail"], "一文字進む    ·    既定  Ctrl+F")
        self.assertEqual(st["key"], "Ctrl+F")
        self.assertEqual(st["status"], SELECTED)
        self.assertEqual(st["focus"], "9451")

        # Recording: Ctrl+X then Ctrl+S; the fourth stroke ends it, a fifth is not recorded.
        kb.select(kb.row("行末までキル"))
        kb.click(RECORD)
        kb.wait("recording", lambda s: s["record"] == "記録を終了" and s["status"] == RECORDING
                and s["key"] == "" and s["focus"] == str(KEY_FIELD))
        kb.keys("ctrl+x", "ctrl+s")
        kb.wait("Ctrl+X Ctrl+S recorded", lambda s: s["key"] == "Ctrl+X Ctrl+S")
        ed.screenshot("recorded-two")
        kb.keys("shift+a", "F5")
        kb.wait("four strokes and recording over",
                lambda s: s["key"] == "Ctrl+X Ctrl+S Shift+A F5" and s["record"] == "キーを記録"
                and s["status"] == RECORDED_FOUR)
        # A fifth key is neither recorded nor typed into the field (ctrl+e would do nothing in an
        # edit field anyway, "c" would be typed); Tab still moves on.
        kb.keys("ctrl+e", "c", "Tab")
        kb.wait("the focus moved on by Tab", lambda s: s["focus"] != str(KEY_FIELD))
        st = kb.state()
        self.assertEqual(st["key"], "Ctrl+X Ctrl+S Shift+A F5")
        self.assertEqual(st["status"], RECORDED_FOUR)
        ed.screenshot("recorded-four")
        self.assertFalse(os.path.exists(ed.path(BINDINGS_FILE)), "recording alone saves nothing")

        # A held key records once (its automatic repeats are ignored); Shift alone records nothing.
        kb.click(RECORD)
        kb.wait("recording again", lambda s: s["key"] == "" and s["record"] == "記録を終了")
        w = kb.x_window()
        ed.wine.xdotool("keydown", "--window", w, "j")
        time.sleep(1.2)
        ed.wine.xdotool("keyup", "--window", w, "j")
        kb.keys("shift")
        kb.wait("the held key once", lambda s: s["key"] == "J")
        time.sleep(0.3)
        self.assertEqual(kb.state()["key"], "J")
        kb.click(RECORD)  # stops recording and keeps "J" shown
        kb.wait("recording stopped", lambda s: s["record"] == "キーを記録" and s["key"] == "J")

        # A sequence another row holds is refused with both labels; nothing is written.
        kb.type_keys("ctrl+f")
        kb.keys("Return")  # Enter in the key field applies
        caption, text = ed.wait_dialog()
        ed.screenshot("conflict")
        self.assertEqual((caption, text), (CAPTION, "「Ctrl+F」は「一文字進む」と「行末までキル」で重複しています。"))
        ed.answer("Return", caption=CAPTION)
        self.assertFalse(os.path.exists(ed.path(BINDINGS_FILE)))
        self.assertEqual(kb.entry("行末までキル"), "行末までキル\tCtrl+K")

        # Unbinding writes the empty override and the list shows "—".
        kb.click(UNBIND)
        kb.wait("unbound", lambda s: s["status"] == saved("行末までキル"))
        self.assertEqual(file_json(ed), {"emacs": {"kill-line": ""}})
        self.assertEqual(kb.entry("行末までキル"), "行末までキル\t—")
        self.assertEqual(kb.state()["selected"], str(kb.row("行末までキル")))
        ed.screenshot("unbound")

        # Restoring the default removes the entry from the file.
        kb.click(DEFAULT)
        kb.wait("restored", lambda s: s["items"][kb.row("行末までキル")] == "行末までキル\tCtrl+K")
        self.assertEqual(ed.read(BINDINGS_FILE), b"{}\n")

        # A new binding works for the very next key in the editor: Alt+K kills, Ctrl+K no longer.
        kb.type_keys("alt+k")
        kb.click(APPLY)
        kb.wait("Alt+K applied", lambda s: s["items"][kb.row("行末までキル")] == "行末までキル\tAlt+K")
        self.assertEqual(file_json(ed), {"emacs": {"kill-line": "Alt+K"}})
        kb.keys("Escape")  # Esc closes the window
        wait_for("the window to close", lambda: kb.state() is None, 10)
        ed.wait_text_focus()
        ed.key("ctrl+k")
        ed.key("ctrl+n", "alt+k")
        ed.key("ctrl+x", "ctrl+s")
        wait_for("the saved text", lambda: ed.read("doc.txt") == b"abc\n\n", 15)

        # Opening again from the Emacs command describe-bindings (Ctrl+H B).
        ed.key("ctrl+h", "b")
        st = kb.wait("the window again", lambda s: s["items"])
        self.assertEqual(len(st["items"]), 92)
        self.assertIn("行末までキル\tAlt+K", st["items"])


class BrokenFile(unittest.TestCase):
    def test_warns_and_asks_before_replacing(self):
        broken = b'{"emacs": {"kill-line": "C-k"}}\r\n'
        ed, _ = start_on_file(self, b"[editor]\nkey_mode=Emacs\n", "doc.txt", b"text\n",
                              extra=[(BINDINGS_FILE, broken)])
        kb = Window(ed)
        ed.command(KEY_BINDINGS)
        caption, text = ed.wait_dialog()
        ed.screenshot("broken-warning")
        self.assertEqual(caption, CAPTION)
        self.assertTrue(text.startswith(
            "保存済みのキー割り当てを読み込めなかったため、既定の割り当てを表示しています。\\n"), text)
        self.assertIn("C-k", text)
        ed.answer("Return", caption=CAPTION)
        st = kb.wait("the defaults listed", lambda s: len(s["items"]) == 92)
        self.assertIn("行末までキル\tCtrl+K", st["items"])

        kb.select(kb.row("行末までキル"))
        kb.click(UNBIND)
        caption, text = ed.wait_dialog()
        ed.screenshot("broken-question")
        self.assertEqual((caption, text), (CAPTION, "読み込めなかった設定ファイルを、現在の割り当てで置き換えますか？"))
        ed.answer("Escape", caption=CAPTION)  # Cancel
        self.assertEqual(ed.read(BINDINGS_FILE), broken)
        self.assertEqual(kb.entry("行末までキル"), "行末までキル\tCtrl+K")

        # Asked again; OK replaces the file, and no question follows once it is good.
        kb.click(UNBIND)
        caption, _ = ed.wait_dialog()
        self.assertEqual(caption, CAPTION)
        ed.answer("Return", caption=CAPTION)  # OK is the default button
        kb.wait("unbound", lambda s: s["status"] == saved("行末までキル"))
        self.assertEqual(file_json(ed), {"emacs": {"kill-line": ""}})
        kb.click(DEFAULT)
        kb.wait("restored", lambda s: "行末までキル\tCtrl+K" in s["items"])
        self.assertEqual(ed.dialogs(), [])
        self.assertEqual(ed.read(BINDINGS_FILE), b"{}\n")


class VimInsertScope(unittest.TestCase):
    def test_two_letter_binding_in_insert_mode(self):
        ed, _ = start_on_file(self, b"[editor]\nkey_mode=Vim\n", "vim.txt", b"abc\n")
        kb = Window(ed)
        st = kb.open()
        # The editor is in normal mode: the normal scope is listed.
        self.assertEqual(st["items"][0], "ノーマルモード\tEsc")
        # ":w" is typed on the command line; the row of ":" and the new rows are listed.
        self.assertIn("保存（:w）\t—", st["items"])
        self.assertIn("コマンドライン（:）\t:", st["items"])
        self.assertIn("マクロの記録を開始・終了（q）\tQ", st["items"])
        normal_rows = len(st["items"])
        self.assertEqual(normal_rows, 98)
        # Opening it again brings the same window to the front: still one.
        ed.command(KEY_BINDINGS)
        time.sleep(1)
        self.assertEqual(kb.state()["windows"], "1")
        kb.click(SCOPE_BUTTON + 1)
        st = kb.wait("the insert scope", lambda s: len(s["items"]) != normal_rows)
        self.assertEqual(st["items"], [
            "ノーマルモード\tEsc", "ノーマルモード（別キー）\tCtrl+[", "操作を中断\tCtrl+C",
            "直前の文字を削除\tCtrl+H", "直前の単語を削除\tCtrl+W", "入力した行を消去\tCtrl+U",
            "次の文字・制御キーをそのまま入力\tCtrl+V", "レジスタの内容を入力\tCtrl+R"])
        ed.screenshot("vim-insert-scope")
        kb.click(SCOPE_BUTTON + 2)
        st = kb.wait("the visual scope", lambda s: "選択の反対側へ\tO" in s["items"])
        kb.click(SCOPE_BUTTON + 1)
        kb.wait("the insert scope again", lambda s: len(s["items"]) == 8)

        # The second key for leaving insert mode gets the keys J then K, recorded.
        kb.select(1)
        kb.click(RECORD)
        kb.wait("recording", lambda s: s["record"] == "記録を終了")
        kb.keys("j", "k")
        kb.wait("J K recorded", lambda s: s["key"] == "J K")
        kb.click(APPLY)
        kb.wait("applied", lambda s: s["items"][1] == "ノーマルモード（別キー）\tJ K")
        self.assertEqual(file_json(ed), {"insert": {"normal-alt": "J K"}})
        ed.screenshot("vim-insert-bound")
        kb.keys("Escape")
        wait_for("the window to close", lambda: kb.state() is None, 10)
        ed.wait_text_focus()

        # J alone types "j" after 900 ms.
        ed.type("A")  # append at the end of the line: insert mode
        ed.type("j")
        ed.screenshot("vim-j-pending")  # the footer shows the pending "J"
        wait_for("j typed after the time-out", lambda: ed.text() == "abcj\r\n", 5)
        # J then X types "jx".
        ed.type("jx")
        wait_for("jx typed", lambda: ed.text() == "abcjjx\r\n", 5)
        # J then K leaves insert mode: x then deletes the character under the caret.
        ed.type("jk")
        time.sleep(1.2)
        self.assertEqual(ed.text(), "abcjjx\r\n", "J K types nothing")
        ed.type("x")
        wait_for("x deleting in normal mode", lambda: ed.text() == "abcjj\r\n", 5)


class Guard(unittest.TestCase):
    def test_fault_is_logged_as_keybindings_and_the_window_follows_the_theme(self):
        if not WineDesktop.get().hooks:
            self.skipTest("built without TAMSOR_TEST_HOOKS: no fault trigger")
        ed, _ = start_on_file(self, b"[editor]\nkey_mode=Emacs\n", "doc.txt", b"text\n")
        kb = Window(ed)
        kb.open()
        code, _ = ed.wine.probe("kbfault", "throw")
        self.assertEqual(code, 0)
        caption, text = ed.wait_dialog()
        self.assertEqual(caption, "Tamsor Editor")
        self.assertIn("tamsor-editor-error.log", text)
        log = ed.read("tamsor-editor-error.log").decode("utf-8")
        self.assertRegex(log, r"\] Keybindings: test fault requested through TamsorEditorTestFault\n#\d+ ")
        ed.answer("Return")
        # The window still works: another scope is listed.
        kb.click(SCOPE_BUTTON)
        kb.wait("the normal scope", lambda s: s["items"] and s["items"][0] == "ノーマルモード\tEsc")

        # The theme command recolours the open window: the gap under the scope buttons shows the
        # window background of the light theme.
        x, y = (int(v) for v in ed.wine.probe("kbcenter", str(SCOPE_BUTTON))[1].split())
        gap = (x, y + 24)  # 17 below the buttons' middle is their edge; the list starts 14 lower
        self.assertEqual(ed.pixel(*gap), DARK_BACKGROUND)
        ed.command(TOGGLE_THEME)
        wait_for("the light background", lambda: ed.pixel(*gap) == LIGHT_BACKGROUND, 10)
        ed.screenshot("light-theme")


if __name__ == "__main__":
    unittest.main()
