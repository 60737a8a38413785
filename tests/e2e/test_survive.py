"""Work survives: recovery copies offered after a crash, files changed by other programs."""
import hashlib
import os
import shutil
import time
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, start_on_file, wait_for, winpath

RECOVERY_WINDOW = "未保存の文書の復元"
SETTINGS = b"key_mode=Windows\n"
CLOSE_TAB = ids.kCmdCloseTab


def copies(ed):
    """The texts of the recovery copies, by file name."""
    return {n: ed.read(os.path.join(".tamsor-recovery", n)).decode("utf-8")
            for n in recovery_files(ed) if n.endswith(".txt")}


def recovery_files(ed):
    folder = ed.path(".tamsor-recovery")
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if n.endswith((".txt", ".meta")))


def wait_recovery_window(ed):
    return wait_for("the recovery window",
                    lambda: ed.wine.xdotool("search", "--name", "^" + RECOVERY_WINDOW + "$").split(),
                    30)


def kill(ed):
    ed.proc.kill()
    ed.proc.wait(10)
    ed.window = None  # the next start has a window of its own


class RecoveryAtStart(unittest.TestCase):
    def test_copy_of_a_killed_editor_is_offered_opened_and_saved_home(self):
        # Shift-JIS with CR LF: the save after recovery writes the file in its own form.
        original = "あいう\r\n二行目\r\n".encode("cp932")
        ed, doc = start_on_file(self, SETTINGS, "memo.txt", original)
        ed.type("X")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        # The copy is written every 15 s.
        wait_for("the recovery copy and its metadata", lambda: len(recovery_files(ed)) == 2, 25, 0.5)
        kill(ed)

        ed.start()
        window = wait_recovery_window(ed)
        ed.screenshot("recovery-offer")
        ed.wine.xdotool("windowfocus", "--sync", window[0])
        ed.wine.xdotool("key", "--clearmodifiers", "Return")  # open the chosen (all) copies
        ed.main_window()
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 1)  # the empty start tab gave way
        self.assertEqual(ed.text().replace("\r\n", "\n"), "Xあいう\n二行目\n")
        self.assertEqual(ed.read("memo.txt"), original)  # nothing written until a save
        ed.key("ctrl+s")
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        self.assertEqual(ed.read("memo.txt"), "Xあいう\r\n二行目\r\n".encode("cp932"))
        self.assertEqual(recovery_files(ed), [])

        # A copy of the file the editor is started on opens beside its tab as a new document.
        ed.key("ctrl+Home")
        ed.type("Z")
        wait_for("the second copy", lambda: len(recovery_files(ed)) == 2, 25, 0.5)
        kill(ed)
        ed.start(doc)
        window = wait_recovery_window(ed)
        ed.wine.xdotool("windowfocus", "--sync", window[0])
        ed.wine.xdotool("key", "--clearmodifiers", "Return")
        ed.main_window()
        ed.wait_title("memo.txt (復元) •" + TITLE_SUFFIX)
        self.assertEqual(ed.tab_items(), [("memo.txt", False), ("memo.txt (復元) *", True)])
        self.assertEqual(ed.text().replace("\r\n", "\n"), "ZXあいう\n二行目\n")
        self.assertEqual(ed.read("memo.txt"), "Xあいう\r\n二行目\r\n".encode("cp932"))
        # The tab's own copy now holds the text; the kept one is gone.
        self.assertEqual(list(copies(ed).values()), ["ZXあいう\n二行目\n"])
        # "保存しない" when closing it removes its copy: nothing is offered at the next start.
        ed.command(CLOSE_TAB)
        caption, text = ed.wait_dialog()
        self.assertEqual(text, "変更を保存しますか？\\nmemo.txt (復元)")
        ed.answer("n")
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        wait_for("the copy removed", lambda: recovery_files(ed) == [], 10)
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)
        self.assertEqual(ed.read("memo.txt"), "Xあいう\r\n二行目\r\n".encode("cp932"))

    def test_discarding_removes_the_copy_and_keeping_offers_it_again(self):
        ed = Editor(self)
        ed.write("tamsor-editor.ini", SETTINGS)
        ed.start()
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.wait_text_focus()
        ed.type("lost words")
        wait_for("the recovery copy and its metadata", lambda: len(recovery_files(ed)) == 2, 25, 0.5)
        kept = copies(ed)
        kill(ed)

        # "後で" (Esc) keeps the copy for the next start.
        ed.start()
        window = wait_recovery_window(ed)
        ed.wine.xdotool("windowfocus", "--sync", window[0])
        ed.wine.xdotool("key", "--clearmodifiers", "Escape")
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        self.assertEqual(copies(ed), kept)
        # The new Untitled-1 (same path and title) gets a copy of its own beside the kept one.
        ed.wait_text_focus()
        ed.type("new words")
        wait_for("a second copy", lambda: len(recovery_files(ed)) == 4, 25, 0.5)
        now = copies(ed)
        self.assertEqual(sorted(now.values()), ["lost words", "new words"])
        self.assertEqual({n: t for n, t in now.items() if n in kept}, kept)
        kill(ed)

        # Both are offered; discarding asks first; Yes removes the copies and their metadata.
        ed.start()
        window = wait_recovery_window(ed)
        ed.wine.xdotool("windowfocus", "--sync", window[0])
        ed.wine.xdotool("key", "--clearmodifiers", "Tab", "Tab", "space")  # list -> open -> discard
        caption, text = ed.wait_dialog()
        self.assertIn("選んだ 2 件の復元データを削除します", text)
        # No is the default button: Shift+Tab moves to Yes. (Under Wine the letter "y" does not
        # answer a box over the recovery window, and the probe does not list that box.)
        box = ed.wine.xdotool("search", "--name", "^Tamsor Editor$").split()
        ed.wine.xdotool("windowfocus", "--sync", box[0])
        time.sleep(0.5)
        ed.wine.xdotool("key", "--clearmodifiers", "shift+Tab", "Return")
        wait_for("the copy removed", lambda: recovery_files(ed) == [], 10)
        ed.main_window()
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        self.assertEqual(recovery_files(ed), [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_each_entry_keeps_its_tick_when_another_is_discarded(self):
        # Two copies as earlier versions left them (named by path "|" title), of editors no
        # longer running.
        ed = Editor(self)
        ed.write("tamsor-editor.ini", SETTINGS)
        os.makedirs(ed.path(".tamsor-recovery"))
        for title, hour in (("first.txt", "10"), ("second.txt", "11")):
            stem = hashlib.sha256(("|" + title).encode()).hexdigest()[:16]
            ed.write(os.path.join(".tamsor-recovery", stem + ".txt"), b"text of " + title.encode())
            ed.write(os.path.join(".tamsor-recovery", stem + ".meta"),
                     (f"Tamsor Editor recovery 1\npath=\ntitle={title}\nencoding=UTF-8\nnewline=LF\n"
                      f"time=2026-12-17T{hour}:00:00Z\nowner=dead{hour}\n").encode())
        ed.start()
        window = wait_recovery_window(ed)
        ed.wine.xdotool("windowfocus", "--sync", window[0])
        # Space unticks the first entry (the newer, second.txt); discarding takes the other.
        ed.wine.xdotool("key", "--clearmodifiers", "space", "Tab", "Tab", "space")
        caption, text = ed.wait_dialog()
        self.assertIn("選んだ 1 件の復元データを削除します", text)
        box = ed.wine.xdotool("search", "--name", "^Tamsor Editor$").split()
        ed.wine.xdotool("windowfocus", "--sync", box[0])
        time.sleep(0.5)
        ed.wine.xdotool("key", "--clearmodifiers", "shift+Tab", "Return")
        wait_for("first.txt's copy removed", lambda: list(copies(ed).values()) == ["text of second.txt"], 10)
        ed.screenshot("recovery-tick-kept")
        # The entry left is still unticked: Space in the list (the focus is back there) ticks it
        # (were it ticked again, Space would untick it and Enter open nothing); Enter opens it.
        window = wait_recovery_window(ed)
        ed.wine.xdotool("windowfocus", "--sync", window[0])
        ed.wine.xdotool("key", "--clearmodifiers", "space", "Return")
        ed.main_window()
        ed.wait_title("second.txt •" + TITLE_SUFFIX)
        self.assertEqual(ed.text(), "text of second.txt")
        kill(ed)

    def test_copies_of_a_running_editor_are_not_offered(self):
        first, doc = start_on_file(self, SETTINGS, "shared.txt", b"base\n")
        first.type("first ")
        wait_for("the recovery copy", lambda: len(recovery_files(first)) == 2, 25, 0.5)
        # A second editor beside the same executable, on the same file.
        second = Editor(self)
        shutil.rmtree(second.dir, ignore_errors=True)
        second.dir, second.exe = first.dir, first.exe
        second.start(doc)
        wait_for("two editor windows",
                 lambda: len(first.wine.xdotool("search", "--name", TITLE_SUFFIX + "$").split()) == 2, 30)
        time.sleep(1)
        self.assertEqual(first.wine.xdotool("search", "--name", "^" + RECOVERY_WINDOW + "$").split(), [])
        # Each keeps a copy of its own: neither replaces the other's.
        ids = first.wine.xdotool("search", "--name", TITLE_SUFFIX + "$").split()
        second.window = [w for w in ids if w != first.window][0]
        second.wait_title(winpath(doc) + TITLE_SUFFIX)
        second.wait_text_focus()
        second.type("second ")
        second.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        wait_for("two copies", lambda: len(recovery_files(first)) == 4, 25, 0.5)
        self.assertEqual(sorted(copies(first).values()), ["first base\n", "second base\n"])
        kill(second)
        kill(first)


class ChangedOnDisk(unittest.TestCase):
    def test_unmodified_file_reloads_on_activation_and_a_modified_one_asks_before_saving(self):
        ed, doc = start_on_file(self, SETTINGS, "shared.txt", b"one\ntwo\nthree\n")
        ed.key("ctrl+End")
        # Another program rewrites the file; coming back to the editor shows it.
        time.sleep(1.1)
        ed.write("shared.txt", b"one\ntwo\nthree\nfour\n")
        ed.activate_app()
        wait_for("the reloaded text", lambda: ed.text().replace("\r\n", "\n") == "one\ntwo\nthree\nfour\n", 10)
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)  # still unmodified

        # Now the user edits, and the other program writes again meanwhile.
        ed.type("mine")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        time.sleep(1.1)
        ed.write("shared.txt", b"theirs\n")
        ed.key("ctrl+s")
        caption, text = ed.wait_dialog()
        self.assertIn("他のプログラムによって変更されています", text)
        ed.screenshot("overwrite-question")
        ed.answer("n")
        self.assertEqual(ed.read("shared.txt"), b"theirs\n")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)

        # Activation asks whether to reload; No keeps the edits and does not ask again.
        ed.activate_app()
        caption, text = ed.wait_dialog()
        self.assertIn("読み込み直しますか", text)
        ed.answer("n")
        self.assertIn("mine", ed.text())
        ed.activate_app()
        time.sleep(1)
        self.assertEqual(ed.dialogs(), [])

        # Saving still asks; Yes overwrites.
        ed.key("ctrl+s")
        ed.wait_dialog()
        ed.answer("y")
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        self.assertIn(b"mine", ed.read("shared.txt"))
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_a_deleted_file_is_written_again_by_a_save(self):
        ed, doc = start_on_file(self, SETTINGS, "gone.txt", b"keep me\n")
        os.remove(doc)
        ed.type("A")
        ed.key("ctrl+s")
        wait_for("the file written again", lambda: os.path.exists(doc), 10)
        self.assertEqual(ed.read("gone.txt"), b"Akeep me\n")
        self.assertEqual(ed.dialogs(), [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
