"""A soak of the real editor: random keys, clicks in the text and wheel turns for a fixed time
in each keyboard mode, on a plain text, a CSV table and a Markdown file open in three tabs. The
editor must keep answering the probe, stay running and write nothing to its error log; message
boxes that the keys happen to open are closed with Esc and counted. Prints the events sent.

In the Vim and Emacs modes a second editor first gets random editing keys whose effect the
key replay tool (tamsor-replay) can work out on its in-memory view: every few bursts the
editor's text and selection must equal the replay of every key sent so far, and the file saved
at the end must hold the replayed text.

TAMSOR_SOAK_SECONDS sets the time per mode (default 20); scripts/soak runs the long soak.
TAMSOR_REPLAY names the replay tool (default: the native build's)."""
import collections
import os
import random
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import TITLE_SUFFIX, Editor, wait_for

SECONDS = float(os.environ.get("TAMSOR_SOAK_SECONDS", "20"))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REPLAY_TOOL = os.environ.get("TAMSOR_REPLAY") or os.path.join(
    ROOT, "build", "native", "tools", "replay", "tamsor-replay")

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
    "ctrl+shift+Tab", "F6", "asterisk", "question", "q", "at", "shift+r",
]


# Keys whose effect the replay tool works out exactly: (xdotool key, key notation). Left out:
# what depends on the window's size (paging, scrolling, screen rows), on a dialog, the command
# line or the find bar, on the system clipboard in Vim, and what ends the editor; also the
# arrows, Home and End, which the control itself handles where the engine leaves them (as in
# Vim's insert mode) and the replay's stand-in control does not; and undo and redo, whose steps
# for typed text and caret afterwards are the control's own (it collects a run of typing into
# one step and places the caret itself), where the stand-in keeps every typed character as a
# step and puts the caret after the restored text.
def _letters(keys):
    return [(k, k.upper()) for k in keys]


VIM_REPLAY = _letters("hjklwbexpaiojrydcv") + [
    ("shift+a", "Shift+A"), ("shift+o", "Shift+O"), ("shift+x", "Shift+X"),
    ("shift+p", "Shift+P"), ("shift+d", "Shift+D"), ("shift+j", "Shift+J"),
    ("shift+v", "Shift+V"), ("shift+i", "Shift+I"), ("0", "0"), ("2", "2"), ("3", "3"),
    ("dollar", "$"), ("asciicircum", "^"), ("period", "."), ("space", "Space"),
    ("Return", "Enter"), ("BackSpace", "Backspace"), ("Escape", "Esc"), ("Escape", "Esc"),
    ("ctrl+v", "Ctrl+V"), ("asterisk", "*"), ("q", "Q"), ("at", "@"), ("shift+r", "Shift+R"),
]
EMACS_REPLAY = _letters("abcdefghijklmnopqrstuvwxyz") + [
    ("space", "Space"), ("Return", "Enter"), ("BackSpace", "Backspace"), ("period", "."),
    ("ctrl+a", "Ctrl+A"), ("ctrl+e", "Ctrl+E"), ("ctrl+f", "Ctrl+F"), ("ctrl+b", "Ctrl+B"),
    ("ctrl+n", "Ctrl+N"), ("ctrl+p", "Ctrl+P"), ("ctrl+d", "Ctrl+D"), ("ctrl+k", "Ctrl+K"),
    ("ctrl+y", "Ctrl+Y"), ("alt+y", "Alt+Y"), ("ctrl+w", "Ctrl+W"), ("alt+w", "Alt+W"),
    ("ctrl+space", "Ctrl+Space"), ("ctrl+t", "Ctrl+T"),
    ("ctrl+o", "Ctrl+O"), ("ctrl+g", "Ctrl+G"), ("alt+f", "Alt+F"), ("alt+b", "Alt+B"),
    ("alt+d", "Alt+D"), ("alt+BackSpace", "Alt+Backspace"), ("Delete", "Delete"),
    ("alt+u", "Alt+U"), ("alt+l", "Alt+L"), ("alt+c", "Alt+C"), ("alt+t", "Alt+T"),
    ("alt+backslash", "Alt+\\"), ("alt+m", "Alt+M"), ("alt+braceleft", "Alt+{"),
    ("alt+braceright", "Alt+}"),
]
REPLAY_KEYS = {"Vim": VIM_REPLAY, "Emacs": EMACS_REPLAY}
REPLAY_TEXT = "alpha beta gamma\n  delta (epsilon) 12 34\n\nzeta eta\ttheta\niota kappa lambda mu\n"
CLIPBOARD = "clip"


def _escape_marked(text):
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("^", "\\^")


