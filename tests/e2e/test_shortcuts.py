"""Program-wide keyboard shortcuts typed into the editor: help, zoom, wrap, keyboard mode, undo,
word moves."""
import unittest

from harness import TITLE_SUFFIX, wait_for
from test_commands import SETTINGS, CommandCase, settings_of, wait_setting


class Shortcuts(CommandCase):
    def test_help_zoom_wrap_and_mode_keys(self):
        ed, _ = self.start(settings="[editor]\nkey_mode=Windows\n")
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.wait_text_focus()

        ed.key("ctrl+equal")
        wait_setting(ed, "zoom_percent", "110")
        ed.key("ctrl+minus")
        wait_setting(ed, "zoom_percent", "100")
        ed.key("alt+z")
        wait_setting(ed, "wrap", "true")
        ed.key("ctrl+alt+k")
        wait_setting(ed, "key_mode", "Emacs")

        # Ctrl+0 at 100 % changes nothing: the file keeps its bytes.
        before = ed.read(SETTINGS)
        ed.key("ctrl+0")
        ed.key("F1")
        ed.wait_title("HELP.md" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)
        self.assertEqual(ed.read(SETTINGS), before)
        self.assertEqual(settings_of(ed)["zoom_percent"], "100")
        ed.screenshot("help-from-f1")

    def typed_in_windows_mode(self, text):
        """An editor in the Windows mode with `text` typed into its new document."""
        ed, _ = self.start(settings="[editor]\nkey_mode=Windows\n")
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        ed.wait_text_focus()
        ed.type(text)
        wait_for("the typed text", lambda: ed.text() == text, 10)
        return ed

    def test_ctrl_z_undoes_typing(self):
        ed = self.typed_in_windows_mode("abc")
        ed.key("ctrl+z")
        wait_for("the typing undone", lambda: ed.text() != "abc", 10)
        self.assertTrue("abc".startswith(ed.text()), ed.text())

    def test_word_moves_to_the_end_keep_the_editor_running(self):
        # Ctrl+Right from inside the last word goes to the end of the text; the arrows after it
        # move and type as usual (under Wine the control's caret was left past the end there and
        # the next Right ended the editor).
        ed = self.typed_in_windows_mode("ab cd")
        for keys in (["Home", "ctrl+Right", "ctrl+Right"], ["ctrl+shift+Right"], ["Left", "ctrl+Right"]):
            ed.key(*keys)
            ed.key("Right")
        ed.type("X")
        wait_for("typing at the end after the word moves", lambda: ed.text() == "ab cdX", 10)
        ed.key("Home", "ctrl+Right", "ctrl+Right", "shift+Left", "Right", "Right")
        ed.type("Y")
        wait_for("typing after the moves", lambda: ed.text() == "ab cdXY", 10)
        # Ctrl+Delete takes the word and the separators after it; at the last word, to the end.
        ed.key("Home", "ctrl+Delete")
        wait_for("the first word deleted", lambda: ed.text() == "cdXY", 10)
        ed.key("Left", "Home", "Right", "ctrl+Delete", "Right", "Delete")
        ed.type("Z")
        wait_for("the rest of the last word deleted", lambda: ed.text() == "cZ", 10)
        # Ctrl+Shift+Right from inside the last word selects to the end; typing replaces it.
        ed.type(" one two")
        ed.key("ctrl+Left", "Right", "ctrl+shift+Right", "Right")
        ed.key("ctrl+Left", "Right", "ctrl+shift+Right")
        ed.type("W")
        wait_for("the selection to the end replaced", lambda: ed.text() == "cZ one tW", 10)
        # A double click below the text selects the last word; typing replaces it.
        ed.focus()
        ed.wine.xdotool("mousemove", "--window", ed.window, "600", "400")
        ed.wine.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        ed.type("Q")
        wait_for("the double-clicked last word replaced", lambda: ed.text() == "cZ one Q", 10)
        ed.key("Right", "Right")
        ed.type("!")
        wait_for("typing at the end after the double click", lambda: ed.text() == "cZ one Q!", 10)
        self.assertTrue(ed.running())


if __name__ == "__main__":
    unittest.main()
