"""Syntax colouring and occurrence marks in the real window: a C++ file shows its keywords,
strings, comments and numbers in their colours in both themes; colouring adds no undo step
and leaves the document clean; selecting a word marks its other occurrences; what is saved is
what was typed."""
import time
import unittest

from harness import start_on_file as start, wait_for

# Token colours (the same in both themes) and the occurrence background of each theme.
KEYWORD = (113, 165, 241)
NUMBER = (210, 167, 112)
STRING = (175, 203, 135)
COMMENT = (120, 145, 133)
MARK = {"dark": (66, 75, 52), "light": (248, 232, 171)}
PLAIN = {"dark": (218, 221, 224), "light": (42, 47, 50)}

SOURCE = (b"// alpha counts\r\n"
          b"#include <cstdio>\r\n"
          b"int alpha = 0x1F;\r\n"
          b"const char* s = \"alpha beta\";\r\n"
          b"return alpha + 42;\r\n")


def colours(ed):
    """How many pixels of the visible text view have each colour. While a pass paints, the
    view has redrawing off, which hides it from the probe: then wait for the pass to end."""
    _, (x, y, w, h) = wait_for("the text view", ed.view, 60, 0.05)
    raw = ed.grab(x, y, w, h)
    counts = {}
    for i in range(0, len(raw) - 2, 3):
        c = (raw[i], raw[i + 1], raw[i + 2])
        counts[c] = counts.get(c, 0) + 1
    return counts


def undo_state(ed):
    code, out = ed.wine.probe("undostate")
    ed.test.assertEqual(code, 0, "no visible text view")
    return dict(field.split("=") for field in out.split())


def painted(ed, *wanted):
    counts = colours(ed)
    return all(counts.get(c, 0) > 0 for c in wanted)


class Highlight(unittest.TestCase):
    def open(self, theme):
        settings = f"[editor]\nkey_mode=Windows\ndark={'true' if theme == 'dark' else 'false'}\n"
        return start(self, settings.encode(), "counts.cpp", SOURCE)

    def check_tokens_and_marks(self, ed, theme):
        # The four token colours appear once the first pass has run; plain text keeps its colour.
        wait_for("keywords, numbers, strings and comments coloured",
                 lambda: painted(ed, KEYWORD, NUMBER, STRING, COMMENT, PLAIN[theme]), 15)
        ed.screenshot(f"{theme}-coloured")
        # Colouring entered no undo step, left the document clean and the caret where it was.
        self.assertEqual(undo_state(ed), {"canundo": "0", "modified": "0", "sel": "0,0"})
        self.assertNotIn("\u2022", ed.title(), "the title has no unsaved mark")

        # Selecting "alpha" on the third line marks its other occurrences (in the comment, the
        # string and the last line) on the theme's occurrence background.
        self.assertEqual(colours(ed).get(MARK[theme], 0), 0)
        ed.key("ctrl+Home", "Down", "Down", "Right", "Right", "Right", "Right")
        ed.key(*["shift+Right"] * 5)
        wait_for("the other occurrences marked", lambda: colours(ed).get(MARK[theme], 0) > 0, 10)
        ed.screenshot(f"{theme}-marked")
        state = undo_state(ed)
        self.assertEqual((state["canundo"], state["modified"], state["sel"]), ("0", "0", "38,43"))
        # A collapsed selection clears every mark at the next pass.
        ed.key("Right")
        wait_for("the marks cleared", lambda: colours(ed).get(MARK[theme], 0) == 0, 10)

    def test_dark_theme_colours_marks_undo_and_save(self):
        ed, doc = self.open("dark")
        self.check_tokens_and_marks(ed, "dark")

        # After colouring, one typed word and one Ctrl+Z: exactly that word goes and nothing is
        # left to undo (no pass added a step). Wine's control keeps its modified flag set after
        # an undo even when no pass ran (tests/e2e/README.md), so the flag is not judged here;
        # that colouring never sets it is checked above, right after opening.
        ed.key("ctrl+End")
        ed.type("while")
        wait_for("the typed keyword", lambda: ed.text().endswith("42;\r\nwhile"), 10)
        time.sleep(1.0)  # past the recolouring after an edit (420 ms) and the marks (440 ms)
        ed.key("ctrl+z")
        wait_for("the typed word undone", lambda: ed.text() == SOURCE.decode(), 10)
        self.assertEqual(undo_state(ed)["canundo"], "0")

        # Typing goes on through more passes; the saved file is byte for byte what was typed.
        ed.type("if (x) y = 7;")
        time.sleep(1.0)
        ed.key("Return")
        ed.type("// done")
        time.sleep(1.0)
        ed.screenshot("dark-typed")
        ed.key("ctrl+s")
        expected = SOURCE + b"if (x) y = 7;\r\n// done"
        wait_for("the saved file", lambda: open(doc, "rb").read() == expected, 10)

    def test_light_theme_colours_and_marks(self):
        ed, _ = self.open("light")
        self.check_tokens_and_marks(ed, "light")


if __name__ == "__main__":
    unittest.main()
