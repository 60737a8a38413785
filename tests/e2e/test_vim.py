"""The Vim keyboard mode typed into the editor: operators, counts, the register, insert mode,
a visual-block insert, ciw and its repeat with ., a named register, a macro played with 2@a,
:%s then u, :w and :wq, judged by the saved bytes; the block caret and the
visual-block rectangle on screen, and the caret gone in insert mode, with the find bar focused
and after switching to Emacs mode."""
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, file_bytes, start_on_file, wait_for, winpath

SETTINGS = b"[editor]\nkey_mode=Vim\ndark=true\n"
FIND_COMMAND = ids.kCmdFind
# The accent colour of the dark theme, in which the block caret is outlined.
ACCENT = (217, 171, 99)


def start(test, name, data):
    return start_on_file(test, SETTINGS, name, data)


def crlf(lines):
    return "\r\n".join(lines)


def accent_pixels(ed):
    """How many pixels of the text view show the accent colour."""
    _, (x, y, w, h) = ed.view()
    raw = ed.grab(x, y, w, h)
    return sum(1 for i in range(0, len(raw) - 2, 3) if tuple(raw[i:i + 3]) == ACCENT)


class VimEditing(unittest.TestCase):
    def test_commands_change_the_saved_text(self):
        lines = ["one two three", "abcdef", "copy me", "drop me", "word here", "col1", "col2",
                 "col3", "k1", "k2", "k3", "k4", "swap1", "swap2", "tail"]
        ed, doc = start(self, "vim.txt", ("\n".join(lines) + "\n").encode())

        def step(keys, want, what):
            for k in keys:
                if k.startswith("<") and k.endswith(">"):
                    ed.key(k[1:-1])
                else:
                    ed.type(k)
            wait_for(what, lambda: ed.text() == crlf(want) + "\r\n", 10)

        lines[0] = "two three"
        step(["dw"], lines, "dw deleting a word")
        lines[1] = "def"
        step(["j3x"], lines, "3x deleting three characters")
        lines.insert(3, "copy me")
        step(["jyyp"], lines, "yyp doubling the line")
        del lines[4]
        step(["jdd"], lines, "j dd deleting the next line")
        lines[4] = "text here"
        step(["cwtext", "<Escape>"], lines, "cw replacing the word")
        lines[5:8] = ["colX1", "colX2", "colX3"]
        step(["j", "<ctrl+v>", "jjIX", "<Escape>"], lines, "a visual-block insert")
        del lines[8:10]
        step(["jjj2dd"], lines, "2dd deleting two lines")
        lines[9:11] = ["swap1", "k4"]
        step(["jddp"], lines, "dd p swapping two lines")
        lines[11] = "new"
        step(["jciwnew", "<Escape>"], lines, "ciw changing a word")
        lines[12] = "new"
        step(["j0."], lines, ". repeating the change with its typed text")
        lines.insert(12, "new")
        step(['"ayyk"ap'], lines, '"ayy "ap through a named register')
        step(["kk"], lines, "back to the row of A")
        lines[10] = "k4!"
        step(["A!", "<Escape>"], lines, "A appending")

        # :w saves the buffer as it is, with the file's own line breaks.
        ed.type(":w")
        ed.key("Return")
        want = ("\n".join(lines) + "\n").encode()
        wait_for("the saved file", lambda: ed.read("vim.txt") == want, 10)
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        # One u takes back the typing of A (the control's own undo step).
        lines[10] = "k4"
        step(["u"], lines, "u undoing the typed text")

        # :11 goes to row 11; qa…q records a change and its motion, 2@a plays it twice more.
        step([":11", "<Return>", "qa0i#", "<Escape>", "j"], lines[:10] + ["#" + lines[10]] +
             lines[11:], "the change recorded into a")
        ed.screenshot("recording-macro")
        for row in (10, 11, 12):
            lines[row] = "#" + lines[row]
        step(["q2@a"], lines, "2@a playing the macro twice")

        # :%s/o/0/g changes every row as one step; u takes all of it back.
        # The command line shows in the footer while it is typed.
        step([":%s/o/0/g"], lines, "the command line typed")
        ed.screenshot("command-line")
        step(["<Return>"], [line.replace("o", "0") for line in lines], ":%s replacing every o")
        step(["u"], lines, "u undoing the whole substitution")

        # :w copy.txt writes a copy: the tab keeps its own file, which stays as :w left it.
        saved = ed.read("vim.txt")
        ed.type(":w copy.txt")
        ed.key("Return")
        current = ("\n".join(lines) + "\n").encode()
        wait_for("the copy written", lambda: file_bytes(ed.path("copy.txt")) == current, 10)
        self.assertEqual(ed.read("vim.txt"), saved)
        self.assertIn(winpath(doc), ed.title())
        footer = lambda: ed.wine.probe("footer")[1]
        wait_for("the footer says so", lambda: "に書き込みました" in footer(), 10)
        # A second :w copy.txt is refused (the file exists); :w! overwrites it.
        step(["gg0x"], [lines[0][1:]] + lines[1:], "x changing the first row")
        ed.type(":w copy.txt")
        ed.key("Return")
        wait_for("the refusal", lambda: "ファイルが既に存在します（:w! で上書き）" in footer(), 10)
        self.assertEqual(ed.read("copy.txt"), current)
        ed.type(":w! copy.txt")
        ed.key("Return")
        changed = ("\n".join([lines[0][1:]] + lines[1:]) + "\n").encode()
        wait_for("the copy overwritten", lambda: file_bytes(ed.path("copy.txt")) == changed, 10)
        step(["u"], lines, "u undoing the x")

        # :wq on the only tab saves and closes the window.
        ed.type(":wq")
        ed.key("Return")
        ed.wait_exit()
        self.assertEqual(ed.read("vim.txt"), ("\n".join(lines) + "\n").encode())


