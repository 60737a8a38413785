"""Syntax colouring and occurrence marks in the real window: a C++ file shows its keywords,
strings, comments and numbers in their colours in both themes; colouring adds no undo step
and leaves the document clean; selecting a word marks its other occurrences; what is saved is
what was typed."""
import time
import unittest

from harness import file_bytes, start_on_file as start, wait_for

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


def large_source(size):
    """C++ text of just under `size` bytes (CR LF breaks): the same function again and again,
    each with its own name, the last one marked so the end of the file can be recognised."""
    chunk = ("// Parses one record of the input and keeps the totals.\r\n"
             "#include <cstdio>\r\n"
             "static int parse{n}(const char* s) {{\r\n"
             "    if (s == nullptr) return -1;  /* nothing to read */\r\n"
             "    int n = 0x1F;\r\n"
             "    for (int i = 0; s[i] != '\\0'; ++i) n = n * 10 + (s[i] - '0');\r\n"
             "    const char* name = \"record name\";\r\n"
             "    return n > 42 ? n : 0;\r\n"
             "}}\r\n")
    parts, total, n = [], 0, 0
    while total + len(chunk) + 16 < size:
        piece = chunk.format(n=n)
        parts.append(piece)
        total += len(piece)
        n += 1
    return "".join(parts).encode()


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
        wait_for("the saved file", lambda: file_bytes(doc) == expected, 20)

    def test_light_theme_colours_and_marks(self):
        ed, _ = self.open("light")
        self.check_tokens_and_marks(ed, "light")


class LargeFile(unittest.TestCase):
    def test_large_file_stays_responsive_while_coloured(self):
        # Just under 128 KiB, so that what is typed keeps it within the colouring limit.
        source = large_source(130000)
        settings = b"[editor]\nkey_mode=Windows\ndark=true\n"
        ed, _ = start(self, settings, "large.cpp", source)
        # The part on screen is coloured first, long before the whole file is.
        wait_for("the visible part coloured",
                 lambda: painted(ed, KEYWORD, NUMBER, STRING, COMMENT, PLAIN["dark"]), 20)
        ed.screenshot("large-top-coloured")

        # Typing while the rest is being coloured: the editor answers at once and the text is
        # right. Each answer comes from a probe started under Wine (about half a second itself).
        ed.key("ctrl+End")
        ed.type("int z;")
        started = time.monotonic()
        text = ed.text(timeout=10)
        self.assertLess(time.monotonic() - started, 4.0, "the editor answered late")
        self.assertEqual(text, source.decode() + "int z;")

        # The end of the file gets its colours too: strings and comments (keywords and numbers
        # there lie past the 1200 matches a token paints, so they stay plain).
        wait_for("the end of the file coloured", lambda: painted(ed, STRING, COMMENT), 90)
        self.assertEqual(colours(ed).get(KEYWORD, 0), 0)
        ed.screenshot("large-end-coloured")
        # Colouring left the caret after what was typed: one more key lands there.
        ed.type("!")
        typed = "int z;!"
        wait_for("the key after the typed line", lambda: ed.text() == source.decode() + typed, 10)

        # A word typed at the start of the coloured file: answers stay quick, and after its
        # recolouring one Ctrl+Z takes back exactly that word.
        ed.key("ctrl+Home")
        ed.type("while ")
        started = time.monotonic()
        self.assertTrue(ed.text(timeout=10).startswith("while // Parses"))
        self.assertLess(time.monotonic() - started, 4.0, "the editor answered late")
        time.sleep(1.5)  # past the recolouring after the edit
        ed.screenshot("large-typed-start")
        ed.key("ctrl+z")
        wait_for("the typed word undone", lambda: ed.text() == source.decode() + typed, 15)

        # Selecting a word marks its other occurrences; collapsing the selection takes the marks
        # off again, one span at a time rather than over the whole text.
        ed.key("ctrl+Home", "Right", "Right", "Right")
        ed.key(*["shift+Right"] * 6)  # "Parses", in the comment of every function
        wait_for("the other occurrences marked", lambda: colours(ed).get(MARK["dark"], 0) > 0, 15)
        ed.screenshot("large-marked")
        ed.key("Right")
        started = time.monotonic()
        wait_for("the marks cleared", lambda: colours(ed).get(MARK["dark"], 0) == 0, 15)
        self.assertLess(time.monotonic() - started, 5.0, "the marks went slowly")
        self.assertEqual(ed.text(), source.decode() + typed)


if __name__ == "__main__":
    unittest.main()
