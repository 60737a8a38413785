"""Opening, editing and saving files; recovery copies; the failure guard."""
import hashlib
import os
import re
import time
import unittest

from harness import TITLE_SUFFIX, Editor, WineDesktop, wait_for, winpath

FAULT_MESSAGE = ("内部エラーを検出しました。元の文書は保存されていない可能性があります。\\n"
                 "再試行前に内容をコピーしてください。\\n\\ntamsor-editor-error.log を確認してください。")

# "\n[time] source: fault\nstack\n" with an RFC 3339 time; the stack has at least one frame.
LOG_ENTRY = re.compile(
    r"\n\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:Z|[+-]\d\d:\d\d))\] main: ([^\n]+)\n((?:#\d+ [^\n]+\n)+)")


def recovery_name(path, title):
    """The name earlier versions gave a document's copy (path "|" title)."""
    key = (path + "|" + title).encode("utf-8")
    return hashlib.sha256(key).hexdigest()[:16] + ".txt"


def recovery_files(folder):
    """The copies and their metadata in the recovery folder (not the lock or temporary files)."""
    return sorted(n for n in os.listdir(folder) if n.endswith((".txt", ".meta")))


class StartUp(unittest.TestCase):
    def test_no_argument_gives_one_untitled_tab(self):
        ed = Editor(self).start()
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 1)
        ed.screenshot("untitled")
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_missing_second_argument_shows_one_message_and_leaves_one_tab(self):
        ed = Editor(self)
        first = ed.write("first.txt", b"one\n")
        ed.start(first, ed.path("missing.txt"))
        caption, text = ed.wait_dialog()
        self.assertEqual(caption, "Tamsor Editor")
        self.assertTrue(text.startswith("開けません: "), text)
        ed.screenshot("open-failure")
        ed.answer("Return")
        ed.wait_title(winpath(first) + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 1)
        self.assertEqual(ed.dialogs(), [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)


    def test_file_with_nul_is_refused_and_left_untouched(self):
        # A rich edit control cannot hold U+0000; showing the text without it would lose the
        # characters on the next save, so the file is refused.
        ed = Editor(self)
        data = b"a\x00b\r\n"
        doc = ed.write("zero.txt", data)  # not "nul.txt": NUL is a device name on Windows
        ed.start(doc)
        caption, text = ed.wait_dialog()
        self.assertEqual(text, "開けません: このファイルにはエディターで表示できないNUL文字(U+0000)が含まれています")
        ed.answer("Return")
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 1)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)
        self.assertEqual(ed.read("zero.txt"), data)


