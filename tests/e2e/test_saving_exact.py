"""A save changes only what the user edited, in the file the user opened: bytes the control
cannot show (invalid UTF-8 behind a mark), characters it holds as they are (a lone surrogate),
Shift-JIS characters with two codes, a file reached through a symbolic link, and one file named
by two spellings of its path."""
import os
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, wait_for, winpath
from test_chrome import DARK, footer_buttons

# Ids of the encoding menu's items: reopen as, and save in, encoding k of UTF-8, UTF-8 BOM,
# UTF-16 LE, UTF-16 BE, Shift-JIS, EUC-JP, JIS.
REOPEN_AS, CONVERT_TO = ids.kCmdReopenAsFirst, ids.kCmdConvertToFirst
SHIFT_JIS, UTF8 = 4, 0
# "吾輩は猫である。" and a second line, in EUC-JP.
EUC_TEXT = "吾輩は猫である。\r\n名前はまだ無い。\r\n"
EUC_BYTES = EUC_TEXT.encode("euc_jp")

WINDOWS_KEYS = b"[editor]\nkey_mode=Windows\n"

# Files whose bytes an ordinary re-encoding would change, and what one typed "x" at the very end
# must add to them.
IMPERFECT = [
    ("bad-utf8.txt", b"\xef\xbb\xbfab\xff\xc3(cd\n", b"x"),
    ("lone-surrogate.txt", b"\xff\xfea\x00\x00\xd8b\x00\n\x00", b"x\x00"),
    # NEC-selected IBM extensions (ED 40, EE EF) and an NEC row 13 character (87 90) whose
    # code page 932 decodings are also reachable through other codes.
    ("two-codes.txt", b"\xed\x40\xee\xef\x87\x90\r\n", b"x"),
    # Mostly CR LF, some lines ending in LF or CR alone: each untouched line keeps its own break.
    ("mixed-breaks.txt", b"one\r\ntwo\nthree\rfour\r\nfive\r\n", b"x"),
]


