"""Tabs and files: Save As and its proposed name, the open dialog, closing one tab with its
question, dropped files, switching tabs with the title and the dirty mark following, and
cancelling the close of the window."""
import os
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, wait_for, winpath

CMD_NEW, CMD_OPEN, CMD_SAVE = ids.kCmdNew, ids.kCmdOpen, ids.kCmdSave
CMD_SAVE_AS, CMD_CLOSE_TAB = ids.kCmdSaveAs, ids.kCmdCloseTab
LANGUAGE_JSON = ids.kCmdLanguageFirst + 4

# The file shortcuts Ctrl+N, Ctrl+S and Ctrl+W belong to the Windows and Vim modes; Emacs mode
# (the default) binds those keys itself.
WINDOWS_KEYS = b"[editor]\nkey_mode=Windows\n"


def title_of(name, dirty=False):
    return name + (" •" if dirty else "") + TITLE_SUFFIX


class TabCase(unittest.TestCase):
    def start(self, *files):
        ed = Editor(self)
        ed.write("tamsor-editor.ini", WINDOWS_KEYS)
        paths = [ed.write(name, data) for name, data in files]
        ed.start(*paths)
        ed.main_window()
        return ed, paths

    def close_discarding(self, ed):
        """Closes the window, answering No to every question."""
        ed.close()
        while wait_for("the editor to end or ask", lambda: ed.dialogs() or not ed.running(), 20) is not True:
            ed.answer("n")
        self.assertEqual(ed.wait_exit(), 0)


def answer_yes_to_save_dialog(ed):
    """Answers Yes in the message box; the save dialog that follows is returned."""
    box = wait_for("the message box window",
                   lambda: ed.wine.xdotool("search", "--name", "^Tamsor Editor$").split(), 10)
    ed.wine.xdotool("windowfocus", "--sync", box[0])
    ed.wine.xdotool("key", "--clearmodifiers", "Return")
    return ed.file_dialog()


class SaveAs(TabCase):
    def test_untitled_tab_saved_under_new_name_then_saved_in_place(self):
        ed, _ = self.start()
        ed.wait_title(title_of("Untitled-1"))
        ed.type("one")
        ed.key("Return")
        ed.type("two")
        ed.wait_title(title_of("Untitled-1", dirty=True))
        self.assertEqual(ed.tab_items(), [("Untitled-1 *", True)])
        ed.key("ctrl+shift+s")
        self.assertEqual(ed.file_dialog()[1], "Untitled-1.txt")
        ed.screenshot("save-as-dialog")
        target = ed.path("saved.txt")
        ed.choose_file(winpath(target))
        ed.wait_title(title_of(winpath(target)))
        # The text has the keyboard focus again once the dialog is gone.
        ed.wait_text_focus()
        # A new document is UTF-8 without a mark and breaks lines with LF.
        self.assertEqual(ed.read("saved.txt"), b"one\ntwo")
        self.assertEqual(ed.tab_items(), [("saved.txt", True)])
        # From now on the tab has a path: Ctrl+S saves there without a dialog.
        ed.type("!")
        ed.wait_title(title_of(winpath(target), dirty=True))
        ed.key("ctrl+s")
        ed.wait_title(title_of(winpath(target)))
        self.assertEqual(ed.read("saved.txt"), b"one\ntwo!")
        self.assertEqual(ed.dialogs(), [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_proposed_name_takes_language_extension_only_without_one(self):
        ed, _ = self.start()
        ed.wait_title(title_of("Untitled-1"))
        # An untitled JSON document gets ".json".
        ed.command(LANGUAGE_JSON)
        ed.command(CMD_SAVE_AS)
        self.assertEqual(ed.file_dialog()[1], "Untitled-1.json")
        ed.screenshot("json-proposal")
        ed.cancel_file_dialog()
        # A cancelled dialog saves nothing and changes nothing.
        ed.wait_title(title_of("Untitled-1"))
        self.assertEqual(ed.tab_items(), [("Untitled-1", True)])
        # A title with a "." keeps it.
        notes = ed.write("notes.md", b"# notes\n")
        ed.drop(notes)
        ed.wait_title(title_of(winpath(notes)))
        ed.command(CMD_SAVE_AS)
        self.assertEqual(ed.file_dialog()[1], "notes.md")
        ed.cancel_file_dialog()
        # No file was saved (the session file, written within a second of a tab change, aside).
        self.assertEqual(sorted(n for n in os.listdir(ed.dir) if n != "tamsor-session.json"),
                         ["notes.md", "tamsor-editor.exe", "tamsor-editor.ini"])
        self.assertEqual(ed.read("notes.md"), b"# notes\n")
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_opened_file_saved_as_keeps_encoding_and_newlines_and_old_file(self):
        data = "日本語\r\nテキスト\r\n".encode("cp932")
        ed, (old,) = self.start(("old.txt", data))
        ed.wait_title(title_of(winpath(old)))
        ed.type("A")
        ed.wait_title(title_of(winpath(old), dirty=True))
        ed.key("ctrl+shift+s")
        self.assertEqual(ed.file_dialog()[1], "old.txt")
        new = ed.path("new.txt")
        ed.choose_file(winpath(new))
        ed.wait_title(title_of(winpath(new)))
        self.assertEqual(ed.read("new.txt"), "A日本語\r\nテキスト\r\n".encode("cp932"))
        self.assertEqual(ed.read("old.txt"), data)
        self.assertEqual(ed.tab_items(), [("new.txt", True)])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)


class OpenDialog(TabCase):
    def test_open_dialog_opens_a_tab_and_an_open_path_switches_to_its_tab(self):
        ed, (first, second) = self.start(("first.txt", b"1\n"), ("second.txt", b"2\n"))
        ed.wait_title(title_of(winpath(second)))
        third = ed.write("third.txt", b"third\r\n")
        ed.key("ctrl+o")
        self.assertEqual(ed.file_dialog()[1], "")
        ed.screenshot("open-dialog")
        ed.choose_file(winpath(third))
        ed.wait_title(title_of(winpath(third)))
        self.assertEqual(ed.tabs(), 3)
        self.assertEqual(ed.text(), "third\r\n")
        # Already open: its tab becomes active, no second tab.
        ed.key("ctrl+o")
        ed.file_dialog()
        ed.choose_file(winpath(first))
        ed.wait_title(title_of(winpath(first)))
        self.assertEqual(ed.tab_items(), [("first.txt", True), ("second.txt", False), ("third.txt", False)])
        # Cancelled: nothing changes.
        ed.command(CMD_OPEN)
        ed.file_dialog()
        ed.cancel_file_dialog()
        self.assertEqual(ed.tabs(), 3)
        self.assertEqual(ed.dialogs(), [])
        ed.wait_title(title_of(winpath(first)))
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)


