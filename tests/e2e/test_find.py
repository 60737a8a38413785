"""The find bar and key routing typed into the editor: replace all as one undo step, Enter in the
two fields, finding with wrap-around both ways, Esc; in Emacs mode the footer's pending prefix
and a broken key-binding file."""
import subprocess
import unittest

import command_ids as ids
from harness import start_on_file as start, wait_for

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
