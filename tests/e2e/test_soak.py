"""A soak of the real editor: random keys, clicks in the text and wheel turns for a fixed time
in each keyboard mode, on a plain text, a CSV table and a Markdown file open in three tabs. The
editor must keep answering the probe, stay running and write nothing to its error log; message
boxes that the keys happen to open are closed with Esc and counted. Prints the events sent.

In the Vim and Emacs modes a second editor first gets random editing keys whose effect the
key replay tool (tamsor-replay) can work out on its in-memory view: every few bursts the
editor's text and selection must equal the replay of every key sent so far, and the file saved
at the end must hold the replayed text.

After every 90 s of bursts in a long soak (120 s per mode or more) the soak also works the
parts of the editor that make and free windows, GDI objects and memory: a fresh file opened and
closed in a tab (a text, a CSV shown as a table, a Markdown file in its visual view, a JSON file
in the format window), the theme and zoom changed and put back, the AI panel opened, run with a
stand-in tool and closed, and a find in files with its results tab. The editor's private
memory, working set, handles, GDI and USER objects and windows (the probe's "resources") are
taken after a first round and again after a last one with the same documents open (the short
soak runs only those two, in the Windows mode); a clear growth (beyond a generous margin) fails
the soak. Wine 8 gives no GetGuiResources or GetProcessHandleCount and a PrivateUsage of 0 (the
probe prints "-"): under Wine the windows, the working set and the Wine process's resident
memory and open Unix file descriptors stand in for them.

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

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, wait_for, winpath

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
    # Registers, marks and the Ex command line's substitutions, each as one group of keys (a
    # random ":" line could write or close the file).
    ("quotedbl", '"'), ("m", "M"), ("apostrophe", "'"), ("grave", "`"),
    ("quotedbl a y w", '" A Y W'), ("quotedbl a p", '" A P'), ("quotedbl b d d", '" B D D'),
    ("q a", "Q A"), ("at a", "@ A"), ("at at", "@ @"),
    ("colon s slash a slash X slash g Return", ": S / A / Shift+X / G Enter"),
    ("colon percent s slash e slash E E slash Return", ": % S / E / Shift+E Shift+E / Enter"),
    ("colon 2 comma 3 s slash backslash w plus slash bracketleft ampersand bracketright slash Return",
     ": 2 , 3 S / \\ W + / [ & ] / Enter"),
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
    # Keyboard macros, registers and query-replace (its texts typed into the minibuffer, the
    # answers among the letters and "!").
    ("ctrl+x parenleft", "Ctrl+X ("), ("ctrl+x parenright", "Ctrl+X )"), ("ctrl+x e", "Ctrl+X E"),
    ("F3", "F3"), ("F4", "F4"), ("ctrl+u 2 ctrl+x e", "Ctrl+U 2 Ctrl+X E"),
    ("ctrl+x r s a", "Ctrl+X R S A"), ("ctrl+x r i a", "Ctrl+X R I A"),
    ("ctrl+x r space b", "Ctrl+X R Space B"), ("ctrl+x r j b", "Ctrl+X R J B"),
    ("alt+percent a Return o Return", "Alt+% A Enter O Enter"),
    ("alt+percent e t a Return E Return", "Alt+% E T A Enter Shift+E Enter"),
    ("exclam", "!"),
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
        try:
            code, out = self.ed.wine.probe("undostate", timeout=10)
        except subprocess.TimeoutExpired:
            if required:
                raise
            code, out = None, ""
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
            try:
                got["text"] = _lf(self.ed.text(timeout=10))
            except subprocess.TimeoutExpired:  # a loaded machine: ask again
                return False
            got["sel"] = self.selection(required=False)
            return got["text"] == text and got["sel"] == want_sel

        try:
            wait_for("the replayed text and selection", same, 30, 0.3)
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
            self.ed.wine.xdotool("key", "--clearmodifiers", "--delay", "15",
                                 *[key for k, _ in burst for key in k.split()])
            self.sent += [key for _, n in burst for key in n.split()]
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


# Control ids of the find-in-files window and the AI panel.
FIF_SEARCH, FIF_FOLDER, FIF_START = 9501, 9502, 9509
AI_COMMAND, AI_RUN, AI_PROMPT, AI_RESULT = 9101, 9102, 9104, 9105
WORKOUT_EVERY = 90  # seconds of bursts between rounds of the workout
# What the end may hold above the start before the soak fails: counts of objects, and memory
# (bytes) beyond the start's half.
OBJECT_MARGIN = {"handles": 200, "gdi": 200, "user": 100, "windows": 20, "fds": 50}
MEMORY_MARGIN = 64 << 20
# What each tab left open beyond those at the start may add (and 4 MiB of memory).
PER_TAB = {"handles": 20, "gdi": 20, "user": 10, "windows": 8}


def _figures(text):
    """The probe's "name=value" figures as ints, leaving out those the system does not give."""
    out = {}
    for item in text.split():
        name, _, value = item.partition("=")
        if value.isdigit():
            out[name] = int(value)
    return out