class CloseTab(TabCase):
    def test_clean_tab_closes_without_question(self):
        ed, (first, second, third) = self.start(("a.txt", b"a"), ("b.txt", b"b"), ("c.txt", b"c"))
        ed.wait_title(title_of(winpath(third)))
        ed.key("ctrl+shift+Tab")
        ed.wait_title(title_of(winpath(second)))
        ed.key("ctrl+w")
        # The tab that took the closed one's place becomes active.
        ed.wait_title(title_of(winpath(third)))
        self.assertEqual(ed.tab_items(), [("a.txt", False), ("c.txt", True)])
        self.assertEqual(ed.dialogs(), [])
        ed.key("ctrl+w")
        # Past the end: the last one.
        ed.wait_title(title_of(winpath(first)))
        self.assertEqual(ed.tab_items(), [("a.txt", True)])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_dirty_tab_question_cancel_no_and_yes(self):
        ed, (first, second) = self.start(("a.txt", b"alpha\n"), ("b.txt", b"beta\n"))
        ed.wait_title(title_of(winpath(second)))
        ed.type("X")
        ed.wait_title(title_of(winpath(second), dirty=True))
        ed.key("ctrl+w")
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "変更を保存しますか？\\nb.txt"))
        ed.screenshot("close-tab-question")
        ed.answer("Escape")  # Cancel: the tab stays, still dirty
        self.assertEqual(ed.tab_items(), [("a.txt", False), ("b.txt *", True)])
        ed.wait_title(title_of(winpath(second), dirty=True))

        ed.command(CMD_CLOSE_TAB)
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "変更を保存しますか？\\nb.txt"))
        ed.answer("n")  # No: closed without saving
        ed.wait_title(title_of(winpath(first)))
        self.assertEqual(ed.tab_items(), [("a.txt", True)])
        self.assertEqual(ed.read("b.txt"), b"beta\n")

        # After a message box the keys go to the text again, without a click.
        ed.wait_text_focus()
        ed.key("ctrl+Home")
        ed.type("Y")
        ed.wait_title(title_of(winpath(first), dirty=True))
        ed.key("ctrl+w")
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "変更を保存しますか？\\na.txt"))
        ed.answer("Return")  # Yes: saved, then closed
        # The last tab closed leaves one new empty tab.
        ed.wait_title(title_of("Untitled-1"))
        self.assertEqual(ed.tab_items(), [("Untitled-1", True)])
        self.assertEqual(ed.text(), "")
        self.assertEqual(ed.read("a.txt"), b"Yalpha\n")
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_yes_then_cancelled_save_dialog_keeps_the_tab(self):
        ed, _ = self.start()
        ed.wait_title(title_of("Untitled-1"))
        ed.type("draft")
        ed.wait_title(title_of("Untitled-1", dirty=True))
        ed.key("ctrl+w")
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "変更を保存しますか？\\nUntitled-1"))
        self.assertEqual(answer_yes_to_save_dialog(ed)[1], "Untitled-1.txt")
        ed.cancel_file_dialog()
        ed.wait_title(title_of("Untitled-1", dirty=True))
        self.assertEqual(ed.tab_items(), [("Untitled-1 *", True)])
        self.close_discarding(ed)