class OpenEditSave(unittest.TestCase):
    def test_two_encodings_saved_back_with_only_the_typed_change(self):
        ed = Editor(self)
        utf16 = ed.write("wide.txt", b"\xff\xfe" + "一行目\r\n二行目\r\n".encode("utf-16-le"))
        sjis = ed.write("sjis.txt", "日本語\r\nテキスト".encode("cp932"))
        ed.start(utf16, sjis)
        ed.main_window()
        ed.wait_title(winpath(sjis) + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)
        ed.type("A")  # the caret starts at the beginning of the active (Shift-JIS) document
        ed.wait_title(winpath(sjis) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+Tab")
        ed.wait_title(winpath(utf16) + TITLE_SUFFIX)
        ed.type("B")
        ed.wait_title(winpath(utf16) + " •" + TITLE_SUFFIX)
        ed.screenshot("two-dirty-tabs")
        ed.close()
        # Last to first: the Shift-JIS tab is asked about first.
        for title in ("sjis.txt", "wide.txt"):
            caption, text = ed.wait_dialog()
            self.assertEqual((caption, text), ("Tamsor Editor", f"未保存の変更があります: {title}\\n保存しますか？"))
            ed.answer("Return")  # Yes is the default button
        self.assertEqual(ed.wait_exit(), 0)
        self.assertEqual(ed.read("sjis.txt"), "A日本語\r\nテキスト".encode("cp932"))
        self.assertEqual(ed.read("wide.txt"), b"\xff\xfe" + "B一行目\r\n二行目\r\n".encode("utf-16-le"))

    def test_save_through_the_file_dialog(self):
        # The file dialogs' DLL loads with the first dialog: Ctrl+S on a new document opens the
        # system's save dialog, and the name typed there is where the text goes.
        ed = Editor(self)
        ed.write("tamsor-editor.ini", b"[editor]\nkey_mode=Windows\n")
        ed.start()
        main = ed.main_window()
        ed.wait_text_focus()
        ed.type("hello")
        ed.key("ctrl+s")

        def dialog():
            ids = ed.wine.xdotool("search", "--onlyvisible", "--name", ".").split()
            return [w for w in ids if w != main and ed.wine.xdotool("getwindowname", w)]
        box = wait_for("the save dialog", dialog, 20)[0]
        ed.screenshot("save-dialog")
        target = ed.path("saved.txt")
        ed.wine.xdotool("windowfocus", "--sync", box)
        ed.wine.xdotool("type", "--delay", "20", winpath(target))
        ed.wine.xdotool("key", "Return")
        wait_for("the file saved through the dialog",
                 lambda: os.path.exists(target) and ed.read("saved.txt") == b"hello", 20)
        ed.wait_title(winpath(target) + TITLE_SUFFIX)

class Recovery(unittest.TestCase):
    def test_dirty_document_gets_copy_and_save_removes_it(self):
        ed = Editor(self)
        doc = ed.write("notes.txt", b"first\nsecond\n")
        ed.start(doc)
        ed.main_window()
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        ed.type("Z")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        typed = time.monotonic()
        folder = ed.path(".tamsor-recovery")
        names = wait_for("the recovery copy and its metadata",
                         lambda: os.path.isdir(folder) and len(recovery_files(folder)) == 2 and
                         recovery_files(folder), 20, 0.5)
        self.assertLess(time.monotonic() - typed, 20)
        stem = names[0][:-len(".meta")]
        self.assertEqual(names, [stem + ".meta", stem + ".txt"])
        # Named for this editor's tab, not by path and title alone: another editor on the same
        # file, or a copy kept from an earlier run, has a name of its own.
        self.assertNotEqual(stem + ".txt", recovery_name(winpath(doc), "notes.txt"))
        copy = os.path.join(folder, stem + ".txt")
        self.assertEqual(ed.read(os.path.join(".tamsor-recovery", stem + ".txt")), b"Zfirst\nsecond\n")
        meta = ed.read(os.path.join(".tamsor-recovery", stem + ".meta")).decode("utf-8").splitlines()
        self.assertEqual(meta[0], "Tamsor Editor recovery 1")
        self.assertIn("path=" + winpath(doc).replace("\\", "\\\\"), meta)
        self.assertIn("title=notes.txt", meta)
        ed.close()
        caption, text = ed.wait_dialog()
        self.assertEqual(text, "未保存の変更があります: notes.txt\\n保存しますか？")
        ed.answer("Return")
        self.assertEqual(ed.wait_exit(), 0)
        self.assertEqual(ed.read("notes.txt"), b"Zfirst\nsecond\n")
        self.assertFalse(os.path.exists(copy))
        self.assertEqual(os.listdir(ed.path(".tamsor-recovery")), [])


class FailureGuard(unittest.TestCase):
    def setUp(self):
        if not WineDesktop.get().hooks:
            self.skipTest("built without TAMSOR_TEST_HOOKS: no fault trigger")

    def check_fault(self, kind, fault_pattern):
        ed = Editor(self)
        # Ctrl+N is the new-tab key of the Windows keyboard mode (in Emacs mode it is next-line).
        ed.write("tamsor-editor.ini", b"[editor]\nkey_mode=Windows\n")
        ed.start()
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.fault(kind)
        caption, text = ed.wait_dialog()
        self.assertEqual((caption, text), ("Tamsor Editor", FAULT_MESSAGE))
        ed.screenshot("fault-message")
        log = ed.read("tamsor-editor-error.log").decode("utf-8")
        entries = LOG_ENTRY.findall(log)
        self.assertEqual(len(entries), 1, log)
        self.assertEqual(LOG_ENTRY.sub("", log), "", "the log holds only whole entries: " + log)
        _, fault, stack = entries[0]
        self.assertRegex(fault, fault_pattern)
        self.assertIn("tamsor-editor.exe+0x", stack)
        ed.answer("Return")
        # The window keeps working: a new tab, and an edit in it that marks it dirty.
        ed.key("ctrl+n")
        ed.wait_title("Untitled-2" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)
        ed.type("k")
        ed.wait_title("Untitled-2 •" + TITLE_SUFFIX)
        ed.close()
        ed.wait_dialog()
        ed.answer("n")  # No: close without saving
        self.assertEqual(ed.wait_exit(), 0)

    def test_exception_in_window_procedure_is_logged_and_shown(self):
        self.check_fault("throw", r"^test fault requested through TamsorEditorTestFault$")

    def test_access_violation_in_window_procedure_is_logged_and_shown(self):
        self.check_fault("segv", r"^access violation writing address 0x0 \(exception 0xC0000005\) at tamsor-editor\.exe\+0x[0-9a-f]+$")


if __name__ == "__main__":
    unittest.main()
