"""Emacs mode (the default keyboard mode) typed into the real editor, judged by the bytes that
Ctrl+X Ctrl+S saves: kills and yanks, arguments, transpose, the region, M-u, a killed and yanked
rectangle, a keyboard macro recorded (the footer says so) and run three times, the incremental
search in the find bar, the find bar as the minibuffer (M-% with y, n and !, M-g g), the
pending prefix in the footer, an unbound key after Ctrl+X, and the kill ring's exchange with
other programs through the clipboard. One editor start; every check opens its own
file (a drop, as from Explorer), so each starts from a known text with the caret at its start."""
import unittest

from harness import TITLE_SUFFIX, Editor, wait_for, winpath

FIND_EDIT = 705


class EmacsKeys(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.counter = 0

    def setUp(self):
        self.ed = Editor(self)
        self.ed.write("tamsor-editor.ini", b"[editor]\nkey_mode=Emacs\n")
        self.ed.start()
        self.ed.main_window()
        self.ed.wait_text_focus()

    def open(self, data):
        """A new file with that text, dropped on the editor; its name."""
        EmacsKeys.counter += 1
        name = f"case{EmacsKeys.counter}.txt"
        path = self.ed.write(name, data)
        self.ed.drop(path)
        self.ed.wait_title(winpath(path) + TITLE_SUFFIX)
        self.ed.wait_text_focus()
        return name

    def saved(self, name, expected, what):
        """Ctrl+X Ctrl+S, then the file holds exactly `expected`."""
        self.ed.key("ctrl+x", "ctrl+s")
        wait_for(f"{what}: {expected!r} saved (now {self.ed.read(name)!r})",
                 lambda: self.ed.read(name) == expected, 15)

    def footer(self):
        code, out = self.ed.wine.probe("footer")
        return out if code == 0 else ""

    def focus(self):
        return self.ed.wine.probe("state")[1]

    def labels(self):
        """The texts of the editor's visible labels (the find bar's is the minibuffer prompt)."""
        return self.ed.wine.probe("labels")[1].splitlines()

    def wait_prompt(self, prompt):
        wait_for(f"the prompt {prompt!r} in the find bar (labels {self.labels()!r})",
                 lambda: prompt in self.labels() and "focus=Edit" in self.focus(), 10)

    def wait_minibuffer_done(self, what):
        wait_for(f"{what}: the focus back in the text",
                 lambda: "focus=RichEdit50W" in self.focus(), 10)
        code, _ = self.ed.wine.probe("center", str(FIND_EDIT))
        self.assertNotEqual(code, 0, f"{what}: the find bar is still shown")

    def test_editing_commands_saved(self):
        ed = self.ed
        # Kill a line, yank it twice.
        name = self.open(b"one\ntwo\n")
        ed.key("ctrl+k", "ctrl+y", "ctrl+y")
        self.saved(name, b"oneone\ntwo\n", "C-k C-y C-y")

        # A numeric argument repeats a typing key.
        name = self.open(b"")
        ed.key("ctrl+u", "1", "2")
        ed.screenshot("emacs-argument")  # the footer: "Emacs · 12"
        ed.key("x")
        self.saved(name, b"x" * 12, "C-u 1 2 x")

        # Two kills in a row are one entry, line break included.
        name = self.open(b"a\nb\nc\n")
        ed.key("ctrl+k", "ctrl+k", "ctrl+n", "ctrl+y")
        self.saved(name, b"b\na\nc\n", "C-k C-k C-n C-y")

        # Transpose the characters around the point.
        name = self.open(b"abc\n")
        ed.key("ctrl+f", "ctrl+t")
        self.saved(name, b"bac\n", "C-f C-t")

        # The region from the mark: kill a word, yank it at the line's end.
        name = self.open(b"foo bar\nbaz\n")
        ed.key("ctrl+space", "alt+f", "ctrl+w", "ctrl+e", "ctrl+y")
        self.saved(name, b" barfoo\nbaz\n", "C-Space M-f C-w C-e C-y")

        # Typing after a motion is an undo step of its own: one C-/ takes back only the typing
        # after M-f, the next one the typing before it.
        name = self.open(b"one two\n")
        ed.key("a", "b", "alt+f", "c", "d", "ctrl+slash")
        self.saved(name, b"abone two\n", "ab M-f cd C-/")
        ed.key("ctrl+slash")
        self.saved(name, b"one two\n", "a second C-/")

        # M-u raises the word from the point on.
        name = self.open(b"ab cd\n")
        ed.key("ctrl+f", "alt+u")
        self.saved(name, b"aB cd\n", "C-f M-u")

        # A rectangle killed from the mark to the point, yanked at the end of the line below it.
        name = self.open(b"abcd\nefgh\nijkl\n")
        ed.key("ctrl+f", "ctrl+space", "ctrl+n", "ctrl+f", "ctrl+f", "ctrl+x", "r", "k")
        ed.key("ctrl+e", "ctrl+x", "r", "y")
        self.saved(name, b"ad\nehbc\nijfgkl\n", "C-x r k, C-e C-x r y")

        # A keyboard macro: C-x ( starts the recording (the footer says so), C-x ) ends it, C-x e
        # runs it and a lone e runs it once more: three runs in all, each going on a line down.
        name = self.open(b"a\nb\nc\nd\n")
        ed.key("ctrl+x", "parenleft")
        wait_for(f"the footer while recording (now {self.footer()!r})",
                 lambda: "Defining kbd macro..." in self.footer(), 10)
        ed.key("ctrl+e")
        ed.type("!")
        ed.key("ctrl+f")
        ed.screenshot("emacs-kbd-macro-recording")
        ed.key("ctrl+x", "parenright")
        wait_for(f"the footer after the recording (now {self.footer()!r})",
                 lambda: "Defining kbd macro..." not in self.footer(), 10)
        ed.key("ctrl+x", "e", "e")
        wait_for(f"three runs of the macro (now {ed.text()!r})",
                 lambda: ed.text() == "a!\r\nb!\r\nc!\r\nd\r\n", 10)
        self.saved(name, b"a!\nb!\nc!\nd\n", "C-x ( C-e ! C-f C-x ) C-x e e")

    def test_incremental_search_prefix_and_unbound_key(self):
        ed = self.ed
        # C-s shows the find bar as the search's minibuffer; typing searches, C-s steps to the
        # next match, Enter leaves the caret at its end, and typing goes on in the text.
        name = self.open(b"x foo y foo z\n")
        ed.key("ctrl+s")
        wait_for("the search field focused", lambda: "focus=Edit" in self.focus(), 10)
        ed.type("foo")
        ed.key("ctrl+s", "Return")
        wait_for("the focus back in the text", lambda: "focus=RichEdit50W" in self.focus(), 10)
        code, _ = ed.wine.probe("center", str(FIND_EDIT))
        self.assertNotEqual(code, 0, "the find bar is still shown")
        ed.type("!")
        self.saved(name, b"x foo y foo! z\n", "C-s foo C-s Enter !")

        # M-%: the find bar asks "置換: " then "置換後: "; y replaces, n skips, ! replaces the rest.
        name = self.open(b"foo foo foo foo\n")
        ed.key("alt+percent")
        self.wait_prompt("置換: ")
        ed.type("foo")
        ed.key("Return")
        self.wait_prompt("置換後: ")
        ed.type("bar")
        ed.key("Return")
        self.wait_prompt("置換しますか (y/n/!/./q/^): ")
        ed.key("y", "n", "exclam")
        self.wait_minibuffer_done("M-% y n !")
        wait_for(f"the replacements in the text (now {ed.text()!r})",
                 lambda: ed.text() == "bar foo bar bar\r\n", 10)
        self.saved(name, b"bar foo bar bar\n", "M-% foo Enter bar Enter y n !")

        # M-g g asks for a line number in the find bar; typing goes on at that line's start.
        name = self.open(b"l1\nl2\nl3\nl4\n")
        ed.key("alt+g", "g")
        self.wait_prompt("行番号: ")
        ed.type("3")
        ed.key("Return")
        self.wait_minibuffer_done("M-g g 3")
        ed.type("X")
        self.saved(name, b"l1\nl2\nXl3\nl4\n", "M-g g 3 Enter X")

        # Ctrl+X waits for the next key and the footer shows it (screenshot emacs-ctrl-x).
        name = self.open(b"ab\n")
        ed.key("ctrl+x")
        ed.screenshot("emacs-ctrl-x")
        # An unbound key after it: swallowed, nothing typed, no message box, the prefix gone; the
        # footer says "Ctrl+X Q は未定義です" (screenshot emacs-after-ctrl-x-q).
        ed.key("q")
        ed.screenshot("emacs-after-ctrl-x-q")
        self.assertEqual(ed.dialogs(), [])
        self.assertEqual(ed.text(), "ab\r\n")
        ed.key("ctrl+e")
        ed.type("c")
        self.saved(name, b"abc\n", "C-x q, then C-e c")

        # Ctrl+X B: the tab menu at the top left of the text; the first item is the first tab.
        ed.key("ctrl+x", "b")
        _, (vx, vy, _, _) = ed.view()
        cx, cy, _, _ = ed.client()
        rect = ed.wait_menu("the tab menu")
        ed.screenshot("emacs-buffer-menu")
        self.assertEqual((rect[0], rect[1]), (cx + vx + 12, cy + vy + 12))
        ed.key("Down", "Return")
        ed.wait_no_menu()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)

    def test_kills_and_the_clipboard(self):
        ed = self.ed
        # A kill reaches other programs with CR LF line breaks.
        name = self.open(b"k1\nk2\nrest\n")
        ed.key("ctrl+k", "ctrl+k", "ctrl+k")
        wait_for("the kill on the clipboard",
                 lambda: ed.wine.probe("clipget")[1] == "k1\r\nk2", 10)
        self.saved(name, b"\nrest\n", "C-k C-k C-k")

        # Text another program put there is yanked, and taken into the ring once: M-y right
        # after goes on to the kill before it, not to a second copy of the same text.
        name = self.open(b"[]\n")
        code, _ = ed.wine.probe("clipset", "ext\\nline")
        self.assertEqual(code, 0)
        ed.key("ctrl+f", "ctrl+y")
        wait_for("the clipboard yanked", lambda: ed.text() == "[ext\r\nline]\r\n", 10)
        ed.key("alt+y")
        wait_for("the kill before it", lambda: ed.text() == "[k1\r\nk2]\r\n", 10)
        ed.key("ctrl+e", "ctrl+y")
        self.saved(name, b"[k1\nk2]ext\nline\n", "C-y M-y C-e C-y with text from another program")


if __name__ == "__main__":
    unittest.main()