class Drop(TabCase):
    def test_dropped_files_open_as_tabs_and_an_open_one_switches(self):
        ed, (first,) = self.start(("a.txt", b"a\n"))
        ed.wait_title(title_of(winpath(first)))
        second = ed.write("b.txt", b"b\n")
        third = ed.write("c.csv", b"x,y\n1,2\n")
        ed.drop(second, third)
        ed.wait_title(title_of(winpath(third)))
        self.assertEqual(ed.tab_items(), [("a.txt", False), ("b.txt", False), ("c.csv", True)])
        # An open file switches to its tab, also under another spelling of its name.
        ed.drop(first)
        ed.wait_title(title_of(winpath(first)))
        self.assertEqual(ed.tabs(), 3)
        ed.drop(os.path.join(ed.dir, "B.TXT"))
        ed.wait_title(title_of(winpath(second)))
        self.assertEqual([text for text, _ in ed.tab_items()], ["a.txt", "b.txt", "c.csv"])
        self.assertFalse(os.path.exists(ed.path("tamsor-editor-error.log")))
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_drop_of_many_files_opens_the_first_64(self):
        ed, _ = self.start()
        ed.wait_title(title_of("Untitled-1"))
        paths = [ed.write(f"f{k:03}.txt", f"{k}\n".encode()) for k in range(100)]
        ed.drop(*paths)
        ed.wait_title(title_of(winpath(paths[63])), timeout=60)
        items = ed.tab_items()
        self.assertEqual(len(items), 65)
        self.assertEqual([text for text, _ in items[1:]], [f"f{k:03}.txt" for k in range(64)])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)


class SwitchAndDirtyMark(TabCase):
    def test_ctrl_tab_moves_title_and_dirty_mark_follows_edit_and_save(self):
        ed, (a, b, c) = self.start(("a.txt", b"a\n"), ("b.txt", b"b\n"), ("c.txt", b"c\n"))
        ed.wait_title(title_of(winpath(c)))
        ed.key("ctrl+Tab")  # from the last to the first
        ed.wait_title(title_of(winpath(a)))
        ed.key("ctrl+Tab")
        ed.wait_title(title_of(winpath(b)))
        ed.key("ctrl+shift+Tab")
        ed.wait_title(title_of(winpath(a)))
        self.assertEqual(ed.tab_items(), [("a.txt", True), ("b.txt", False), ("c.txt", False)])

        ed.type("Q")
        ed.wait_title(title_of(winpath(a), dirty=True))
        self.assertEqual(ed.tab_items(), [("a.txt *", True), ("b.txt", False), ("c.txt", False)])
        ed.screenshot("dirty-mark")
        ed.key("ctrl+Tab")
        ed.wait_title(title_of(winpath(b)))
        ed.key("ctrl+shift+Tab")
        ed.wait_title(title_of(winpath(a), dirty=True))
        ed.key("ctrl+s")
        ed.wait_title(title_of(winpath(a)))
        self.assertEqual(ed.tab_items(), [("a.txt", True), ("b.txt", False), ("c.txt", False)])
        self.assertEqual(ed.read("a.txt"), b"Qa\n")

        # With three tabs open a new one is number 4, though no untitled tab was ever open.
        ed.key("ctrl+n")
        ed.wait_title(title_of("Untitled-4"))
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)


class CloseWindow(TabCase):
    def test_cancel_keeps_window_and_tabs(self):
        ed, (a, b) = self.start(("a.txt", b"a\n"), ("b.txt", b"b\n"))
        ed.wait_title(title_of(winpath(b)))
        ed.type("2")
        ed.wait_title(title_of(winpath(b), dirty=True))
        ed.key("ctrl+shift+Tab")
        ed.wait_title(title_of(winpath(a)))
        ed.type("1")
        ed.wait_title(title_of(winpath(a), dirty=True))
        ed.close()
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "未保存の変更があります: b.txt\\n保存しますか？"))
        ed.answer("Escape")
        self.assertTrue(ed.running())
        self.assertEqual(ed.dialogs(), [])  # no question about a.txt after a cancel
        self.assertEqual(ed.tab_items(), [("a.txt *", True), ("b.txt *", False)])
        ed.wait_title(title_of(winpath(a), dirty=True))
        self.assertEqual((ed.read("a.txt"), ed.read("b.txt")), (b"a\n", b"b\n"))
        # Typing goes on where it stopped.
        ed.wait_text_focus()
        ed.type("!")
        wait_for("the typed text", lambda: ed.text() == "1!a\r\n", 10)
        self.close_discarding(ed)
        self.assertEqual((ed.read("a.txt"), ed.read("b.txt")), (b"a\n", b"b\n"))

    def test_yes_then_cancelled_save_dialog_cancels_the_close(self):
        ed, _ = self.start()
        ed.wait_title(title_of("Untitled-1"))
        ed.type("x")
        ed.wait_title(title_of("Untitled-1", dirty=True))
        ed.close()
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "未保存の変更があります: Untitled-1\\n保存しますか？"))
        answer_yes_to_save_dialog(ed)
        ed.cancel_file_dialog()
        self.assertTrue(ed.running())
        ed.wait_title(title_of("Untitled-1", dirty=True))
        self.assertEqual(ed.tabs(), 1)
        self.close_discarding(ed)


if __name__ == "__main__":
    unittest.main()
