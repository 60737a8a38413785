"""The line-number gutter beside the text, the wheel over it scrolling the text by rows, and
Ctrl+wheel zooming by 10 % per notch without the control zooming by itself."""
import re
import unittest

from harness import start_on_file, wait_for

WINDOWS_KEYS = b"[editor]\nkey_mode=Windows\n"
# Chrome colours of the dark theme: window background and accent (the caret's line number).
BACKGROUND = (24, 26, 29)
ACCENT = (217, 171, 99)


def pixels(raw):
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def near(a, b, tolerance=40):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class GutterAndWheel(unittest.TestCase):
    def first_line_and_zoom(self, ed):
        code, out = ed.wine.probe("textview")
        self.assertEqual(code, 0, "no visible text view")
        first, num, den = (int(v) for v in out.split())
        return first, (num, den)

    def test_gutter_numbers_wheel_over_it_and_ctrl_wheel_zoom(self):
        text = "".join(f"line {i}\n" for i in range(1, 301)).encode()
        ed, doc = start_on_file(self, WINDOWS_KEYS, "lines.txt", text)
        kind, (x, y, width, height) = ed.view()
        self.assertEqual(kind, "RICHEDIT50W")
        self.assertEqual(x, 50)  # the gutter's width at 13 points and 100 %

        # Numbers are drawn, the caret's line (1) in the accent colour.
        strip = pixels(ed.grab(0, y, 49, 60))
        self.assertTrue(any(near(p, ACCENT) for p in strip), "no number in the accent colour")
        self.assertTrue(any(not near(p, BACKGROUND, 8) for p in pixels(ed.grab(0, y + 60, 49, 200))),
                        "no numbers below the first line")
        ed.screenshot("gutter")

        # The wheel over the gutter scrolls the text by three rows a notch, and back.
        self.assertEqual(self.first_line_and_zoom(ed)[0], 0)
        ed.move_to(25, y + 200)
        ed.wine.xdotool("click", "5")
        wait_for("the text scrolled by three lines", lambda: self.first_line_and_zoom(ed)[0] == 3, 10)
        ed.wine.xdotool("click", "5")
        wait_for("the text scrolled by six lines", lambda: self.first_line_and_zoom(ed)[0] == 6, 10)
        ed.screenshot("gutter-scrolled")
        ed.wine.xdotool("click", "4")
        wait_for("the text back by three lines", lambda: self.first_line_and_zoom(ed)[0] == 3, 10)

        # Ctrl+wheel over the text: one notch up is 10 % more, written to the settings; the
        # control shows the editor's zoom, not a zoom of its own on top.
        ed.move_to(x + 300, y + 200)
        ed.wine.xdotool("keydown", "ctrl", "click", "4", "keyup", "ctrl")
        wait_for("zoom 110 in the settings",
                 lambda: re.search(r"^zoom_percent=110\r?$", ed.read("tamsor-editor.ini").decode(), re.M), 10)
        self.assertEqual(self.first_line_and_zoom(ed)[1], (11, 10))
        ed.wine.xdotool("keydown", "ctrl", "click", "5", "click", "5", "keyup", "ctrl")
        wait_for("zoom 90 in the settings",
                 lambda: re.search(r"^zoom_percent=90\r?$", ed.read("tamsor-editor.ini").decode(), re.M), 10)
        self.assertEqual(self.first_line_and_zoom(ed)[1], (9, 10))
        ed.screenshot("zoomed-out")
        self.assertEqual(ed.dialogs(), [])


if __name__ == "__main__":
    unittest.main()
