"""A large file: opened whole into the text view (the footer showing the load's progress while
the chrome stays painted), its line numbers right after typing at its end and after scrolling,
and saved back byte for byte untouched."""
import os
import sys
import time
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, wait_for, winpath

SAVE = ids.kCmdSave  # the save command, as the pop-up menu posts it
STRIP = (30, 32, 35)  # the chrome's strip colour in the dark theme


def numbered_lines(size):
    """About `size` bytes of numbered lines (so that a lost or doubled line shows), with
    Japanese text, LF breaks and no break after the last line."""
    lines, total, i = [], 0, 0
    while total < size:
        line = f"{i:08d} abcdefghij xyz あいうえお\n".encode("utf-8")
        lines.append(line)
        total += len(line)
        i += 1
    return b"".join(lines)[:-1]


def first_difference(a, b):
    """None for equal byte strings, else the offset and a little of each from there (a diff of
    megabytes would be of no use)."""
    if a == b:
        return None
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return at, len(a), len(b), a[at:at + 40], b[at:at + 40]


class LargeFile(unittest.TestCase):
    def strip_point(self, ed):
        """A screen point of the menu strip right of its labels."""
        cx, cy, width, _ = ed.client()
        return cx + width // 2, cy + 4

    def gutter(self, ed):
        code, out = ed.wine.probe("gutter")
        return [int(n) for n in out.split()] if code == 0 and out.strip() else []

    def position(self, ed):
        code, out = ed.wine.probe("footer")
        return next((f for f in out.split("\t") if f.startswith("Ln ")), None) if code == 0 else None

    def check_line_numbers(self, ed, lines, end_column):
        """The gutter's numbers after typing at the end of the long text and after scrolling:
        consecutive, the last one the last line, the footer's line the caret's; the typing is
        taken back again, so the text is as it was read."""
        def consecutive(numbers):
            return bool(numbers) and numbers == list(range(numbers[0], numbers[0] + len(numbers)))

        ed.key("ctrl+End")
        wait_for("the caret on the last line",
                 lambda: self.position(ed) == f"Ln {lines}, Col {end_column}", 60)
        # A break and a letter typed at the end: one more line, numbered at once.
        ed.key("Return", "x")
        wait_for("the new last line in the footer",
                 lambda: self.position(ed) == f"Ln {lines + 1}, Col 2", 60)
        numbers = wait_for("the new last line in the gutter",
                           lambda: (g := self.gutter(ed)) and g[-1] == lines + 1 and g, 60)
        self.assertTrue(consecutive(numbers), numbers)
        ed.screenshot("large-file-typed-at-end")
        # Scrolled to the top and a few pages down: the numbers follow the rows.
        ed.key("ctrl+Home")
        numbers = wait_for("the first lines in the gutter",
                           lambda: (g := self.gutter(ed)) and g[0] == 1 and g, 60)
        self.assertTrue(consecutive(numbers), numbers)
        ed.key("Next", "Next", "Next")
        numbers = wait_for("the gutter after three pages",
                           lambda: (g := self.gutter(ed)) and g[0] > len(numbers) and g, 60)
        self.assertTrue(consecutive(numbers), numbers)
        line = int(self.position(ed).split(",")[0][3:])
        self.assertIn(line, numbers)
        ed.screenshot("large-file-paged-down")
        # The typing taken back: the break and the letter deleted at the end.
        ed.key("ctrl+End", "BackSpace", "BackSpace")
        wait_for("the last line back in the gutter",
                 lambda: (g := self.gutter(ed)) and g[-1] == lines and consecutive(g), 60)
        self.assertEqual(self.position(ed), f"Ln {lines}, Col {end_column}")

    def test_eight_mib_file_opens_whole_and_saves_unchanged(self):
        ed = Editor(self)
        data = numbered_lines(8 * 1024 * 1024)
        doc = ed.write("large.txt", data)
        before = os.stat(doc).st_ino
        started = time.monotonic()
        ed.start(doc)
        ed.main_window(120)
        # While the text streams in, the footer shows the part read and the chrome stays
        # painted: the menu strip in its colour, not a blank window or a dark square.
        def loading():
            code, out = ed.wine.probe("footer")
            return code == 0 and next((f for f in out.split("\t") if f.startswith("読み込み中 ")), None)

        first = wait_for("the load's progress in the footer", loading, 120, interval=0.1)
        streaming = time.monotonic()
        self.assertRegex(first, r"^読み込み中 \d{1,3}%$")
        wait_for("the menu strip painted", lambda: ed.pixel(*self.strip_point(ed)) == STRIP, 60)
        ed.screenshot("large-file-loading")
        later = wait_for("more of the file read", lambda: (p := loading()) and p != first and p, 120,
                         interval=0.1)
        self.assertGreater(int(later[6:-1]), int(first[6:-1]))
        # The title shows the path, not dirty: putting the text in is not an edit.
        ed.wait_title(winpath(doc) + TITLE_SUFFIX, 120)
        # Loaded: the footer shows the caret's place again and the view is shown (it is hidden
        # while the text streams in).
        wait_for("the position in the footer",
                 lambda: "Ln 1, Col 1" in ed.wine.probe("footer")[1].split("\t"), 600)
        # For the record (not a check): the time to the first progress (start-up, reading,
        # decoding and converting the file) and the time the text took to stream in.
        print(f"\n8 MiB load: {streaming - started:.1f} s to the first progress, "
              f"{time.monotonic() - streaming:.1f} s streaming and showing", file=sys.stderr)
        got = ed.text(timeout=180).replace("\r\n", "\n").encode("utf-8")
        self.assertEqual(first_difference(got, data), None)
        ed.screenshot("large-file")
        self.check_line_numbers(ed, data.count(b"\n") + 1,
                                len(data.rsplit(b"\n", 1)[-1].decode("utf-8")) + 1)

        # Saving writes a new file (write, then replace) from the control's text.
        ed.command(SAVE)

        def replaced():
            # Under Wine the name can be missing for a moment while the save replaces the file.
            try:
                return os.stat(doc).st_ino != before
            except FileNotFoundError:
                return False

        wait_for("the saved file", replaced, 120)
        self.assertEqual(ed.read("large.txt"), data)
        self.assertEqual(ed.title(), winpath(doc) + TITLE_SUFFIX)
        ed.close()
        self.assertEqual(ed.wait_exit(60), 0)


if __name__ == "__main__":
    unittest.main()
