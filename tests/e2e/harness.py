"""Drives the real tamsor-editor.exe under Wine on a private Xvfb display.

One WineDesktop per test run: the Wine prefix of the build folder (prepared once), one Xvfb
display and a warm Wine desktop on it. One Editor per test: a fresh copy of the executable in
its own temporary folder, so that settings, recovery copies and the error log are its own.
Keys go in through xdotool (XTEST); what the editor shows comes back through window titles
(xdotool), the probe helper run under Wine (dialog texts, tab count), the files it writes and
screenshots (ImageMagick)."""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import wine_env  # noqa: E402  (the one place that makes the Wine environment)

TITLE_SUFFIX = " — Tamsor Editor"
APP = "Tamsor Editor"


def _need(name):
    value = os.environ.get(name)
    if not value:
        raise unittest.SkipTest(f"{name} is not set (run the end-to-end tests through ctest)")
    return value


winpath = wine_env.winpath


def file_bytes(path):
    """A file's bytes, or None while the name is missing or held: a save replaces the file in
    one step on Windows, and under Wine the name can be gone (or locked) for a moment while that
    happens. A check on a file the editor just saved polls this through wait_for."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except (FileNotFoundError, PermissionError):
        return None


def wait_for(what, predicate, timeout, interval=0.2):
    """Polls predicate until it returns something true; fails the test with `what` otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class WineDesktop:
    _instance = None

    @classmethod
    def get(cls):
        if cls._instance is None:
            cls._instance = WineDesktop()
            atexit.register(cls._instance.close)
        return cls._instance

    def __init__(self):
        self.exe = _need("TAMSOR_EXE")
        self.probe_exe = _need("TAMSOR_PROBE")
        self.prefix = _need("WINEPREFIX")
        self.hooks = os.environ.get("TAMSOR_TEST_HOOKS", "1") == "1"
        self.artifacts = os.environ.get("TAMSOR_E2E_ARTIFACTS") or tempfile.mkdtemp(prefix="tamsor-e2e-shots-")
        os.makedirs(self.artifacts, exist_ok=True)
        missing = wine_env.missing_tools(("wine", "wineserver", "Xvfb", "xdotool", "import"))
        if missing:
            raise unittest.SkipTest(f"{missing[0]} is not installed (scripts/setup installs it)")
        self.env = wine_env.environment(self.prefix)
        self.xvfb = None
        wine_env.prepare_prefix(self.env, os.environ.get("TAMSOR_FONTS_REG"))
        self.xvfb = wine_env.start_display(self.env, 100 + os.getpid() % 400)
        wine_env.start_desktop(self.env)

    def close(self):
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait(10)

    def run(self, args, timeout=30):
        return subprocess.run(args, env=self.env, timeout=timeout, capture_output=True)

    def probe(self, *args, timeout=30):
        r = self.run(["wine", self.probe_exe, *args], timeout)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def xdotool(self, *args):
        r = self.run(["xdotool", *args])
        return r.stdout.decode("utf-8", "replace").strip() if r.returncode == 0 else ""