def _parse_marked(marked):
    """(text with LF breaks, caret, anchor) of marked text; positions in UTF-16 units."""
    text, caret, anchor, units, i = [], None, None, 0, 0
    while i < len(marked):
        c = marked[i]
        if c == "\\" and i + 1 < len(marked):
            c = marked[i + 1]
            i += 1
        elif c == "|":
            caret = units
            i += 1
            continue
        elif c == "^":
            anchor = units
            i += 1
            continue
        text.append(c)
        units += len(c.encode("utf-16-le")) // 2
        i += 1
    caret = 0 if caret is None else caret
    return "".join(text), caret, caret if anchor is None else anchor


def _lf(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


class ReplaySoak:
    """Random editing keys in the Vim or Emacs mode, checked against the replay tool."""

    def __init__(self, test, mode, seed):
        self.test = test
        self.mode = mode
        self.random = random.Random(seed)
        self.keys = REPLAY_KEYS[mode]
        self.ed = Editor(test)
        self.ed.write("tamsor-editor.ini", f"[editor]\nkey_mode={mode}\n".encode())
        self.file = self.ed.write("replay.txt", REPLAY_TEXT.encode())
        self.sent = []  # key notation of every key sent
        self.checks = 0
        self.case = tempfile.mkdtemp(prefix="tamsor-soak-case-")
        test.addCleanup(lambda: subprocess.run(["rm", "-rf", self.case]))

    def selection(self, required=True):
        """The editor's selection; None when the probe got no answer and `required` is false
        (a check waits and asks again: on a loaded machine one probe can miss)."""
        code, out = self.ed.wine.probe("undostate", timeout=10)
        if code != 0 and not required:
            return None
        self.test.assertEqual(code, 0, f"{self.mode} replay: the probe got no answer")
        a, b = out.split("sel=")[1].split()[0].split(",")
        return int(a), int(b)

    def replayed(self):
        """The replay tool's (text, caret, anchor) after every key sent so far."""
        caret, anchor = self.start_selection
        before = list(_escape_marked(REPLAY_TEXT))
        # Marks go in from the right so earlier positions stay put (the text is ASCII).
        for pos, mark in sorted([(caret, "|"), (anchor, "^")], reverse=True):
            if mark == "^" and anchor == caret:
                continue
            before.insert(pos, mark)
        with open(os.path.join(self.case, "before.txt"), "w", encoding="utf-8") as f:
            f.write("".join(before) + "\n")
        # An expected text with an anchor makes the tool write the whole selection.
        with open(os.path.join(self.case, "after.txt"), "w", encoding="utf-8") as f:
            f.write("^|\n")
        with open(os.path.join(self.case, "keys.txt"), "w", encoding="utf-8") as f:
            f.write(" ".join(self.sent) + "\n")
        with open(os.path.join(self.case, "setup.txt"), "w", encoding="utf-8") as f:
            f.write(f"clipboard={CLIPBOARD}\n" if self.mode == "Emacs" else "")
        r = subprocess.run([REPLAY_TOOL, self.mode.lower(), self.case], capture_output=True,
                           timeout=60)
        out = r.stdout.decode("utf-8")
        self.test.assertIn("\n---\n", out, f"the replay tool failed: {r.stderr[:500]!r}")
        return _parse_marked(out.split("\n---\n")[0])

    def check(self):
        text, caret, anchor = self.replayed()
        want_sel = (min(caret, anchor), max(caret, anchor))
        self.checks += 1
        got = {}

        def same():
            got["text"] = _lf(self.ed.text(timeout=10))
            got["sel"] = self.selection(required=False)
            return got["text"] == text and got["sel"] == want_sel

        try:
            wait_for("the replayed text and selection", same, 10, 0.3)
        except AssertionError:
            self.test.fail(
                f"{self.mode}: after {len(self.sent)} keys the editor differs from the replay\n"
                f"start selection {self.start_selection}\nkeys: {' '.join(self.sent)}\n"
                f"replay: {text!r} sel {want_sel}\neditor: {got.get('text')!r} sel {got.get('sel')}")

    def run(self, seconds):
        self.ed.wine.probe("clipset", CLIPBOARD)
        self.ed.start(self.file)
        self.ed.main_window()
        wait_for("the document's title", lambda: "replay.txt" in self.ed.title(), 30)
        self.ed.focus()
        # The view takes the keys once it has the focus.
        self.ed.wait_text_focus()
        a, b = self.selection()
        self.start_selection = (a, a) if self.mode == "Vim" else (b, a)
        end = time.monotonic() + seconds
        bursts = 0
        while time.monotonic() < end:
            burst = [self.random.choice(self.keys) for _ in range(self.random.randint(1, 8))]
            self.ed.focus()
            self.ed.wine.xdotool("key", "--clearmodifiers", "--delay", "15", *[k for k, _ in burst])
            self.sent += [n for _, n in burst]
            bursts += 1
            if bursts % 4 == 0:
                self.check()
        self.check()
        # The text saved at the end is the replayed text. The keys that end what is pending
        # (Esc, C-g) are replayed too: after Vim's Ctrl+V in insert mode an Esc is typed as text.
        ending = [("Escape", "Esc"), ("Escape", "Esc")] if self.mode == "Vim" else [("ctrl+g", "Ctrl+G")]
        self.ed.wine.xdotool("key", "--clearmodifiers", "--delay", "30", *[k for k, _ in ending])
        self.sent += [n for _, n in ending]
        text, _, _ = self.replayed()
        if self.mode == "Vim":
            self.ed.wine.xdotool("key", "--clearmodifiers", "--delay", "30", "colon", "w", "Return")
        else:
            self.ed.wine.xdotool("key", "--clearmodifiers", "--delay", "30", "ctrl+x", "ctrl+s")
        wait_for("the saved replay text", lambda: self.ed.read("replay.txt") == text.encode(), 15)
        log = self.ed.path("tamsor-editor-error.log")
        self.test.assertFalse(os.path.exists(log), f"{self.mode} replay: the error log was written")
        print(f"soak {self.mode} replay: {seconds:.0f} s, {len(self.sent)} keys, {self.checks} "
              "checks against the replay tool", flush=True)
        self.ed.dispose()
        return len(self.sent)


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
        self.recent = collections.deque(maxlen=12)  # the last bursts, for a failure

    def start(self):
        # Wine's report of a crash goes to a file beside the screenshots.
        self.wine_log = os.path.join(self.ed.wine.artifacts, f"soak-{self.mode}-wine.log")
        self.wine_out = open(self.wine_log, "wb")
        self.test.addCleanup(self.wine_out.close)
        self.ed.start(*self.paths, stderr=self.wine_out, winedebug="fixme-all")
        self.ed.main_window()
        wait_for("the last document's title",
                 lambda: self.ed.title().endswith(TITLE_SUFFIX) and "notes.md" in self.ed.title(), 30)

    def responsive(self):
        """The probe reads the editor's state within 10 s (it sends the window messages). When
        it does not, the editor gets two more minutes, so the failure says whether it was slow
        or hung, and with how much text."""
        self.events["probes"] += 1
        try:
            code, out = self.ed.wine.probe("state", timeout=10)
        except subprocess.TimeoutExpired:
            code, out = None, ""
        if code != 0:
            self.ed.screenshot(f"soak-{self.mode}-unanswered")
            started = time.monotonic()
            try:
                code, out = self.ed.wine.probe("state", timeout=120)
                late = (f"answered {time.monotonic() - started + 10:.0f} s late" if code == 0
                        else "no shown editor window")
                size = len(self.ed.wine.probe("text", timeout=30)[1])
            except subprocess.TimeoutExpired:
                late, size = "no answer within 130 s", "?"
            ended = "running" if self.ed.running() else f"ended with {self.ed.proc.returncode}"
            log = self.ed.path("tamsor-editor-error.log")
            if os.path.exists(log):
                shutil.copy(log, os.path.join(self.ed.wine.artifacts, f"soak-{self.mode}-error.log"))
            ended += f"; Wine's messages in {self.wine_log}"
            self.test.fail(f"{self.mode}: the probe got no answer in 10 s ({late}; the editor "
                           f"{ended}; text view of {size} characters; {self.events}); the last "
                           f"bursts: {list(self.recent)}")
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
            self.recent.append(" ".join(keys))
        elif kind < 0.9:
            x, y = self.random.randint(60, 900), self.random.randint(120, 650)
            self.ed.wine.xdotool("mousemove", "--window", window, str(x), str(y))
            self.ed.wine.xdotool("click", "1")
            self.events["clicks"] += 1
            self.recent.append(f"click {x},{y}")
        else:
            button = self.random.choice(["4", "5"])
            turns = self.random.randint(1, 5)
            self.ed.wine.xdotool("mousemove", "--window", window, "500", "400")
            self.ed.wine.xdotool("click", "--repeat", str(turns), button)
            self.events["wheel"] += turns
            self.recent.append(f"wheel {button} x{turns}")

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


# The whole e2e suite sets TAMSOR_SOAK_SECONDS=0: the soak has a CTest entry of its own.
@unittest.skipUnless(SECONDS > 0, "TAMSOR_SOAK_SECONDS is 0")
class KeyboardModeSoak(unittest.TestCase):
    def soak(self, mode):
        seed = f"{mode}-{int(time.time())}"
        print(f"soak {mode}: seed {seed!r}", flush=True)
        if mode in REPLAY_KEYS:
            self.assertTrue(os.path.exists(REPLAY_TOOL), f"no replay tool at {REPLAY_TOOL}")
            # A third of the time goes to the keys the replay tool can check.
            ReplaySoak(self, mode, seed).run(SECONDS / 3)
            left = SECONDS * 2 / 3
        else:
            left = SECONDS
        Soak(self, mode, seed).run(left)

    def test_windows_mode(self):
        self.soak("Windows")

    def test_vim_mode(self):
        self.soak("Vim")

    def test_emacs_mode(self):
        self.soak("Emacs")


if __name__ == "__main__":
    unittest.main()
