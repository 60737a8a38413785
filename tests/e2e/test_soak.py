"""A soak of the real editor: random keys, clicks in the text and wheel turns for a fixed time
in each keyboard mode, on a plain text, a CSV table and a Markdown file open in three tabs. The
editor must keep answering the probe, stay running and write nothing to its error log; message
boxes that the keys happen to open are closed with Esc and counted. Prints the events sent.

TAMSOR_SOAK_SECONDS sets the time per mode; without it the soak is skipped (see the note above the class); the
long run is scripts/soak."""
import os
import random
import time
import unittest

from harness import TITLE_SUFFIX, Editor, wait_for

SECONDS = float(os.environ.get("TAMSOR_SOAK_SECONDS", "0"))

DOCUMENTS = [
    ("plain.txt", "first line of plain text\n\tindented ａｂｃ 日本語\n\n" +
     "".join(f"line {i} with some words\n" for i in range(40))),
    ("table.csv", "name,count,note\n" + "".join(f"row{i},{i},\"a, b\"\n" for i in range(30))),
    ("notes.md", "# Title\n\nSome *emphasis* and `code`.\n\n- one\n- two\n\n## Part\n\n" +
     "".join(f"Paragraph {i}.\n\n" for i in range(20))),
]

# Keys the soak presses. Left out: what ends the editor or a tab or opens a file dialog on
# purpose (Alt+F4, Ctrl+W, Ctrl+O, Emacs's Ctrl+X prefix, Vim's ":" command line), since the
# soak is about surviving edits, not about answering dialogs. F6 turns the Markdown tab's visual
# view on and off.
PLAIN = list("abcdefghijklmnopqrstuvwxyz0123456789") + [
    "space", "Return", "BackSpace", "Delete", "Tab", "Escape", "Left", "Right", "Up", "Down",
    "Home", "End", "Prior", "Next", "period", "comma", "slash", "minus", "dollar",
    "asciicircum", "shift+a", "shift+d", "shift+g", "shift+o", "shift+p", "shift+v",
    "shift+x", "shift+Left", "shift+Right", "shift+Down", "shift+End", "ctrl+Left",
    "ctrl+Right", "ctrl+Home", "ctrl+End", "ctrl+a", "ctrl+b", "ctrl+d", "ctrl+e", "ctrl+f",
    "ctrl+k", "ctrl+n", "ctrl+p", "ctrl+r", "ctrl+u", "ctrl+v", "ctrl+y", "ctrl+z",
    "ctrl+space", "ctrl+slash", "alt+b", "alt+f", "alt+w", "alt+y", "ctrl+Tab",
    "ctrl+shift+Tab", "F6",
]


class Soak:
    """One editor in one keyboard mode, soaked for a while."""

    def __init__(self, test, mode, seed):
        self.test = test
        self.mode = mode
        self.random = random.Random(seed)
        self.ed = Editor(test)
        self.ed.write("tamsor-editor.ini", f"[editor]\nkey_mode={mode}\n".encode())
        self.paths = [self.ed.write(name, text.encode()) for name, text in DOCUMENTS]
        self.events = {"keys": 0, "clicks": 0, "wheel": 0, "dialogs closed": 0, "probes": 0}

    def start(self):
        self.ed.start(*self.paths)
        self.ed.main_window()
        wait_for("the last document's title",
                 lambda: self.ed.title().endswith(TITLE_SUFFIX) and "notes.md" in self.ed.title(), 30)

    def responsive(self):
        """The probe reads the editor's state within 10 s (it sends the window messages)."""
        code, out = self.ed.wine.probe("state", timeout=10)
        self.events["probes"] += 1
        self.test.assertEqual(code, 0, f"{self.mode}: the probe got no answer")
        self.test.assertTrue(self.ed.running(), f"{self.mode}: the editor ended")
        return out

    def close_dialogs(self):
        for _ in self.ed.dialogs():
            self.ed.wine.xdotool("key", "Escape")
            self.events["dialogs closed"] += 1
        # A dialog the probe does not list (a file dialog) closes on Esc too.
        if "active=TamsorEditorWindow" not in self.responsive():
            self.ed.wine.xdotool("key", "Escape")
            self.events["dialogs closed"] += 1

    def burst(self):
        kind = self.random.random()
        window = self.ed.window or self.ed.main_window()
        if kind < 0.8:
            keys = [self.random.choice(PLAIN) for _ in range(self.random.randint(1, 8))]
            self.ed.focus()
            self.ed.wine.xdotool("key", "--clearmodifiers", "--delay", "5", *keys)
            self.events["keys"] += len(keys)
        elif kind < 0.9:
            x, y = self.random.randint(60, 900), self.random.randint(120, 650)
            self.ed.wine.xdotool("mousemove", "--window", window, str(x), str(y))
            self.ed.wine.xdotool("click", "1")
            self.events["clicks"] += 1
        else:
            button = self.random.choice(["4", "5"])
            turns = self.random.randint(1, 5)
            self.ed.wine.xdotool("mousemove", "--window", window, "500", "400")
            self.ed.wine.xdotool("click", "--repeat", str(turns), button)
            self.events["wheel"] += turns

    def run(self, seconds):
        self.start()
        end = time.monotonic() + seconds
        bursts = 0
        while time.monotonic() < end:
            self.burst()
            bursts += 1
            if bursts % 10 == 0:
                self.close_dialogs()
        # The last keys may still open a message box: close what comes within a moment.
        self.close_dialogs()
        time.sleep(1)
        self.close_dialogs()
        self.ed.screenshot(f"soak-{self.mode}")
        log = self.ed.path("tamsor-editor-error.log")
        if os.path.exists(log):
            with open(log, "rb") as f:
                self.test.fail(f"{self.mode}: the error log holds {f.read()[:2000]!r}")
        sent = self.events["keys"] + self.events["clicks"] + self.events["wheel"]
        print(f"soak {self.mode}: {seconds:.0f} s, {sent} events sent ({self.events})", flush=True)
        self.test.assertGreater(sent, 0)
        return sent


# Random keys can end a run in states the test does not yet tell from a hang; until they are
# told apart the soak runs only when asked for (scripts/soak SECONDS).
@unittest.skipUnless(SECONDS > 0, "the soak runs with TAMSOR_SOAK_SECONDS set (scripts/soak)")
class KeyboardModeSoak(unittest.TestCase):
    def soak(self, mode):
        Soak(self, mode, seed=f"{mode}-{int(time.time())}").run(SECONDS)

    def test_windows_mode(self):
        self.soak("Windows")

    def test_vim_mode(self):
        self.soak("Vim")

    def test_emacs_mode(self):
        self.soak("Emacs")


if __name__ == "__main__":
    unittest.main()
