"""The find bar and key routing typed into the editor: replace all as one undo step, Enter in the
two fields, finding with wrap-around both ways, Esc; in Emacs mode the footer's pending prefix
and a broken key-binding file."""
import os
import subprocess
import unittest

import command_ids as ids
from harness import start_on_file as start, wait_for, winpath

# The window background of the dark and the light theme.
DARK_WINDOW = (24, 26, 29)
LIGHT_WINDOW = (248, 247, 243)

# Control ids of the find bar.
FIND_EDIT, REPLACE_EDIT, REPLACE_ALL = 705, 706, 709
KEY_BINDINGS_COMMAND = ids.kCmdKeyBindings



def focus_class(ed):
    return ed.wine.probe("state")[1]


def wait_editor_active(ed):
    """Waits until the closed message box no longer holds the activation (Wine keeps it for a
    moment, and keys sent then are lost)."""
    wait_for("the editor active again", lambda: "active=TamsorEditorWindow" in focus_class(ed), 10)


def first_visible_line(ed):
    code, out = ed.wine.probe("textview")
    return int(out.split()[0]) if code == 0 else None


def selection(ed):
    """The visible text view's selection (start, end) in the control's units."""
    code, out = ed.wine.probe("undostate")
    if code != 0 or "sel=" not in out:
        return None
    start, end = out.split("sel=")[1].split()[0].split(",")
    return int(start), int(end)