class Editor:
    """One editor process with its own copy of the executable."""

    def __init__(self, test):
        self.wine = WineDesktop.get()
        self.test = test
        self.dir = tempfile.mkdtemp(prefix="tamsor-e2e-")
        self.exe = os.path.join(self.dir, "tamsor-editor.exe")
        shutil.copy2(self.wine.exe, self.exe)
        self.proc = None
        self.window = None
        test.addCleanup(self.dispose)

    # Files beside the executable.
    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data):
        p = self.path(name)
        with open(p, "wb") as f:
            f.write(data)
        return p

    def read(self, name, timeout=20):
        """The file's bytes, waiting (on a loaded machine, generously) while the name is missing
        or held for the moment a save replaces it (see file_bytes)."""
        deadline = time.monotonic() + timeout
        while True:
            data = file_bytes(self.path(name))
            if data is not None:
                return data
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for the file {name}")
            time.sleep(0.05)

    # Process.
    def start(self, *files, stderr=subprocess.DEVNULL, winedebug=None):
        """Starts the editor on the files; `stderr` takes Wine's messages (the standard output
        too), with `winedebug` naming the channels (e.g. "fixme-all")."""
        env = self.wine.env if winedebug is None else dict(self.wine.env, WINEDEBUG=winedebug)
        stdout = subprocess.DEVNULL if stderr == subprocess.DEVNULL else stderr
        self.proc = subprocess.Popen(["wine", self.exe, *[winpath(f) for f in files]],
                                     env=env, cwd=self.dir, stdout=stdout, stderr=stderr)
        return self

    def wait_exit(self, timeout=20):
        return self.proc.wait(timeout)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def dispose(self):
        if self.running():
            self.screenshot("at-end")
            self.proc.kill()
            self.proc.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)

    # Windows.
    def main_window(self, timeout=30):
        def find():
            ids = self.wine.xdotool("search", "--name", re.escape(TITLE_SUFFIX) + "$").split()
            return ids[0] if ids else None
        self.window = wait_for("the editor's main window", find, timeout)
        return self.window

    def title(self):
        return self.wine.xdotool("getwindowname", self.window or self.main_window())

    def wait_title(self, expected, timeout=20):
        return wait_for(f"the title {expected!r} (now {self.title()!r})",
                        lambda: self.title() == expected, timeout)

    def tabs(self):
        code, out = self.wine.probe("tabs")
        return int(out.strip()) if code == 0 and out.strip() else None

    def dialogs(self):
        code, out = self.wine.probe("dialogs")
        if code != 0:
            return []
        return [tuple(line.split("\t", 1)) for line in out.splitlines() if "\t" in line]

    def wait_dialog(self, timeout=20):
        """The one dialog box on screen as (caption, text with \\n for line breaks)."""
        boxes = wait_for("a message box", self.dialogs, timeout)
        self.test.assertEqual(len(boxes), 1, f"expected one message box, saw {boxes}")
        return boxes[0]

    def answer(self, key="Return", caption=APP):
        """Presses a key in the message box with that caption."""
        box = wait_for("the message box window",
                       lambda: self.wine.xdotool("search", "--name", f"^{re.escape(caption)}$").split(), 10)
        self.wine.xdotool("windowfocus", "--sync", box[0])
        self.wine.xdotool("key", "--clearmodifiers", key)
        wait_for("the message box to close", lambda: not self.dialogs(), 10)

    # Input.
    def focus(self):
        """Gives the main window the X input focus unless it has it. Wine then focuses the
        top-level window itself, not the control inside it that had the focus, so this is
        only done when needed."""
        window = self.window or self.main_window()
        if self.wine.xdotool("getwindowfocus") != window:
            self.wine.xdotool("windowfocus", "--sync", window)

    def type(self, text):
        self.focus()
        self.wine.xdotool("type", "--delay", "30", text)

    def key(self, *keys):
        self.focus()
        self.wine.xdotool("key", "--clearmodifiers", *keys)

    def click_text(self):
        """Clicks into the text area, as a user does to put the caret back into the text."""
        window = self.window or self.main_window()
        self.focus()
        self.wine.xdotool("mousemove", "--window", window, "600", "400")
        self.wine.xdotool("click", "1")

    def click_control(self, control_id):
        """Clicks the middle of the main window's visible child with that control id."""
        code, out = self.wine.probe("center", str(control_id))
        self.test.assertEqual(code, 0, f"no visible control {control_id}")
        x, y = out.split()
        self.focus()
        self.wine.xdotool("mousemove", x, y)
        self.wine.xdotool("click", "1")

    def close(self):
        """Closes the main window as its close box does (WM_CLOSE)."""
        code, _ = self.wine.probe("close")
        self.test.assertEqual(code, 0, "no editor window to close")

    def activate_app(self):
        """Tells the editor it was activated again, as when the user comes back to it from
        another program (WM_ACTIVATEAPP)."""
        code, _ = self.wine.probe("activateapp")
        self.test.assertEqual(code, 0, "no editor window to activate")

    def command(self, command_id):
        """Posts a command id to the main window, as a pop-up menu does (WM_APP + 9)."""
        code, _ = self.wine.probe("command", str(command_id))
        self.test.assertEqual(code, 0, "no editor window for the command")

    def view(self):
        """The visible text or table view: (class name, (x, y, width, height)) in the main
        window's client area, or None."""
        code, out = self.wine.probe("view")
        fields = out.strip().split("\t")
        if code != 0 or len(fields) != 5:
            return None
        return fields[0], tuple(int(v) for v in fields[1:])

    def text(self, timeout=30):
        """The whole text of the visible text view, as the control gives it (CR LF breaks); the
        answer waits until the editor takes messages, e.g. after loading a large file."""
        code, out = self.wine.probe("text", timeout=timeout)
        self.test.assertEqual(code, 0, "no visible text view")
        return out

    def pixel(self, x, y):
        """The colour (r, g, b) of one screen pixel."""
        r = self.wine.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"])
        return tuple(r.stdout[:3])

    def grab(self, x, y, width, height):
        """The raw RGB bytes of a client rectangle of the main window, as the screen shows it."""
        cx, cy, _, _ = self.client()
        r = self.wine.run(["import", "-window", "root", "-crop", f"{width}x{height}+{cx + x}+{cy + y}",
                           "-depth", "8", "rgb:-"])
        return r.stdout

    def fault(self, kind):
        code, _ = self.wine.probe("fault", kind)
        self.test.assertEqual(code, 0, "no editor window for the fault message")

    def screenshot(self, name):
        safe = re.sub(r"[^A-Za-z0-9_.-]+", "_", f"{self.test.id()}-{name}")
        shot = os.path.join(self.wine.artifacts, safe + ".png")
        self.wine.run(["import", "-window", "root", shot])
        return shot

    def file_dialog(self, timeout=20):
        """The open or save dialog on screen: (caption, text of its file name field)."""
        def find():
            code, out = self.wine.probe("filedialog")
            fields = out.rstrip("\r\n").split("\t")
            return (fields[0], fields[1]) if code == 0 and len(fields) == 2 else None
        return wait_for("a file dialog", find, timeout)

    def choose_file(self, name):
        """Puts a name into the file dialog's file name field and presses its OK button.

        The dialog's children can be missing for a moment while Wine lays it out (seen on a
        loaded machine right after the dialog was found), so the probe is tried until it acts."""
        wait_for("a file dialog to take the name",
                 lambda: self.wine.probe("filedialog", name)[0] == 0, 20)

    def cancel_file_dialog(self):
        wait_for("a file dialog to cancel", lambda: self.wine.probe("filecancel")[0] == 0, 20)
        wait_for("the file dialog to close", lambda: self.wine.probe("filedialog")[0] != 0, 10)

    def drop(self, *paths):
        """Drops files on the main window, as the shell does when files are dragged onto it."""
        code, _ = self.wine.probe("drop", *[winpath(p) for p in paths])
        self.test.assertEqual(code, 0, "no editor window to drop on")

    def tab_items(self):
        """The tab items as (text, selected) in strip order; the text ends in " *" when dirty."""
        code, out = self.wine.probe("tabitems")
        self.test.assertEqual(code, 0, "no editor window")
        return [(line.split("\t", 1)[1], line.startswith("1")) for line in out.splitlines() if "\t" in line]

    # The painted chrome: clicks and pointer moves at client coordinates of the main window.
    def client(self):
        """The main window's client area on the screen: (x, y, width, height)."""
        code, out = self.wine.probe("client")
        self.test.assertEqual(code, 0, "no editor window")
        return tuple(int(v) for v in out.split())

    def move_to(self, x, y):
        """Moves the pointer to client point (x, y) without clicking."""
        cx, cy, _, _ = self.client()
        self.wine.xdotool("mousemove", str(cx + x), str(cy + y))

    def click_at(self, x, y):
        """A left click at client point (x, y)."""
        self.focus()
        self.move_to(x, y)
        self.wine.xdotool("click", "1")

    def menu_rect(self):
        """The shown pop-up menu's screen rectangle (left, top, right, bottom), or None."""
        code, out = self.wine.probe("menurect")
        return tuple(int(v) for v in out.split()) if code == 0 and out.strip() else None

    def wait_menu(self, what, predicate=lambda r: True, timeout=10):
        """Waits for a shown pop-up menu whose rectangle satisfies predicate; returns it."""
        return wait_for(what, lambda: (lambda r: r if r and predicate(r) else None)(self.menu_rect()),
                        timeout)

    def wait_no_menu(self, timeout=10):
        wait_for("the pop-up menu to close", lambda: self.menu_rect() is None, timeout)

    def wait_text_focus(self, timeout=10):
        """Waits until the editor window is active with the keyboard focus in a text view, as
        after a message box or a file dialog closed."""
        want = "active=TamsorEditorWindow focus=RichEdit50W"
        return wait_for(f"the keyboard focus in the text (now {self.wine.probe('state')[1].strip()!r})",
                        lambda: want in self.wine.probe("state")[1], timeout)


def start_on_file(test, settings, name, data, extra=()):
    """An editor started on one file with the given settings file (and extra files beside it),
    its window up and the keyboard in the text. Gives the editor and the file's path."""
    ed = Editor(test)
    ed.write("tamsor-editor.ini", settings)
    for file_name, content in extra:
        ed.write(file_name, content)
    doc = ed.write(name, data)
    ed.start(doc)
    ed.main_window()
    ed.wait_title(winpath(doc) + TITLE_SUFFIX)
    ed.wait_text_focus()
    return ed, doc