class Workout:
    """The rounds that open and close what holds system objects, with the editor's resources
    taken before and after."""

    def __init__(self, soak):
        self.soak = soak
        self.ed = soak.ed
        self.test = soak.test
        self.rounds = 0
        self.tree = self.ed.path("fif-tree")
        for i in range(20):
            os.makedirs(os.path.join(self.tree, f"d{i % 4}"), exist_ok=True)
            with open(os.path.join(self.tree, f"d{i % 4}", f"f{i}.txt"), "w") as f:
                f.write("".join(f"needle {j} in file {i}\n" for j in range(50)))
        self.ai_probe = os.path.join(os.path.dirname(self.ed.wine.probe_exe), "tamsor-e2e-ai-probe.exe")

    def resources(self):
        code, out = self.ed.wine.probe("resources", timeout=30)
        self.test.assertEqual(code, 0, "the probe found no editor for its resources")
        figures = _figures(out.splitlines()[0] if out else "")
        # The Wine process as Linux sees it.
        pid = self.ed.proc.pid
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        figures["rss"] = int(line.split()[1]) * 1024
            figures["fds"] = len(os.listdir(f"/proc/{pid}/fd"))
        except OSError:
            pass
        figures["tabs"] = self.ed.tabs()
        figures["raw"] = out.strip().replace("\n", " / ")
        return figures

    def ai(self, *args):
        r = self.ed.wine.run(["wine", self.ai_probe, *args])
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def active(self, cls):
        return f"active={cls}" in self.ed.wine.probe("state")[1]

    def tabs_back_to(self, count, what):
        wait_for(f"{count} tabs after {what} (now {self.ed.tabs()})",
                 lambda: self.ed.tabs() == count, 30)

    def open_and_close(self, name, data, *commands):
        """A fresh file dropped on the editor, the commands given in its tab, then closed."""
        base = self.ed.tabs()
        path = self.ed.write(f"workout-{self.rounds}-{name}", data)
        self.ed.drop(path)
        wait_for(f"the tab of {name}", lambda: self.ed.tabs() == base + 1, 30)
        wait_for(f"{name} active", lambda: name in self.ed.title(), 30)
        for command, wait in commands:
            self.ed.command(command)
            if wait:
                wait()
        self.ed.command(ids.kCmdCloseTab)
        self.tabs_back_to(base, f"closing {name}")
        os.remove(path)

    def format_window(self):
        wait_for("the format window", lambda: self.active("TamsorFormatWindow"), 20)
        self.ed.wine.xdotool("key", "Escape")
        wait_for("the format window closed", lambda: not self.active("TamsorFormatWindow"), 20)

    def ai_panel(self):
        self.ed.command(ids.kCmdAIPanel)
        wait_for("the AI panel", lambda: self.ai("panels")[0] == 0 and self.ai("panels")[1].strip(), 20)
        self.ai("set", str(AI_COMMAND), "tamsor-ai-upper")
        self.ai("set", str(AI_PROMPT), f"round {self.rounds}")
        code, out = self.ai("center", str(AI_RUN))
        if code == 0:
            x, y = out.split()
            self.ed.wine.xdotool("mousemove", x, y)
            self.ed.wine.xdotool("click", "1")
            wait_for("the AI answer", lambda: f"ROUND {self.rounds}" in self.ai("get", str(AI_RESULT))[1], 30)
        self.ai("close")
        wait_for("the AI panel closed", lambda: not self.ai("panels")[1].strip(), 20)

    def find_in_files(self):
        base = self.ed.tabs()
        self.ed.command(ids.kCmdFindInFiles)
        wait_for("the find-in-files window", lambda: self.active("TamsorFindInFilesWindow"), 20)
        self.ed.wine.probe("fifset", str(FIF_FOLDER), winpath(self.tree))
        self.ed.wine.probe("fifset", str(FIF_SEARCH), f"needle {self.rounds % 50} ")
        code, out = self.ed.wine.probe("fifchild", str(FIF_START))
        self.test.assertEqual(code, 0, "no start button in the find-in-files window")
        x, y = out.split("\t")[0].split()
        self.ed.wine.xdotool("mousemove", x, y)
        self.ed.wine.xdotool("click", "1")
        wait_for("the results tab", lambda: self.ed.tabs() == base + 1, 60)
        if self.active("TamsorFindInFilesWindow"):
            self.ed.wine.xdotool("key", "Escape")
        wait_for("the find-in-files window closed",
                 lambda: "TamsorFindInFilesWindow" not in self.ed.wine.probe("state")[1], 20)
        self.ed.command(ids.kCmdCloseTab)
        self.tabs_back_to(base, "closing the results")

    def round(self):
        """One round; the editor is back to the documents it had at the start of it."""
        self.rounds += 1
        self.soak.close_dialogs()
        self.open_and_close("plain.txt", b"".join(b"workout line %d\n" % i for i in range(300)))
        self.open_and_close("table.csv", b"a,b,c\n" + b"".join(b"%d,x,y\n" % i for i in range(200)),
                            (ids.kCmdToggleTable, None), (ids.kCmdToggleTable, None))
        self.open_and_close("notes.md", b"# T\n\n" + b"".join(b"- item %d\n" % i for i in range(100)),
                            (ids.kCmdToggleVisual, None), (ids.kCmdToggleVisual, None))
        self.open_and_close("data.json", b'{"a": [1, 2, {"b": "c"}], "d": "' + b"x" * 500 + b'"}\n',
                            (ids.kCmdFormat, self.format_window))
        for command in (ids.kCmdToggleTheme, ids.kCmdZoomIn, ids.kCmdZoomIn, ids.kCmdToggleTheme,
                        ids.kCmdZoomOut, ids.kCmdZoomReset):
            self.ed.command(command)
        self.ai_panel()
        self.find_in_files()
        self.soak.responsive()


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
        # The AI panel finds the stand-in tools on the search path.
        self.ed.wine.env["WINEPATH"] = winpath(os.path.dirname(self.ed.wine.probe_exe))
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

    def check_growth(self, workout, first):
        """A last round, then the figures against those after the first."""
        workout.round()
        last = workout.resources()
        for when, f in (("1", first), (str(workout.rounds), last)):
            print(f"soak {self.mode} resources after round {when}: tabs={f['tabs']} "
                  f"rss={f.get('rss', '-')} fds={f.get('fds', '-')} {f['raw']}", flush=True)
        grown = []
        # Tabs the random keys opened (Ctrl+N) and left open bring their windows (a tab has
        # four: its text views, the table and its header) and their memory.
        opened = max(0, (last["tabs"] or 0) - (first["tabs"] or 0))
        for name, margin in OBJECT_MARGIN.items():
            margin += opened * PER_TAB.get(name, 0)
            if name in first and name in last and last[name] > first[name] + margin:
                grown.append(f"{name} {first[name]} -> {last[name]}")
        for name in ("private", "working", "rss"):
            if name in first and name in last and \
                    last[name] > first[name] * 1.5 + MEMORY_MARGIN + opened * (4 << 20):
                grown.append(f"{name} {first[name]} -> {last[name]}")
        self.test.assertFalse(grown, f"{self.mode}: the editor grew over {workout.rounds} rounds: "
                                     f"{grown}")

    def run(self, seconds, rounds):
        """Bursts for `seconds`, not counting the rounds. `rounds`: "between" runs one about
        every WORKOUT_EVERY seconds besides the one before the first figures and the one after
        the last, "around" only those two, "none" none and takes no figures."""
        self.start()
        workout = Workout(self)
        if rounds != "none":
            # The first round makes what the editor keeps for its life (fonts, the windows it
            # reuses, caches): the figures are taken after it.
            workout.round()
            first = workout.resources()
        end = time.monotonic() + seconds
        next_round = time.monotonic() + WORKOUT_EVERY
        bursts = 0
        while time.monotonic() < end:
            self.burst()
            bursts += 1
            if bursts % 10 == 0:
                self.close_dialogs()
            if rounds == "between" and time.monotonic() >= next_round:
                started = time.monotonic()
                workout.round()
                end += time.monotonic() - started
                next_round = time.monotonic() + WORKOUT_EVERY
        # The last keys may still open a message box: close what comes within a moment.
        self.close_dialogs()
        time.sleep(1)
        self.close_dialogs()
        if rounds != "none":
            self.check_growth(workout, first)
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
        # The rounds between the bursts run in the long soak; the short one (CTest) keeps the
        # two around them in the Windows mode only, for time.
        rounds = "between" if SECONDS >= 120 else "around" if mode == "Windows" else "none"
        Soak(self, mode, seed).run(left, rounds)

    def test_windows_mode(self):
        self.soak("Windows")

    def test_vim_mode(self):
        self.soak("Vim")

    def test_emacs_mode(self):
        self.soak("Emacs")


if __name__ == "__main__":
    unittest.main()
