"""Picking up where the user left off: three files left in the table, visual and source views
with their carets placed come back after the editor was closed and started again without
arguments (tabs, views, carets, the active tab); a file deleted in between is skipped (footer
note, screenshot `session-restored`); the recent files submenu (screenshot `recent-menu`)
reopens a closed file and drops a deleted one, chosen in the menu, with a message; Ctrl+Shift+T
reopens a closed tab at its place. A file reopened in a chosen encoding comes back in it, a
backward selection comes back the same way round, and a restored tab whose file went away after
the start closes when first shown."""
import json
import os
import subprocess
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, file_bytes, wait_for, winpath

SESSION = "tamsor-session.json"
KEYBINDINGS = "tamsor-keybindings.json"
# A settings file as the editor writes it, zoom 150 and wrap on.
FULL_SETTINGS = (b"; Portable Tamsor Editor settings (same directory as EXE)\n[editor]\n"
                 b"font=Cascadia Code\nfont_size=13\ntab_font_size=11\nfooter_font_size=11\n"
                 b"line_height_percent=140\nfont_quality=grayscale\nzoom_percent=150\n"
                 b"key_mode=Windows\ndark=true\nwrap=true\nrestore_session=true\n")
WINDOWS_KEYS = b"[editor]\nkey_mode=Windows\n"
CMD_TOGGLE_VISUAL = ids.kCmdToggleVisual
CMD_RECENT_FIRST = ids.kCmdRecentFirst
MENU_BOTTOM = 46
FILE_LABEL = (40, MENU_BOTTOM // 2)

CSV = b"name,qty\napple,1\npear,2\nplum,3\nfig,4\n"
MARKDOWN = b"# Title\n\nfirst paragraph\n\nsecond paragraph\n"
TEXT = b"line one\nline two\nline three\nline four\n"
# "é" in UTF-8, which read as Shift-JIS is "ﾃｩ".
SJIS_AS_UTF8 = b"\xc3\xa9\r\n"
# The encoding menu's "reopen as" items, and Shift-JIS's place among them.
REOPEN_AS, SHIFT_JIS = 1410, 4


def base(path):
    return path.replace("\\", "/").rsplit("/", 1)[-1]


class Session(unittest.TestCase):
    def selection(self, ed):
        code, out = ed.wine.probe("selection")
        self.assertEqual(code, 0, "no visible view")
        return tuple(out.split())

    def session(self, ed, predicate=lambda s: True, what="the session file"):
        def read():
            data = file_bytes(ed.path(SESSION))
            try:
                s = json.loads(data.decode("utf-8")) if data is not None else None
            except ValueError:
                return None
            if s is None:
                return None
            return s if predicate(s) else None
        return wait_for(what, read, 20)

    def wait_tabs(self, ed, names, active):
        want = [(n, n == active) for n in names]
        wait_for(f"the tabs {want} (now {ed.tab_items()})", lambda: ed.tab_items() == want, 30)

    def test_tabs_views_and_carets_come_back(self):
        ed = Editor(self)
        ed.write("tamsor-editor.ini", WINDOWS_KEYS)
        names = ["a.csv", "b.md", "c.txt", "d.txt", "e.txt"]
        paths = [ed.write(n, data) for n, data in zip(names, [CSV, MARKDOWN, TEXT, TEXT, TEXT])]
        ed.start()
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.drop(*paths)
        ed.wait_title(winpath(paths[-1]) + TITLE_SUFFIX)
        # e.txt is closed again: it stays among the recent files only.
        ed.key("ctrl+w")
        self.wait_tabs(ed, ["Untitled-1"] + names[:4], "d.txt")
        ed.wait_title(winpath(paths[3]) + TITLE_SUFFIX)

        # c.txt in its source view: the caret on the third line, after "line".
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[2]) + TITLE_SUFFIX)
        ed.key("ctrl+Home", "Down", "Down", "End", "ctrl+Left")
        c_caret = wait_for("the caret in c.txt", lambda: (lambda s: s if s[1] != "0" else None)(self.selection(ed)), 10)
        # b.md in the visual view with the caret at its end.
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[1]) + TITLE_SUFFIX)
        ed.command(CMD_TOGGLE_VISUAL)
        wait_for("the visual view", lambda: not ed.text().startswith("#"), 10)
        ed.key("ctrl+End")
        b_caret = wait_for("the caret in b.md", lambda: (lambda s: s if s[1] != "0" else None)(self.selection(ed)), 10)
        # a.csv in its table with the third data row selected.
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[0]) + TITLE_SUFFIX)
        self.assertEqual(ed.view()[0], "SysListView32")
        ed.key("Down", "Down", "Down")
        a_row = wait_for("a selected row", lambda: (lambda s: s if int(s[1]) > 0 else None)(self.selection(ed)), 10)
        # c.txt active when the editor closes.
        ed.key("ctrl+Tab", "ctrl+Tab")
        ed.wait_title(winpath(paths[2]) + TITLE_SUFFIX)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

        s = self.session(ed)
        self.assertEqual([base(t["path"]) for t in s["tabs"]], names[:4])
        self.assertEqual([t["view"] for t in s["tabs"]], ["table", "visual", "source", "source"])
        self.assertEqual(s["active"], 2)
        self.assertEqual([base(p) for p in s["recent"]], ["e.txt", "d.txt", "c.txt", "b.md", "a.csv"])

        # d.txt is deleted before the next start, which has no arguments.
        os.remove(paths[3])
        ed.start()
        ed.main_window()
        self.wait_tabs(ed, names[:3], "c.txt")
        ed.wait_title(winpath(paths[2]) + TITLE_SUFFIX)
        self.assertEqual(self.selection(ed), c_caret)
        ed.screenshot("session-restored")  # the footer names the one file not found
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[1]) + TITLE_SUFFIX)
        self.assertFalse(ed.text().startswith("#"), "b.md is back in its visual view")
        self.assertEqual(self.selection(ed), b_caret)
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[0]) + TITLE_SUFFIX)
        self.assertEqual(ed.view()[0], "SysListView32")
        self.assertEqual(self.selection(ed), a_row)

        # Closing b.md and Ctrl+Shift+T: back at its place, in its view, with its caret.
        ed.key("ctrl+Tab")
        ed.wait_title(winpath(paths[1]) + TITLE_SUFFIX)
        ed.key("ctrl+w")
        self.wait_tabs(ed, ["a.csv", "c.txt"], "c.txt")
        ed.key("ctrl+shift+t")
        self.wait_tabs(ed, names[:3], "b.md")
        self.assertFalse(ed.text().startswith("#"))
        self.assertEqual(self.selection(ed), b_caret)

        # The recent files submenu, third in the File menu.
        cx, cy, _, _ = ed.client()
        ed.click_at(*FILE_LABEL)
        ed.wait_menu("the File menu", lambda r: abs(r[1] - (cy + MENU_BOTTOM)) <= 3)
        ed.key("Down", "Down", "Down", "Right")
        wait_for("the recent files submenu", lambda: ed.menu_rect() and ed.menu_rect()[0] > cx + 100, 10)
        ed.screenshot("recent-menu")  # d.txt greyed
        ed.key("Escape", "Escape")
        ed.wait_no_menu()

        # e.txt chosen from the recent files opens it; the deleted d.txt goes with a message.
        # The reopened b.md heads the list now (read once the file says so); restoring the
        # session opened nothing of the user's, so the others keep their order.
        recent = [base(p) for p in
                  self.session(ed, lambda s: base(s["recent"][0]) == "b.md", "b.md first")["recent"]]
        self.assertEqual(recent, ["b.md", "e.txt", "d.txt", "c.txt", "a.csv"])
        ed.command(CMD_RECENT_FIRST + recent.index("e.txt"))
        self.wait_tabs(ed, names[:3] + ["e.txt"], "e.txt")
        recent = [base(p) for p in
                  self.session(ed, lambda s: base(s["recent"][0]) == "e.txt", "e.txt first")["recent"]]
        # The greyed item is chosen as a user would: through the menu, with the keyboard.
        ed.click_at(*FILE_LABEL)
        ed.wait_menu("the File menu", lambda r: abs(r[1] - (cy + MENU_BOTTOM)) <= 3)
        ed.key("Down", "Down", "Down", "Right")
        wait_for("the recent files submenu", lambda: ed.menu_rect() and ed.menu_rect()[0] > cx + 100, 10)
        ed.key(*["Down"] * recent.index("d.txt"), "Return")
        caption, text = ed.wait_dialog()
        self.assertIn("最近使ったファイルから削除しました", text)
        self.assertIn("d.txt", text)
        ed.answer()
        self.session(ed, lambda s: "d.txt" not in [base(p) for p in s["recent"]], "d.txt dropped")
        self.assertEqual(ed.tabs(), 4)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_a_broken_session_file_then_a_chosen_encoding_and_a_backward_selection(self):
        ed = Editor(self)
        ed.write("tamsor-editor.ini", WINDOWS_KEYS)
        ed.write(SESSION, b'{"format": "tamsor-session 1", "tabs": [')
        doc = ed.write("x.txt", TEXT)
        sjis = ed.write("sjis.txt", SJIS_AS_UTF8)
        gone = ed.write("y.txt", TEXT)
        ed.start()
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        wait_for("the broken file kept aside", lambda: os.path.exists(ed.path(SESSION + ".broken")), 10)
        self.assertEqual(ed.read(SESSION + ".broken"), b'{"format": "tamsor-session 1", "tabs": [')
        ed.drop(sjis, doc, gone)
        ed.wait_title(winpath(gone) + TITLE_SUFFIX)
        s = self.session(ed, lambda s: len(s["tabs"]) == 3, "a new session file")
        self.assertEqual([base(t["path"]) for t in s["tabs"]], ["sjis.txt", "x.txt", "y.txt"])

        # sjis.txt reopened as Shift-JIS from the encoding menu.
        ed.key("ctrl+shift+Tab", "ctrl+shift+Tab")
        ed.wait_title(winpath(sjis) + TITLE_SUFFIX)
        self.assertEqual(ed.text(), "é\r\n")
        ed.command(REOPEN_AS + SHIFT_JIS)
        wait_for("the text read as Shift-JIS", lambda: ed.text() == "ﾃｩ\r\n", 10)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)
        s = self.session(ed)
        self.assertEqual([(base(t["path"]), t.get("encoding", "")) for t in s["tabs"]],
                         [("sjis.txt", "Shift-JIS"), ("x.txt", ""), ("y.txt", "")])

        # x.txt left with a selection made backwards: "two" of the second line, the caret
        # before it (the anchor after it).
        s["tabs"][1].update(anchor=17, caret=14, caret_line=1)
        ed.write(SESSION, json.dumps(s, ensure_ascii=False).encode("utf-8"))

        # Started again: sjis.txt is read as Shift-JIS; x.txt has its selection, which the
        # session keeps the same way round. y.txt, deleted once the editor has started, closes
        # when first shown, with the footer's note.
        ed.start()
        ed.main_window()
        self.wait_tabs(ed, ["sjis.txt", "x.txt", "y.txt"], "sjis.txt")
        wait_for("sjis.txt read as Shift-JIS", lambda: ed.text() == "ﾃｩ\r\n", 10)
        os.remove(gone)
        ed.key("ctrl+Tab")
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        wait_for("the selection back", lambda: self.selection(ed) == ("text", "14", "17"), 10)
        ed.key("ctrl+Tab")
        self.wait_tabs(ed, ["sjis.txt", "x.txt"], "x.txt")
        wait_for("the footer's note", lambda: "1 個のファイルが見つかりませんでした" in ed.wine.probe("footer")[1], 10)
        self.assertEqual(self.selection(ed), ("text", "14", "17"))
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)
        s = self.session(ed)
        self.assertEqual([(base(t["path"]), t.get("encoding", ""), t["anchor"], t["caret"]) for t in s["tabs"]],
                         [("sjis.txt", "Shift-JIS", 0, 0), ("x.txt", "", 17, 14)])

    def test_bad_settings_binding_and_session_files_are_kept_and_told_once(self):
        """Files beside the executable that the start cannot use: cut short, binary, 100 MB, or
        held without sharing by another program. The editor starts, says what it found in the
        footer, and leaves the user's files as they were."""
        ed = Editor(self)
        settings = FULL_SETTINGS[:FULL_SETTINGS.index(b"wrap=") + len(b"wrap=tr")]
        bindings = b"\x00\x01binary\xff\xfe" * 64
        ed.write("tamsor-editor.ini", settings)
        ed.write(KEYBINDINGS, bindings)
        with open(ed.path(SESSION), "wb") as f:  # 100 MB of one line that never ends
            f.write(b'{"format": "tamsor-session 1", "tabs": [')
            f.truncate(100 << 20)
        ed.start()
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        note = wait_for("the footer's note", lambda: (lambda f: f if "キー割り当て" in f else None)(
            ed.wine.probe("footer")[1]), 20)
        self.assertEqual(note.count("設定ファイルの最終行は途中で切れていたため無視しました"), 1, note)
        self.assertEqual(note.count("キー割り当てファイルを読み込めないため既定の割り当てで起動しました"), 1, note)
        self.assertEqual(note.count("セッションファイルを読み込めませんでした（.broken に移しました）"), 1, note)
        ed.screenshot("bad-files-footer")
        self.assertEqual(ed.dialogs(), [])
        # The lines before the cut were read: zoom 150 shows in the footer.
        self.assertIn("150%", ed.wine.probe("footer")[1])
        ed.type("typed")
        wait_for("the typing", lambda: ed.text() == "typed", 10)
        ed.close()
        ed.wait_dialog()
        ed.answer("n")
        self.assertEqual(ed.wait_exit(), 0)
        self.assertEqual(ed.read("tamsor-editor.ini"), settings)
        self.assertEqual(ed.read(KEYBINDINGS), bindings)
        self.assertEqual(os.path.getsize(ed.path(SESSION + ".broken")), 100 << 20)

        # Held without sharing by another program: read by nobody, written by nobody.
        ed.write("tamsor-editor.ini", FULL_SETTINGS)
        ed.write(KEYBINDINGS, b'{"emacs": {"forward-char": "Alt+F"}}\n')
        held = [ed.read(n) for n in ("tamsor-editor.ini", KEYBINDINGS, SESSION)]
        holder = subprocess.Popen(
            ["wine", ed.wine.probe_exe, "hold",
             *[winpath(ed.path(n)) for n in ("tamsor-editor.ini", KEYBINDINGS, SESSION)]],
            env=ed.wine.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            ed.start()
            ed.main_window()
            ed.wait_title("Untitled-1" + TITLE_SUFFIX)
            note = wait_for("the footer's note", lambda: (lambda f: f if "セッション" in f else None)(
                ed.wine.probe("footer")[1]), 20)
            for told in ("設定ファイルを開けないため既定の設定で起動しました",
                         "キー割り当てファイルを読み込めないため既定の割り当てで起動しました",
                         "セッションファイルを開けないため今回は保存しません"):
                self.assertEqual(note.count(told), 1, note)
            self.assertEqual(ed.dialogs(), [])
            ed.close()
            self.assertEqual(ed.wait_exit(), 0)
        finally:
            holder.stdin.close()
            holder.wait(30)
            holder.stdout.close()
        self.assertEqual([ed.read(n) for n in ("tamsor-editor.ini", KEYBINDINGS, SESSION)], held)
        self.assertEqual(sorted(n for n in os.listdir(ed.dir) if n.startswith("tamsor-")),
                         ["tamsor-editor-error.log", "tamsor-editor.exe", "tamsor-editor.ini",
                          KEYBINDINGS, SESSION, SESSION + ".broken"])


if __name__ == "__main__":
    unittest.main()