class VimCaret(unittest.TestCase):
    def test_block_caret_and_rectangle(self):
        ed, _ = start(self, "caret.txt", "ab\n全角です\n\nshort\na\nlonger line\n".encode())

        # Normal mode: the caret's cell is outlined on an ASCII character, a full-width one and
        # an empty row.
        wait_for("the outline on 'a'", lambda: accent_pixels(ed) > 0, 10)
        ed.screenshot("caret-ascii")
        ed.type("j")
        wait_for("the outline on the full-width character", lambda: accent_pixels(ed) > 0, 10)
        wide = accent_pixels(ed)
        ed.screenshot("caret-wide")
        ed.type("j")
        wait_for("the outline on the empty row", lambda: accent_pixels(ed) > 0, 10)
        ed.screenshot("caret-empty-row")
        self.assertGreater(wide, accent_pixels(ed))

        # Insert mode: no outline.
        ed.type("i")
        wait_for("no outline in insert mode", lambda: accent_pixels(ed) == 0, 10)
        ed.screenshot("insert-mode")
        ed.key("Escape")
        wait_for("the outline back", lambda: accent_pixels(ed) > 0, 10)

        # The find bar has the focus: no outline.
        ed.command(FIND_COMMAND)
        wait_for("the search field focused", lambda: "focus=Edit" in ed.wine.probe("state")[1], 10)
        wait_for("no outline while the find bar has the focus", lambda: accent_pixels(ed) == 0, 10)
        ed.screenshot("find-bar-focused")
        ed.key("Escape")
        ed.wait_text_focus()
        wait_for("the outline back in the text", lambda: accent_pixels(ed) > 0, 10)

        # A visual-block rectangle over rows of different lengths: "short", "a" and "longer line"
        # from column 2 to 6; the middle row, shorter than the rectangle, shows a thin cell.
        ed.type("jll")
        ed.key("ctrl+v")
        ed.type("jjllll")
        ed.screenshot("visual-block")
        ed.key("Escape")

        # Ctrl+Alt+K twice: Windows, then Emacs mode. The outline goes with the Vim mode.
        ed.key("ctrl+alt+k")
        ed.key("ctrl+alt+k")
        wait_for("Emacs mode", lambda: b"key_mode=Emacs" in ed.read("tamsor-editor.ini"), 10)
        wait_for("no outline in Emacs mode", lambda: accent_pixels(ed) == 0, 10)
        ed.screenshot("emacs-mode")

        # Back in Vim mode (a third Ctrl+Alt+K), :q! closes the window without saving a change.
        ed.key("ctrl+alt+k")
        wait_for("Vim mode", lambda: b"key_mode=Vim" in ed.read("tamsor-editor.ini"), 10)
        before = ed.text()
        ed.type("x")
        wait_for("the change", lambda: ed.text() != before, 10)
        ed.type(":q!")
        ed.key("Return")
        ed.wait_exit()
        self.assertEqual(ed.read("caret.txt"), "ab\n全角です\n\nshort\na\nlonger line\n".encode())


if __name__ == "__main__":
    unittest.main()