class FindBar(unittest.TestCase):
    def test_replace_find_and_wrap_in_windows_mode(self):
        ed, _ = start(self, b"[editor]\nkey_mode=Windows\n", "pets.txt", b"cat and cat and Cat\n")

        # Ctrl+H: the bar in replace mode with the focus in the search field.
        ed.key("ctrl+h")
        wait_for("the search field focused", lambda: "focus=Edit" in focus_class(ed), 10)
        ed.type("cat")
        ed.click_control(REPLACE_EDIT)
        ed.type("dog")
        ed.screenshot("replace-bar")
        ed.click_control(REPLACE_ALL)
        self.assertEqual(ed.wait_dialog(), ("置換", "2件を置換しました"))
        ed.answer("Return", caption="置換")
        wait_for("the replaced text", lambda: ed.text() == "dog and dog and Cat\r\n", 10)
        wait_editor_active(ed)

        # One Ctrl+Z restores every replacement.
        ed.key("ctrl+z")
        wait_for("the text restored", lambda: ed.text() == "cat and cat and Cat\r\n", 10)

        # Enter in the replace field: without a selected match it only moves to the next match;
        # on a match it replaces it and moves on. The focus stays in the field all along (a
        # second Enter must never type a line break over the match), and the text shows the
        # match selected.
        ed.click_text()
        ed.key("ctrl+Home")
        ed.click_control(REPLACE_EDIT)
        ed.key("Return")
        wait_for("the first match selected", lambda: selection(ed) == (0, 3), 10)
        self.assertIn("focus=Edit", focus_class(ed))
        self.assertEqual(ed.text(), "cat and cat and Cat\r\n")
        ed.key("Return")
        wait_for("one replacement", lambda: ed.text() == "dog and cat and Cat\r\n", 10)
        wait_for("the next match selected", lambda: selection(ed) == (8, 11), 10)
        self.assertIn("focus=Edit", focus_class(ed))

        # F3 in the field goes on to "Cat", then wraps past the end to "cat" again; Esc hides
        # the bar and gives the text the focus with the match selected, which typing replaces.
        ed.key("F3")
        wait_for("the capitalised match selected", lambda: selection(ed) == (16, 19), 10)
        ed.key("F3")
        wait_for("the wrapped match selected", lambda: selection(ed) == (8, 11), 10)
        self.assertIn("focus=Edit", focus_class(ed))
        ed.key("Escape")
        wait_for("the focus back in the text", lambda: "focus=RichEdit50W" in focus_class(ed), 10)
        code, _ = ed.wine.probe("center", str(FIND_EDIT))
        self.assertNotEqual(code, 0, "the search field is still shown")
        self.assertEqual(selection(ed), (8, 11))
        ed.type("X")
        wait_for("the wrapped match replaced", lambda: ed.text() == "dog and X and Cat\r\n", 10)
        # Shift+F3 finds nothing before the caret and wraps to the last match.
        ed.key("shift+F3")
        ed.type("Y")
        wait_for("the backward match replaced", lambda: ed.text() == "dog and X and Y\r\n", 10)

        # A new tab, Ctrl+F: the bar for finding only, the last search text selected in its
        # field. Enter, Enter: the first and then the second match selected, the text unchanged
        # and the focus still in the field; Esc puts it into the text on the second match.
        ed.key("ctrl+n")
        wait_for("a new empty tab", lambda: ed.tabs() == 2 and ed.text() == "", 10)
        ed.type("foo bar foo baz")
        wait_for("the typed text", lambda: ed.text() == "foo bar foo baz", 10)
        ed.key("ctrl+Home")
        ed.key("ctrl+f")
        wait_for("the search field focused", lambda: "focus=Edit" in focus_class(ed), 10)
        code, _ = ed.wine.probe("center", str(REPLACE_EDIT))
        self.assertNotEqual(code, 0, "the replace field is shown in find mode")
        ed.type("foo")
        ed.key("Return")
        wait_for("the first match selected", lambda: selection(ed) == (0, 3), 10)
        ed.key("Return")
        wait_for("the second match selected", lambda: selection(ed) == (8, 11), 10)
        self.assertIn("focus=Edit", focus_class(ed))
        self.assertEqual(ed.text(), "foo bar foo baz")
        ed.key("Escape")
        wait_for("the focus in the text", lambda: "focus=RichEdit50W" in focus_class(ed), 10)
        self.assertEqual(selection(ed), (8, 11))
        self.assertEqual(ed.text(), "foo bar foo baz")
        ed.type("Z")
        wait_for("the found match replaced", lambda: ed.text() == "foo bar Z baz", 10)

        # A text found nowhere is said in a message box captioned 検索.
        ed.key("ctrl+f")
        wait_for("the search field focused", lambda: "focus=Edit" in focus_class(ed), 10)
        ed.type("zebra")
        ed.key("Return")
        self.assertEqual(ed.wait_dialog(), ("検索", "見つかりませんでした: zebra"))
        ed.answer("Return", caption="検索")
        self.assertEqual(ed.text(), "foo bar Z baz")

        # Replace all in a long text keeps the caret on its line and column and the view on its
        # first visible line, as one undo step.
        ed.click_text()  # Ctrl+N in the find field would be the field's
        wait_for("the focus in the text", lambda: "focus=RichEdit50W" in focus_class(ed), 10)
        ed.key("ctrl+n")
        wait_for("a third tab", lambda: ed.tabs() == 3 and ed.text() == "", 10)
        ed.click_text()
        wait_for("the focus in the text", lambda: "focus=RichEdit50W" in focus_class(ed), 10)
        rows = 80
        code, _ = ed.wine.probe("clipset", "".join(f"row {n:02d} cat\\n" for n in range(rows)))
        self.assertEqual(code, 0)
        ed.key("ctrl+v")
        wait_for("the pasted rows", lambda: ed.text().count("\r\n") == rows, 10)
        ed.key("ctrl+Home")
        ed.key(*["Down"] * 40, "End")
        wait_for("the caret at the end of row 40", lambda: selection(ed) == (450, 450), 10)
        first = first_visible_line(ed)
        self.assertGreater(first, 0)
        ed.key("ctrl+h")
        wait_for("the search field focused", lambda: "focus=Edit" in focus_class(ed), 10)
        ed.type("cat")
        ed.click_control(REPLACE_EDIT)
        ed.key("End")
        ed.type("gy")  # the field held "dog"
        ed.click_control(REPLACE_ALL)
        self.assertEqual(ed.wait_dialog(), ("置換", f"{rows}件を置換しました"))
        ed.answer("Return", caption="置換")
        wait_for("every row replaced", lambda: ed.text().count("doggy") == rows, 10)
        wait_editor_active(ed)
        self.assertEqual(selection(ed), (40 * 13 + 10, 40 * 13 + 10))  # "row 40 dog|gy"
        self.assertEqual(first_visible_line(ed), first)
        ed.screenshot("replace-all-kept-view")
        ed.key("ctrl+z")
        wait_for("every row restored", lambda: ed.text().count("cat") == rows and "doggy" not in ed.text(), 10)


