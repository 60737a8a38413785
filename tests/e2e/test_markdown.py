"""The Markdown visual view under Wine: F6 shows the text without its markup (headings larger
and bold: screenshot), edits merge back on leaving with every untouched line byte for byte,
the headings kept through theme and zoom changes, entering and leaving without typing changes nothing, Ctrl+S in the visual view saves the merged
source, the size limit, and Ctrl+Alt+M outside Markdown."""
import unittest

from harness import APP, TITLE_SUFFIX, start_on_file as start, wait_for, winpath
from test_commands import CMD_THEME, CMD_ZOOM_IN, CMD_ZOOM_RESET

SOURCE = (
    "# Title\n"
    "Intro with **bold** and `code`.\n"
    "## Section\n"
    "- first *item*\n"
    "- second\n"
    "> quote\n"
    "### Third\n"
    "1. one **two**\n"
)
VISUAL = "Title\nIntro with bold and code.\nSection\nfirst item\nsecond\nquote\nThird\none two\n"


def lf(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


class VisualView(unittest.TestCase):
    def shown(self, ed):
        """The visible view's text; None for the moment of the switch when neither view is
        visible yet (the waits below ask again)."""
        code, out = ed.wine.probe("text")
        return lf(out) if code == 0 else None

    def look(self, ed, pos):
        """The visible view's "height in twips\tbold" at a position."""
        code, out = ed.wine.probe("charformat", str(pos))
        return out.strip() if code == 0 else None

    def enter(self, ed, want_visual):
        ed.key("F6")
        wait_for("the visual view", lambda: self.shown(ed) == want_visual, 10)

    def leave(self, ed, want_source):
        ed.key("F6")
        wait_for(f"the source view with {want_source!r} (now {self.shown(ed)!r})",
                 lambda: self.shown(ed) == want_source, 10)

    def test_visual_view_merges_edits_back(self):
        ed, doc = start(self, b"[editor]\nkey_mode=Windows\n", "notes.txt", b"plain\n")

        # Ctrl+Alt+M in a plain-text tab: the language message, nothing changes.
        ed.key("ctrl+alt+m")
        self.assertEqual(ed.wait_dialog(), (APP, "右下からMarkdown形式を選択してください"))
        ed.answer()
        self.assertEqual(ed.text(), "plain\r\n")

        md = ed.write("doc.md", SOURCE.encode())
        ed.drop(md)
        ed.wait_title(winpath(md) + TITLE_SUFFIX)
        ed.wait_text_focus()

        # F6: the visual view without the markup; headings bold and larger (screenshot).
        self.enter(ed, VISUAL)
        ed.screenshot("visual-view")
        # The headings keep their look through a theme change and a zoom change, and the
        # body text stays plain ("Title" at 0, "Intro" at 6, "Section" at 32).
        looks = {0: "420\t1", 6: None, 32: "360\t1"}
        cx, cy, width, _ = ed.client()
        strip = lambda: ed.pixel(cx + width // 2, cy + 4)
        footer = lambda: ed.wine.probe("footer")[1].rstrip("\r\n").split("\t")
        steps = ((CMD_THEME, "light", lambda: strip() == (238, 237, 232)),
                 (CMD_ZOOM_IN, "zoomed", lambda: "110%  ▾" in footer()),
                 (CMD_THEME, "dark", lambda: strip() == (30, 32, 35)),
                 (CMD_ZOOM_RESET, "unzoomed", lambda: "100%  ▾" in footer()))
        for command, name, done in steps:
            ed.command(command)
            wait_for(f"the look {name}", done, 10)
            for pos, want in looks.items():
                if want:
                    wait_for(f"heading at {pos} after {name}", lambda: self.look(ed, pos) == want, 10)
                else:
                    self.assertTrue(self.look(ed, pos).endswith("\t0"), name)
            ed.screenshot(f"visual-view-{name}")
        self.assertEqual(self.shown(ed), VISUAL)
        # Leaving without typing changes nothing and marks nothing.
        self.leave(ed, SOURCE)
        self.assertEqual(ed.tab_items()[1], ("doc.md", True))
        self.assertNotIn("•", ed.title())

        # Editing one list item: its bullet comes back, every other line stays as it was.
        self.enter(ed, VISUAL)
        ed.key("ctrl+Home", "Down", "Down", "Down", "Down", "End")
        ed.type(" two")
        wait_for("the typing", lambda: "second two" in self.shown(ed), 10)
        self.leave(ed, SOURCE.replace("- second\n", "- second two\n"))
        self.assertEqual(ed.tab_items()[1], ("doc.md *", True))
        edited = SOURCE.replace("- second\n", "- second two\n")

        # A line inserted at the top: every heading and bullet stays on its own line.
        self.enter(ed, VISUAL.replace("second\n", "second two\n"))
        ed.key("ctrl+Home")
        ed.type("Top")
        ed.key("Return")
        wait_for("the new first line", lambda: self.shown(ed).startswith("Top\nTitle\n"), 10)
        self.leave(ed, "Top\n" + edited)
        edited = "Top\n" + edited

        # Ctrl+S in the visual view saves the merged source (a line deleted there).
        self.enter(ed, "Top\n" + VISUAL.replace("second\n", "second two\n"))
        ed.key("ctrl+Home", "shift+Down", "Delete")
        wait_for("the first line deleted", lambda: self.shown(ed).startswith("Title\n"), 10)
        ed.key("ctrl+s")
        wait_for("the merged source saved",
                 lambda: ed.read("doc.md") == edited.replace("Top\n", "", 1).encode(), 10)
        self.assertEqual(ed.tab_items()[1], ("doc.md", True))
        # Still in the visual view; a further edit merges against what was saved.
        ed.key("ctrl+End")
        ed.type("more")
        wait_for("the typing", lambda: self.shown(ed).endswith("\nmore"), 10)
        self.leave(ed, edited.replace("Top\n", "", 1) + "more")

        # 128 KiB is the limit: one byte more shows the message and stays in the source.
        big = ed.write("big.md", b"# big\n" + b"x" * (131073 - 6))
        ed.drop(big)
        ed.wait_title(winpath(big) + TITLE_SUFFIX)
        ed.wait_text_focus()
        ed.key("F6")
        self.assertEqual(ed.wait_dialog(),
                         (APP, "Visualは128 KiBまで対応しています。Sourceを利用してください。"))
        ed.answer()
        self.assertTrue(ed.text().startswith("# big"))
        self.assertEqual(ed.tab_items()[2], ("big.md", True))


if __name__ == "__main__":
    unittest.main()