class SavingExact(unittest.TestCase):
    def start(self, *names_and_data):
        ed = Editor(self)
        ed.write("tamsor-editor.ini", WINDOWS_KEYS)
        paths = [ed.write(name, data) for name, data in names_and_data]
        return ed, paths

    def append_and_save(self, ed, shown_path):
        """Types "x" at the end of the active document and saves it with Ctrl+S."""
        ed.wait_title(winpath(shown_path) + TITLE_SUFFIX)
        ed.wait_text_focus()
        ed.key("ctrl+End")
        ed.type("x")
        ed.wait_title(winpath(shown_path) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+s")
        ed.wait_title(winpath(shown_path) + TITLE_SUFFIX)

    def test_untouched_bytes_survive_an_edit_and_a_save(self):
        ed, paths = self.start(*[(name, data) for name, data, _ in IMPERFECT])
        ed.start(*paths)
        ed.main_window()
        ed.wait_title(winpath(paths[-1]) + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), len(IMPERFECT))
        for k in range(len(IMPERFECT) - 1, -1, -1):
            name, data, added = IMPERFECT[k]
            with self.subTest(name):
                self.append_and_save(ed, paths[k])
                self.assertEqual(ed.read(name), data + added)
            if k:
                ed.key("ctrl+shift+Tab")
        ed.screenshot("imperfect-files-saved")
        self.assertEqual(ed.dialogs(), [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def open_encoding_menu(self, ed):
        """Clicks the encoding's name in the footer and waits for its menu. The footer is laid
        out from measured widths: the encoding's field lies just left of the newline button,
        the fifth filled field from the right (language and the zoom group come after it)."""
        spans, y = wait_for("the footer's fields",
                            lambda: (f := footer_buttons(ed, DARK["control"])) and len(f[0]) >= 5 and f,
                            10)
        ed.click_at(spans[-5][0] - 12, y)
        return ed.wait_menu("the encoding menu")

    def test_japanese_encodings_reopen_convert_and_refuse(self):
        ed, paths = self.start(
            ("euc.txt", EUC_BYTES),
            # Shift-JIS "ﾃｩ" is also valid UTF-8 ("é"): detection reads it as UTF-8.
            ("sjis-as-utf8.txt", b"\xc3\xa9\r\n"),
            ("sjis.txt", "漢字\r\n".encode("cp932")),
            ("yoshi.txt", "𠮷野家\n".encode("utf-8")))
        ed.start(*paths)
        ed.main_window()

        # The last file: converting it to Shift-JIS is refused by name, the file untouched.
        ed.wait_title(winpath(paths[3]) + TITLE_SUFFIX)
        ed.wait_text_focus()
        ed.command(CONVERT_TO + SHIFT_JIS)
        ed.wait_title(winpath(paths[3]) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+s")
        caption, text = ed.wait_dialog()
        self.assertIn("この文字は Shift-JIS で保存できません: 「𠮷」 1行 1列", text)
        ed.answer()
        self.assertEqual(ed.read("yoshi.txt"), "𠮷野家\n".encode("utf-8"))
        ed.wait_title(winpath(paths[3]) + " •" + TITLE_SUFFIX)
        # Back to UTF-8, the save writes the file as it was.
        ed.command(CONVERT_TO + UTF8)
        ed.key("ctrl+s")
        ed.wait_title(winpath(paths[3]) + TITLE_SUFFIX)
        self.assertEqual(ed.read("yoshi.txt"), "𠮷野家\n".encode("utf-8"))

        # Shift-JIS converted to UTF-8 from the footer's menu, then saved.
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[2]) + TITLE_SUFFIX)
        ed.wait_text_focus()
        self.open_encoding_menu(ed)
        ed.screenshot("encoding-menu")
        ed.key("Down", "Down", "Right")  # 文字コードを変えて保存, its first item: UTF-8
        ed.key("Return")
        ed.wait_no_menu()
        ed.wait_title(winpath(paths[2]) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+s")
        ed.wait_title(winpath(paths[2]) + TITLE_SUFFIX)
        self.assertEqual(ed.read("sjis.txt"), "漢字\r\n".encode("utf-8"))

        # Shift-JIS misread as UTF-8, reopened as Shift-JIS from the footer.
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[1]) + TITLE_SUFFIX)
        ed.wait_text_focus()
        self.assertEqual(ed.text(), "é\r\n")
        self.open_encoding_menu(ed)
        ed.key("Down", "Right")  # この文字コードで開き直す
        ed.screenshot("encoding-menu-reopen")
        ed.key("Down", "Down", "Down", "Down", "Return")  # the fifth: Shift-JIS
        ed.wait_no_menu()
        wait_for("the text read as Shift-JIS", lambda: ed.text() == "ﾃｩ\r\n", 10)
        self.assertEqual(ed.title(), winpath(paths[1]) + TITLE_SUFFIX)

        # EUC-JP opens legibly and an edit at the end keeps every other byte.
        ed.key("ctrl+shift+Tab")
        ed.wait_title(winpath(paths[0]) + TITLE_SUFFIX)
        ed.wait_text_focus()
        self.assertEqual(ed.text(), EUC_TEXT)
        ed.screenshot("euc-jp-opened")
        ed.key("ctrl+End")
        ed.type("x")
        ed.wait_title(winpath(paths[0]) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+s")
        ed.wait_title(winpath(paths[0]) + TITLE_SUFFIX)
        self.assertEqual(ed.read("euc.txt"), EUC_BYTES + b"x")

        self.assertEqual(ed.dialogs(), [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_save_through_a_symbolic_link_reaches_the_linked_file(self):
        ed, (target,) = self.start(("target.txt", b"one\r\ntwo\r\n"))
        os.mkdir(ed.path("links"))
        link = ed.path("links", "link.txt")
        os.symlink(target, link)
        ed.start(link)
        ed.main_window()
        self.append_and_save(ed, link)
        self.assertTrue(os.path.islink(link), "the link was replaced by a plain file")
        self.assertEqual(ed.read("target.txt"), b"one\r\ntwo\r\nx")
        self.assertEqual([n for n in os.listdir(ed.path("links")) if n != "link.txt"], [])
        ed.close()
        self.assertEqual(ed.wait_exit(), 0)

    def test_one_file_under_two_spellings_is_one_tab(self):
        ed, (path,) = self.start(("a.txt", b"same file\n"))
        upper = os.path.join(os.path.dirname(path), "A.TXT")
        ed.start(path, upper)
        ed.main_window()
        ed.wait_title(winpath(path) + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 1)
        # A drop of the other spelling switches to the same tab as well.
        ed.key("ctrl+n")
        ed.wait_title("Untitled-2" + TITLE_SUFFIX)
        ed.drop(upper)
        ed.wait_title(winpath(path) + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)
        # Save As from the other tab onto that file, by another spelling, is refused.
        ed.key("ctrl+Tab")
        ed.wait_title("Untitled-2" + TITLE_SUFFIX)
        ed.wait_text_focus()
        ed.type("y")
        ed.key("ctrl+shift+s")
        ed.file_dialog()
        ed.choose_file(winpath(upper))
        # The dialog's own question about replacing an existing file: Yes.
        wait_for("the replace question", lambda: [b for b in ed.dialogs() if "exists" in b[1]], 20)
        ed.wine.xdotool("key", "--clearmodifiers", "Return")
        boxes = wait_for("the refusal", lambda: [b for b in ed.dialogs() if b[0] == "Tamsor Editor"], 20)
        ed.screenshot("save-as-onto-open-file")
        self.assertEqual(boxes, [("Tamsor Editor", "保存に失敗しました: このファイルは別のタブで開かれています: " + winpath(upper))])
        ed.answer("Return")
        self.assertEqual(ed.read("a.txt"), b"same file\n")
        self.assertEqual(ed.tab_items(), [("a.txt", False), ("Untitled-2 *", True)])
        ed.close()
        ed.wait_dialog()
        ed.answer("n")  # the typed "y" is not kept
        self.assertEqual(ed.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