# The option toggles, the count label and the go-to-line field.
MATCH_CASE, WHOLE_WORD, REGEX, GOTO_EDIT, COUNT_LABEL = 711, 712, 713, 715, 716
# The find-in-files window's children.
FIF_SEARCH, FIF_FOLDER, FIF_PATTERNS, FIF_SUBFOLDERS, FIF_CASE = 9501, 9502, 9503, 9504, 9505
FIF_REGEX, FIF_PROGRESS, FIF_START, FIF_CANCEL = 9507, 9508, 9509, 9510


class FindOptions(unittest.TestCase):
    def count(self, ed):
        code, out = ed.wine.probe("childtext", str(COUNT_LABEL))
        self.assertEqual(code, 0, "no count label")
        return out

    def wait_count(self, ed, want):
        wait_for(f"the count {want}", lambda: self.count(ed) == want, 10)

    def replace_all(self, ed, search, replacement, message):
        ed.click_control(FIND_EDIT)
        ed.key("End", "shift+Home")
        ed.type(search)
        ed.click_control(REPLACE_EDIT)
        ed.key("End", "shift+Home")
        ed.type(replacement)
        ed.click_control(REPLACE_ALL)
        self.assertEqual(ed.wait_dialog(), ("置換", message))
        ed.answer("Return", caption="置換")

    def selection(self, ed):
        code, out = ed.wine.probe("undostate")
        self.assertEqual(code, 0)
        return out.split("sel=")[1].strip()

    def test_options_count_errors_and_go_to_line(self):
        original = "Cat cat concat\nx1 y22\n"
        ed, _ = start(self, b"[editor]\nkey_mode=Windows\n", "opts.txt", original.encode())
        ed.key("ctrl+h")
        wait_for("the search field focused", lambda: "focus=Edit" in focus_class(ed), 10)
        ed.type("cat")
        # All options off: letter case ignored, as before.
        self.wait_count(ed, "3件")
        # Alt+C in the field: match case; then Alt+W: whole word too.
        ed.key("alt+c")
        self.wait_count(ed, "2件")
        ed.key("alt+w")
        self.wait_count(ed, "1件")
        ed.screenshot("find-options-case-word")
        self.replace_all(ed, "cat", "dog", "1件を置換しました")
        wait_for("the whole word replaced", lambda: ed.text() == "Cat dog concat\r\nx1 y22\r\n", 10)
        ed.key("ctrl+z")
        wait_for("the text restored", lambda: ed.text() == "Cat cat concat\r\nx1 y22\r\n", 10)

        # Both off, regular expressions on (the buttons toggle as the keys do): groups in the
        # replacement; the options are kept in the settings file.
        ed.click_control(MATCH_CASE)
        ed.click_control(WHOLE_WORD)
        ed.click_control(REGEX)
        wait_for("the options saved", lambda: b"find_regex=true" in ed.read("tamsor-editor.ini")
                 and b"find_match_case" not in ed.read("tamsor-editor.ini"), 10)
        self.replace_all(ed, "([a-z])(\\d+)", "$2$1", "2件を置換しました")
        wait_for("the groups swapped", lambda: ed.text() == "Cat cat concat\r\n1x 22y\r\n", 10)

        # Finding with a regular expression selects the match; the count says which it is.
        ed.click_text()
        ed.key("ctrl+Home")
        ed.click_control(FIND_EDIT)
        ed.key("End", "shift+Home")
        ed.type("^c.t")
        self.wait_count(ed, "1件")
        ed.key("End", "shift+Home")
        ed.type("c.t")
        self.wait_count(ed, "3件")
        ed.click_control(FIND_EDIT)
        ed.key("Return")
        wait_for("the first match selected", lambda: self.selection(ed) == "0,3", 10)
        wait_for("the count of the selected match", lambda: self.count(ed) == "1 / 3", 10)

        # An invalid pattern: its error in the bar, no message box, nothing selected anew.
        ed.click_control(FIND_EDIT)
        ed.key("End", "shift+Home")
        ed.type("(ab")
        self.wait_count(ed, "正規表現の誤り: ( と ) の対応がとれていません")
        ed.key("Return")
        ed.screenshot("find-invalid-pattern")
        self.assertEqual(ed.dialogs(), [])
        self.assertEqual(self.selection(ed), "0,3")
        self.assertEqual(ed.text(), "Cat cat concat\r\n1x 22y\r\n")

        # Ctrl+G: the go-to-line field; Enter moves the caret to line 2, column 3; a line past
        # the end goes to the last line.
        ed.key("ctrl+g")
        wait_for("the go-to field shown", lambda: ed.wine.probe("center", str(GOTO_EDIT))[0] == 0, 10)
        ed.type("2:3")
        ed.screenshot("find-goto-line")
        ed.key("Return")
        wait_for("the caret on line 2, column 3", lambda: self.selection(ed) == "17,17", 10)
        ed.key("ctrl+g")
        wait_for("the go-to field focused", lambda: "focus=Edit" in focus_class(ed), 10)
        ed.type("99")
        ed.key("Return")
        wait_for("the caret on the last line", lambda: self.selection(ed) == "22,22", 10)

        self.find_in_files(ed)

    def find_in_files(self, ed):
        """Ctrl+Shift+F: the folder search over files in UTF-8, Shift-JIS, EUC-JP and UTF-16
        (with the regular expression option the bar has on), its results tab, and Enter on a
        hit opening the file with the match selected."""
        tree = ed.path("tree")
        files = {
            "a.txt": "first\nneko tama1 here\n".encode(),
            "sjis.txt": "一行目\n吾輩は tama2 である\n".encode("shift_jis"),
            "euc.txt": "日本語の文章です。\n名前は tama3 と申します。\n".encode("euc_jp"),
            os.path.join("sub", "u16.txt"): "行\n  猫 tama4\n".encode("utf-16"),
            "bin.txt": b"tama5\x00\x01\x02",  # binary: skipped and counted
            "note.md": b"tama6\n",  # not a *.txt name
        }
        for name, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            with open(os.path.join(tree, name), "wb") as f:
                f.write(data)

        def child(control):
            code, out = ed.wine.probe("fifchild", str(control))
            return out.rstrip("\n").split("\t") if code == 0 else None

        def fif_set(control, text):
            self.assertEqual(ed.wine.probe("fifset", str(control), text)[0], 0)

        def fif_click(control):
            x, y = child(control)[0].split()
            ed.wine.xdotool("mousemove", x, y)
            ed.wine.xdotool("click", "1")

        ed.key("ctrl+shift+f")
        wait_for("the find-in-files window active",
                 lambda: "active=TamsorFindInFilesWindow" in focus_class(ed), 10)
        # The options come from the bar: regular expressions on, the others off.
        self.assertEqual(child(FIF_REGEX)[2], "checked")
        self.assertEqual(child(FIF_CASE)[2], "unchecked")
        self.assertEqual(child(FIF_SUBFOLDERS)[2], "checked")
        # The folder starts as the open file's; one that does not exist is refused by name.
        self.assertEqual(child(FIF_FOLDER)[3], winpath(os.path.dirname(ed.path("opts.txt"))))
        fif_set(FIF_FOLDER, winpath(tree) + "\\none")
        fif_set(FIF_SEARCH, "tama\\d")
        fif_click(FIF_START)
        wait_for("the missing folder said", lambda: child(FIF_PROGRESS)[3]
                 == "フォルダーが見つかりません: " + winpath(tree) + "\\none", 10)

        fif_set(FIF_FOLDER, winpath(tree))
        fif_set(FIF_PATTERNS, "*.txt")
        fif_click(FIF_SEARCH)
        ed.wine.xdotool("key", "--clearmodifiers", "ctrl+a")
        ed.wine.xdotool("type", "--delay", "30", "tama\\d")
        wait_for("the typed search text", lambda: child(FIF_SEARCH)[3] == "tama\\d", 10)
        ed.screenshot("find-in-files-window")
        ed.wine.xdotool("key", "--clearmodifiers", "Return")

        def hit(name, line, column, text):
            return f"{winpath(os.path.join(tree, name))}:{line}:{column}: {text}\r\n"

        want = (f"「tama\\d」 {winpath(tree)} (*.txt): 4件、4ファイルを検索\r\n"
                "\r\n" + hit("a.txt", 2, 6, "neko tama1 here")
                + "\r\n" + hit("euc.txt", 2, 5, "名前は tama3 と申します。")
                + "\r\n" + hit("sjis.txt", 2, 5, "吾輩は tama2 である")
                + "\r\n" + hit(os.path.join("sub", "u16.txt"), 2, 5, "  猫 tama4")
                + "\r\nバイナリファイル 1件を除外\r\n")
        wait_for("the results tab", lambda: ed.title().startswith("検索結果"), 20)
        self.assertEqual(ed.text(), want)
        # The window steps aside for the results.
        wait_for("the window hidden", lambda: child(FIF_PROGRESS) is None, 10)
        ed.screenshot("find-in-files-results")

        def to_results():
            """Ctrl+Shift+Tab until the results tab is the active one."""
            for _ in range(ed.tabs()):
                title = ed.title()
                if title.startswith("検索結果"):
                    return
                ed.key("ctrl+shift+Tab")
                wait_for("another tab", lambda: ed.title() != title, 10)
            self.fail("no results tab")

        # Enter on the Shift-JIS hit: its file opens with the match selected.
        ed.wait_text_focus()
        ed.key("ctrl+Home", *["Down"] * 6, "Return")
        wait_for("the Shift-JIS file open", lambda: ed.text() == "一行目\r\n吾輩は tama2 である\r\n", 10)
        self.assertIn("sjis.txt", ed.title())
        wait_for("its match selected", lambda: self.selection(ed) == "8,13", 10)
        # Back in the results, Enter on the UTF-16 hit in the subfolder.
        to_results()
        ed.key("ctrl+Home", *["Down"] * 8, "Return")
        wait_for("the UTF-16 file open", lambda: ed.text() == "行\r\n  猫 tama4\r\n", 10)
        wait_for("its match selected", lambda: self.selection(ed) == "6,11", 10)
        # Enter on the heading opens nothing.
        to_results()
        tabs = ed.tabs()
        ed.key("ctrl+Home", "Return")
        self.assertEqual(ed.text(), want)
        self.assertEqual(ed.tabs(), tabs)
        # A double click on the UTF-8 hit opens it too.
        # (Every character here is one UTF-16 unit; the control holds one CR per break.)
        shown = want.replace("\r\n", "\r")
        line_start = shown.rfind("\r", 0, shown.index("a.txt:2:6")) + 1
        code, out = ed.wine.probe("charpoint", str(line_start + 2))
        self.assertEqual(code, 0)
        x, y = out.split()
        ed.focus()
        ed.wine.xdotool("mousemove", x, y)
        ed.wine.xdotool("click", "--repeat", "2", "1")
        wait_for("the UTF-8 file open", lambda: ed.text() == "first\r\nneko tama1 here\r\n", 10)
        wait_for("its match selected", lambda: self.selection(ed) == "11,16", 10)
        # Ctrl+Shift+F again: the window with its fields and the last summary; Esc closes it.
        ed.key("ctrl+shift+f")
        wait_for("the window again", lambda: child(FIF_PROGRESS) is not None, 10)
        self.assertEqual(child(FIF_PROGRESS)[3], "4件、4ファイルを検索")
        self.assertEqual(child(FIF_FOLDER)[3], winpath(tree))
        self.assertEqual(child(FIF_CANCEL)[1:], ["enabled", "-", "閉じる"])
        wait_for("the find-in-files window active",
                 lambda: "active=TamsorFindInFilesWindow" in focus_class(ed), 10)
        ed.wine.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("the window closed", lambda: child(FIF_PROGRESS) is None, 10)

        # Cancel while the walk runs (test builds hold a walk over a folder named
        # "hold-until-cancel" at its first file until it is cancelled); meanwhile the window
        # follows the theme.
        held = os.path.join(tree, "hold-until-cancel")
        os.makedirs(held)
        for name in ("x.txt", "y.txt"):
            with open(os.path.join(held, name), "wb") as f:
                f.write(b"tama7\n")
        ed.key("ctrl+shift+f")
        wait_for("the window again", lambda: child(FIF_PROGRESS) is not None, 10)
        fif_set(FIF_FOLDER, winpath(held))
        fif_set(FIF_SEARCH, "tama\\d")
        fif_click(FIF_START)
        wait_for("the search running", lambda: child(FIF_PROGRESS)[3].startswith("検索中"), 20)
        self.assertEqual(child(FIF_START)[1], "disabled")
        self.assertEqual(child(FIF_CANCEL)[3], "キャンセル")
        # A point of the window's background, between the fields and the option boxes.
        x, y = (int(v) for v in child(FIF_CASE)[0].split())
        wait_for("the dark window", lambda: ed.pixel(x, y - 20) == DARK_WINDOW, 10)
        ed.command(ids.kCmdToggleTheme)
        wait_for("the light window", lambda: ed.pixel(x, y - 20) == LIGHT_WINDOW, 10)
        ed.screenshot("find-in-files-running-light")
        fif_click(FIF_CANCEL)
        wait_for("the cancelled results", lambda: ed.title().startswith("検索結果")
                 and "検索を中止しました" in ed.text(), 20)
        ed.key("ctrl+shift+f")
        wait_for("the window again", lambda: child(FIF_PROGRESS) is not None, 10)
        # The walk stops after the file it was reading.
        self.assertEqual(child(FIF_PROGRESS)[3], "1件、1ファイルを検索（中止）")
        self.assertEqual(child(FIF_START)[1], "enabled")
        ed.wine.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("the window closed", lambda: child(FIF_PROGRESS) is None, 10)
        ed.command(ids.kCmdToggleTheme)


