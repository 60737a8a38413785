"""The local AI panel driven in the editor with stand-in tools built for the test (upper-casing
echo, argument printer, Shift-JIS printer, sleeper), found on the search path: opening once,
what a run sends, inserting and opening the answer, stopping, closing during a run, a missing
tool and Shift-JIS output."""
import os
import subprocess
import unittest

import command_ids as ids
from harness import Editor, file_bytes, winpath, wait_for, TITLE_SUFFIX

AI_PANEL_COMMAND = ids.kCmdAIPanel
SAVE_COMMAND = ids.kCmdSave
THEME_COMMAND = ids.kCmdToggleTheme
# Control ids of the panel.
COMMAND, RUN, STOP, PROMPT, RESULT, INSERT, NEW_TAB = 9101, 9102, 9103, 9104, 9105, 9106, 9107
PANEL_TITLE = "Local AI — Tamsor Editor"
PLACEHOLDER = "実行結果がここに表示されます。"
FAILED_RGB = bytes((220, 125, 115))
NOT_FOUND = "AI CLIが見つかりません。コマンド欄にCLI名またはパスを指定してください。"


def lf(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


class Panel:
    """The AI panel of one editor, through the panel probe."""

    def __init__(self, ed):
        self.ed = ed
        self.exe = os.path.join(os.path.dirname(ed.wine.probe_exe), "tamsor-e2e-ai-probe.exe")

    def probe(self, *args):
        r = self.ed.wine.run(["wine", self.exe, *args])
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def titles(self):
        code, out = self.probe("panels")
        return out.splitlines() if code == 0 else []

    def get(self, control):
        code, out = self.probe("get", str(control))
        self.ed.test.assertEqual(code, 0, f"no panel control {control}")
        return lf(out)

    def set(self, control, text):
        code, _ = self.probe("set", str(control), text)
        self.ed.test.assertEqual(code, 0, f"no panel control {control}")

    def enabled(self, control):
        return self.probe("enabled", str(control))[1].strip() == "1"

    def click(self, control):
        code, out = self.probe("center", str(control))
        self.ed.test.assertEqual(code, 0, f"no panel control {control}")
        x, y = out.split()
        self.ed.wine.xdotool("mousemove", x, y)
        self.ed.wine.xdotool("click", "1")

    def result_is(self, expected, timeout=20):
        return wait_for(f"the result {expected!r} (now {self.get(RESULT)!r})",
                        lambda: self.get(RESULT) == expected, timeout)

    def run(self, command, prompt=None):
        self.set(COMMAND, command)
        if prompt is not None:
            self.set(PROMPT, prompt)
        wait_for("the run button enabled", lambda: self.enabled(RUN), 10)
        self.click(RUN)

    def status_pixels(self):
        """The raw RGB bytes of the status line of the footer."""
        code, out = self.probe("client")
        self.ed.test.assertEqual(code, 0, "no panel")
        x, y, _, h = (int(v) for v in out.split())
        r = self.ed.wine.run(["import", "-window", "root", "-crop", f"200x44+{x + 24}+{y + h - 57}",
                              "-depth", "8", "rgb:-"])
        return r.stdout

    def shows_failed(self):
        pixels = self.status_pixels()
        return any(pixels[i:i + 3] == FAILED_RGB for i in range(0, len(pixels), 3))


def saved(ed, name):
    """The file's bytes, or None while it is being replaced."""
    return file_bytes(ed.path(name))


def tool_running(name):
    return subprocess.run(["pgrep", "-f", name], capture_output=True).returncode == 0


class AIPanel(unittest.TestCase):
    def start(self, doc_name, doc_text):
        """An editor on one file, with the stand-in tools on its search path."""
        ed = Editor(self)
        ed.write("tamsor-editor.ini", b"[editor]\nkey_mode=Windows\n")
        os.makedirs(ed.path("docs"))
        doc = ed.write(os.path.join("docs", doc_name), doc_text)
        tools = winpath(os.path.dirname(ed.wine.probe_exe))
        ed.proc = subprocess.Popen(["wine", ed.exe, winpath(doc)],
                                   env=dict(ed.wine.env, WINEPATH=tools), cwd=ed.dir,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ed.main_window()
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        ed.wait_text_focus()
        return ed, doc

    def test_runs_inserts_opens_and_stops(self):
        ed, doc = self.start("notes.txt", b"hello world\n")
        panel = Panel(ed)

        # Ctrl+Alt+A opens the panel; a second opening brings back the same window.
        ed.key("ctrl+alt+a")
        wait_for("the AI panel", lambda: panel.titles() == [PANEL_TITLE], 20)
        ed.command(AI_PANEL_COMMAND)
        wait_for("the panel in front", lambda: "active=TamsorAIWindow" in ed.wine.probe("state")[1], 10)
        self.assertEqual(panel.titles(), [PANEL_TITLE])
        # No known tool is installed: the command box offers the first one.
        self.assertEqual(panel.get(COMMAND), "codex exec -")
        self.assertEqual(panel.get(RESULT), PLACEHOLDER)
        self.assertTrue(panel.enabled(RUN))
        self.assertFalse(panel.enabled(STOP))
        ed.screenshot("ai-panel-ready")

        # The tool gets the arguments as split, nothing else on its command line, and the prompt,
        # the separator and the document on its standard input; both output streams come back.
        panel.run("tamsor-ai-args -p 'be brief' \"x  y\" a'b c'd C:\\dir\\", "say hi")
        # It runs in the document's folder.
        panel.result_is(f"cwd: {winpath(ed.path('docs'))}\n"
                        "-p\nbe brief\nx  y\nab cd\nC:\\dir\\\n--- stdin ---\n"
                        "say hi\n\n--- Current document ---\nhello world\n"
                        "to stderr\n")
        self.assertTrue(panel.enabled(RUN))
        self.assertFalse(panel.shows_failed())

        # A tool that fails: FAILED with the exit status and what it printed.
        panel.run("tamsor-ai-args --fail")
        wait_for("the failure", lambda: panel.get(RESULT).startswith("CLI error: "), 20)
        self.assertTrue(panel.get(RESULT).startswith("CLI error: 終了コード 3\n\n"), panel.get(RESULT))
        self.assertIn("--- stdin ---", panel.get(RESULT))
        wait_for("the status FAILED", panel.shows_failed, 10)

        # Ctrl+Enter in the prompt runs the upper-casing echo.
        panel.set(COMMAND, "tamsor-ai-upper")
        panel.click(PROMPT)
        ed.wine.xdotool("key", "--clearmodifiers", "ctrl+Return")
        answer = "SAY HI\n\n--- CURRENT DOCUMENT ---\nHELLO WORLD\n"
        panel.result_is(answer)
        self.assertEqual(panel.get(PROMPT), "say hi", "Ctrl+Enter typed into the prompt")
        self.assertFalse(panel.shows_failed())
        ed.screenshot("ai-panel-done")

        # The answer goes in at the caret (the start of the text) and is saved with the file.
        panel.click(INSERT)
        wait_for("the answer in the text",
                 lambda: lf(ed.text()) == answer + "hello world\n", 10)
        ed.command(SAVE_COMMAND)
        wait_for("the saved file", lambda: saved(ed, os.path.join("docs", "notes.txt")) == (answer + "hello world\n").encode(), 10)

        # A new tab named AI-Result.txt with the answer, unsaved (the text is nowhere on disk).
        panel.click(NEW_TAB)
        wait_for("the result tab", lambda: [t for t, _ in ed.tab_items()][-1:] == ["AI-Result.txt *"], 10)
        ed.wait_title("AI-Result.txt •" + TITLE_SUFFIX)
        self.assertEqual(lf(ed.text()), answer)

        # For a document never saved the tool runs in the editor's own folder.
        panel.run("tamsor-ai-args")
        wait_for("the run in the new tab", lambda: "--- stdin ---" in panel.get(RESULT), 20)
        self.assertTrue(panel.get(RESULT).startswith(f"cwd: {winpath(ed.dir)}\n"), panel.get(RESULT))

        # Shift-JIS output is shown decoded.
        panel.run("tamsor-ai-sjis")
        panel.result_is("日本語の結果です\n")

        # A missing tool: the warning with the search's error; no run starts.
        panel.run("no-such-ai-tool --x")
        caption, text = ed.wait_dialog()
        self.assertEqual(caption, "Local AI")
        self.assertTrue(text.startswith(NOT_FOUND + "\\n"), text)
        self.assertIn("「no-such-ai-tool」の実行ファイルが%PATH%に見つかりません", text)
        ed.answer("Return", caption="Local AI")
        self.assertEqual(panel.get(RESULT), "日本語の結果です\n")

        # Only blanks and empty quotes: nothing happens.
        panel.run("  '' \"\" ")
        self.assertEqual(panel.get(RESULT), "日本語の結果です\n")
        self.assertEqual(ed.dialogs(), [])

        # Stop kills the sleeping tool: FAILED with "CLI error: ".
        panel.run("tamsor-ai-sleep")
        panel.result_is("実行中…\ntamsor-ai-sleep")
        wait_for("the tool running", lambda: tool_running("tamsor-ai-sleep"), 10)
        self.assertFalse(panel.enabled(RUN))
        self.assertTrue(panel.enabled(STOP))
        ed.screenshot("ai-panel-running")
        panel.click(STOP)
        wait_for("the stopped run", lambda: panel.get(RESULT).startswith("CLI error: "), 20)
        self.assertTrue(panel.get(RESULT).startswith("CLI error: 処理を停止しました\n\n"), panel.get(RESULT))
        self.assertIn("sleeping", panel.get(RESULT))
        wait_for("the tool gone", lambda: not tool_running("tamsor-ai-sleep"), 20)
        wait_for("the status FAILED", panel.shows_failed, 10)
        self.assertTrue(panel.enabled(RUN))
        self.assertFalse(panel.enabled(STOP))
        ed.screenshot("ai-panel-stopped")

        # Closing the panel during a run stops the tool; the reopened panel is READY and gets
        # nothing of the old run.
        panel.run("tamsor-ai-sleep")
        wait_for("the tool running", lambda: tool_running("tamsor-ai-sleep"), 10)
        panel.probe("close")
        wait_for("the panel closed", lambda: panel.titles() == [], 10)
        wait_for("the tool gone", lambda: not tool_running("tamsor-ai-sleep"), 20)
        ed.command(AI_PANEL_COMMAND)
        wait_for("the panel again", lambda: panel.titles() == [PANEL_TITLE], 20)
        self.assertEqual(panel.get(RESULT), PLACEHOLDER)
        self.assertTrue(panel.enabled(RUN))
        self.assertFalse(panel.shows_failed())
        ed.screenshot("ai-panel-reopened")
        self.assertEqual(ed.dialogs(), [])

        # The theme follows the editor at once: the footer band changes colour.
        dark = panel.status_pixels()
        ed.command(THEME_COMMAND)
        wait_for("the panel in the light theme", lambda: panel.status_pixels() != dark, 10)
        ed.screenshot("ai-panel-light")

        # The unsaved answer has a recovery copy; closing the window asks about it, and
        # "保存しない" (No) removes that copy.
        folder = ed.path(".tamsor-recovery")

        def copy_texts():
            if not os.path.isdir(folder):
                return []
            return [ed.read(os.path.join(".tamsor-recovery", n)).decode("utf-8")
                    for n in sorted(os.listdir(folder)) if n.endswith(".txt")]
        wait_for("the answer's recovery copy", lambda: copy_texts() == [answer], 25, 0.5)
        ed.close()
        caption, text = ed.wait_dialog()
        self.assertEqual(text, "未保存の変更があります: AI-Result.txt\\n保存しますか？")
        ed.answer("n")
        self.assertEqual(ed.wait_exit(), 0)
        self.assertEqual(copy_texts(), [])


if __name__ == "__main__":
    unittest.main()