class EmacsPrefix(unittest.TestCase):
    def footer(self, ed, name):
        """A screenshot, and the crop of the footer's left part as raw pixels."""
        shot = ed.screenshot(name)
        geometry = ed.wine.xdotool("getwindowgeometry", "--shell", ed.window)
        g = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        x, y, h = int(g["X"]), int(g["Y"]), int(g["HEIGHT"])
        crop = subprocess.run(["convert", shot, "-crop", f"320x20+{x + 8}+{y + h - 26}", "-depth", "8",
                               "rgb:-"], capture_output=True, timeout=30)
        self.assertEqual(crop.returncode, 0, crop.stderr)
        return crop.stdout

    def test_pending_prefix_in_the_footer_and_a_broken_binding_file(self):
        broken = b'{"emacs": {"forward-char": 5}'  # not even whole JSON
        ed, _ = start(self, b"[editor]\nkey_mode=Emacs\n", "notes.txt", b"",
                      [("tamsor-keybindings.json", broken)])
        ed.type("ab")
        wait_for("the typed text", lambda: ed.text() == "ab", 10)
        idle = self.footer(ed, "emacs-idle")

        # Ctrl+X waits for the next key, shown in the footer; the defaults are in force.
        ed.key("ctrl+x")
        pending = wait_for("the footer to change", lambda: (lambda f: f if f != idle else None)(
            self.footer(ed, "emacs-ctrl-x-pending")), 10)
        self.assertNotEqual(pending, idle)
        # An unbound key after the prefix is swallowed: nothing typed, the prefix gone, and the
        # footer names the swallowed keys until the next key.
        ed.key("q")
        wait_for("the footer naming Ctrl+X Q", lambda: (lambda f: f if f not in (idle, pending) else None)(
            self.footer(ed, "emacs-after-q")), 10)
        self.assertEqual(ed.text(), "ab")
        # Keys without an Emacs binding still type, and Ctrl+Z is the program's undo.
        ed.type("c")
        wait_for("the typed text", lambda: ed.text() == "abc", 10)
        wait_for("the footer with the mode alone", lambda: self.footer(ed, "emacs-typing") == idle, 10)
        ed.key("ctrl+z")
        wait_for("the typing undone", lambda: ed.text() != "abc", 10)

        # The broken file is reported when the key binding editor opens, and kept as it was.
        ed.command(KEY_BINDINGS_COMMAND)
        caption, text = ed.wait_dialog()
        self.assertEqual(caption, "キー割り当て")
        self.assertTrue(text.startswith("保存済みのキー割り当てを読み込めなかったため、既定の割り当てを表示しています。\\n"),
                        text)
        ed.answer("Return", caption="キー割り当て")
        self.assertEqual(ed.read("tamsor-keybindings.json"), broken)


if __name__ == "__main__":
    unittest.main()
