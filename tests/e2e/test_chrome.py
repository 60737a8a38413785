"""The painted chrome driven with the mouse: both themes, the strip menus (opened under their
label, switched by moving the pointer), the tab strip (switch, close box, new tab, overflow list)
and the footer fields (newline, language with icons, zoom, mode label), found on the screen.

Places are client coordinates computed as the chrome lays them out at 96 dpi with the default
tab and footer font sizes (11 points): menu strip 46 high, tab strip down to 82, footer 29 high.
"""
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, wait_for, winpath
from test_commands import CMD_THEME, CommandCase, wait_setting

CMD_SAVE = ids.kCmdSave
MENU_BOTTOM = 46
TAB_BOTTOM = 82
FOOTER_HEIGHT = 29
TAB_MIDDLE = (MENU_BOTTOM + TAB_BOTTOM) // 2
# Left edges of the menu labels "ファイル" and "編集", and points inside them.
FILE_LEFT, EDIT_LEFT = 4, 76
FILE_LABEL = (40, MENU_BOTTOM // 2)
EDIT_LABEL = (103, MENU_BOTTOM // 2)

DARK = {"strip": (30, 32, 35), "window": (24, 26, 29), "accent": (217, 171, 99), "rule": (54, 58, 62),
        "control": (39, 42, 46)}
LIGHT = {"strip": (238, 237, 232), "window": (248, 247, 243), "accent": (146, 99, 36),
         "control": (227, 226, 220)}


def tab_width(title):
    return min(138 + 6 * len(title), 236)


def tab_lefts(titles):
    x, lefts = 0, []
    for t in titles:
        lefts.append(x)
        x += tab_width(t)
    return lefts, x


def close_box_point(titles, i):
    lefts, _ = tab_lefts(titles)
    right = lefts[i] + tab_width(titles[i])
    return right - 15, TAB_MIDDLE


def tab_point(titles, i):
    lefts, _ = tab_lefts(titles)
    return lefts[i] + 40, TAB_MIDDLE


def footer_buttons(ed, control):
    """The footer's filled fields as the screen shows them, found along a row just inside their
    top edge (above any text): (left, right) spans in client x from left to right, and the
    vertical middle of the fields. The footer is laid out from measured text widths, so its
    fields are found, not computed: the mode label first, then the newline button, the language
    button and the zoom group (zoom out, zoom label, zoom in) at the right end."""
    _, _, width, height = ed.client()
    top = height - FOOTER_HEIGHT + 4
    row = ed.grab(0, top + 1, width, 1)
    spans, start = [], None
    for x in range(width):
        filled = tuple(row[3 * x:3 * x + 3]) == control
        if filled and start is None:
            start = x
        elif not filled and start is not None:
            spans.append((start, x))
            start = None
    if start is not None:
        spans.append((start, width))
    return spans, height - FOOTER_HEIGHT // 2


def middle(span):
    return (span[0] + span[1]) // 2


class Chrome(CommandCase):
    def client_pixel(self, ed, x, y):
        cx, cy, _, _ = ed.client()
        return ed.pixel(cx + x, cy + y)

    def test_themes_strip_menus_and_tabs_with_the_mouse(self):
        ed, _ = self.start(settings="[editor]\nkey_mode=Windows\ndark=true\n")
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        _, _, width, height = ed.client()

        # Dark theme: strips, window background below them, the active tab's accent bar.
        for theme, colors in (("dark", DARK), ("light", LIGHT)):
            with self.subTest(theme=theme):
                wait_for(f"the {theme} menu strip",
                         lambda: self.client_pixel(ed, 400, 10) == colors["strip"], 10)
                self.assertEqual(self.client_pixel(ed, width // 2, height - 2), colors["strip"])
                self.assertEqual(self.client_pixel(ed, 20, MENU_BOTTOM), colors["accent"])
                self.assertEqual(self.client_pixel(ed, 20, TAB_BOTTOM - 3), colors["window"])
                ed.screenshot(f"chrome-{theme}")
            if theme == "dark":
                ed.command(CMD_THEME)

        # "ファイル" opens its menu under the label.
        cx, cy, _, _ = ed.client()
        ed.click_at(*FILE_LABEL)
        rect = ed.wait_menu("the File menu under its label",
                            lambda r: abs(r[0] - (cx + FILE_LEFT)) <= 3 and abs(r[1] - (cy + MENU_BOTTOM)) <= 3)
        ed.screenshot("file-menu")
        # Moving to "編集" while it is open switches to the Edit menu without a click.
        ed.move_to(*EDIT_LABEL)
        ed.wait_menu("the Edit menu under its label", lambda r: abs(r[0] - (cx + EDIT_LEFT)) <= 3)
        ed.screenshot("edit-menu")
        ed.key("Escape")
        ed.wait_no_menu()

        # 新規, the File menu's first item, chosen with the mouse: a second tab.
        ed.click_at(*FILE_LABEL)
        rect = ed.wait_menu("the File menu", lambda r: abs(r[0] - (cx + FILE_LEFT)) <= 3)
        ed.move_to(rect[0] - cx + 30, rect[1] - cy + 10)
        ed.wine.xdotool("click", "1")
        ed.wait_title("Untitled-2" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)

        titles = ["Untitled-1", "Untitled-2"]
        # The "+" button right of the last tab adds one.
        _, end = tab_lefts(titles)
        ed.click_at(end + 20, TAB_MIDDLE)
        ed.wait_title("Untitled-3" + TITLE_SUFFIX)
        titles.append("Untitled-3")
        # A click on a tab switches to it.
        ed.click_at(*tab_point(titles, 0))
        ed.wait_title("Untitled-1" + TITLE_SUFFIX)
        # The "×" of an inactive tab closes it without switching.
        ed.click_at(*close_box_point(titles, 1))
        wait_for("two tabs", lambda: ed.tabs() == 2, 10)
        self.assertEqual(ed.tab_items(), [("Untitled-1", True), ("Untitled-3", False)])
        self.assertEqual(ed.title(), "Untitled-1" + TITLE_SUFFIX)
        titles = ["Untitled-1", "Untitled-3"]

        # The strip right of the last tab takes the click and does nothing.
        _, end = tab_lefts(titles)
        ed.click_at(end + 120, TAB_MIDDLE)

        # Untitled-1 edited, Untitled-3 active: the overflow list marks both.
        ed.click_text()
        ed.type("abc")
        ed.wait_title("Untitled-1 •" + TITLE_SUFFIX)
        ed.click_at(*tab_point(titles, 1))
        ed.wait_title("Untitled-3" + TITLE_SUFFIX)
        self.assertEqual(ed.tabs(), 2)
        ed.click_at(width - 22, TAB_MIDDLE)
        rect = ed.wait_menu("the tab list under the overflow button",
                            lambda r: abs(r[1] - (cy + TAB_BOTTOM - 2)) <= 3)
        ed.screenshot("overflow-list")
        # Its first item is Untitled-1: chosen, the strip switches to it.
        ed.move_to(rect[0] - cx + 30, rect[1] - cy + 10)
        ed.wine.xdotool("click", "1")
        ed.wait_title("Untitled-1 •" + TITLE_SUFFIX)

        # A label under the pointer is highlighted while no menu is shown, and no longer when
        # the pointer moves on.
        ed.move_to(*EDIT_LABEL)
        wait_for("the highlighted label",
                 lambda: self.client_pixel(ed, EDIT_LEFT + 4, MENU_BOTTOM // 2) == LIGHT["control"], 10)
        ed.move_to(600, 400)
        wait_for("the highlight gone",
                 lambda: self.client_pixel(ed, EDIT_LEFT + 4, MENU_BOTTOM // 2) == LIGHT["strip"], 10)

    def test_close_box_of_an_unsaved_inactive_tab_saves_it_and_keeps_the_active_tab(self):
        ed, (first, second, third) = self.start(("a.txt", b"alpha\n"), ("b.txt", b"beta\n"),
                                                ("c.txt", b"gamma\n"))
        ed.wait_title(winpath(third) + TITLE_SUFFIX)
        titles = ["a.txt", "b.txt", "c.txt"]
        # b.txt edited, then a.txt shown.
        ed.click_at(*tab_point(titles, 1))
        ed.wait_title(winpath(second) + TITLE_SUFFIX)
        ed.click_text()
        ed.key("ctrl+Home")
        ed.type("X")
        ed.wait_title(winpath(second) + " •" + TITLE_SUFFIX)
        ed.click_at(*tab_point(titles, 0))
        ed.wait_title(winpath(first) + TITLE_SUFFIX)
        # Its close box asks; Yes saves it and closes it, and a.txt stays the tab shown.
        ed.click_at(*close_box_point(titles, 1))
        self.assertEqual(ed.wait_dialog(), ("Tamsor Editor", "変更を保存しますか？\\nb.txt"))
        ed.answer("Return")
        wait_for("two tabs", lambda: ed.tabs() == 2, 10)
        self.assertEqual(ed.read("b.txt"), b"Xbeta\n")
        self.assertEqual(ed.tab_items(), [("a.txt", True), ("c.txt", False)])
        ed.wait_title(winpath(first) + TITLE_SUFFIX)

    def test_footer_fields_with_the_mouse(self):
        start = "[editor]\nkey_mode=Emacs\nzoom_percent=50\n"
        ed, (doc,) = self.start(("lf.txt", b"one\ntwo\n"), settings=start)
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        _, _, width, height = ed.client()
        self.assertGreaterEqual(width, 760)
        spans, y = wait_for("the footer's six fields",
                            lambda: (f := footer_buttons(ed, DARK["control"])) and len(f[0]) == 6 and f,
                            10)
        buttons = dict(zip(["mode", "newline", "language", "zoom_out", "zoom_label", "zoom_in"], spans))
        # Every field inside the window, the zoom group at the right end.
        self.assertGreater(buttons["mode"][0], 0)
        self.assertLess(buttons["zoom_in"][1], width)
        self.assertGreater(buttons["zoom_in"][1], width - 20)
        cx, cy, _, _ = ed.client()

        # "−" at 50 % changes nothing (nothing is written); "+" then zooms to 60 %.
        ed.click_at(middle(buttons["zoom_out"]), y)
        ed.click_at(middle(buttons["zoom_in"]), y)
        wait_setting(ed, "zoom_percent", "60")

        # The newline field offers CRLF / LF / CR; CRLF, the first, marks the document unsaved
        # and the saved file has CR LF.
        ed.click_at(middle(buttons["newline"]), y)
        rect = ed.wait_menu("the newline menu")
        ed.screenshot("newline-menu")
        ed.move_to(rect[0] - cx + 20, rect[1] - cy + 10)
        ed.wine.xdotool("click", "1")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        # Saved through the command (in Emacs mode Ctrl+S is the incremental search).
        ed.click_text()
        ed.key("ctrl+x", "ctrl+s")  # Emacs mode: Ctrl+S alone is the incremental search
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        self.assertEqual(ed.read("lf.txt"), b"one\r\ntwo\r\n")

        # The mode label cycles the keyboard mode, and the label follows.
        label = (buttons["mode"][0], height - FOOTER_HEIGHT + 4, buttons["mode"][1] - buttons["mode"][0],
                 FOOTER_HEIGHT - 8)
        before = ed.grab(*label)
        ed.click_at(middle(buttons["mode"]), y)
        wait_setting(ed, "key_mode", "Vim")
        wait_for("the mode label to change", lambda: ed.grab(*label) != before, 10)
        ed.screenshot("mode-label-vim")

        # The language field's menu shows the icons; CSV (the third item) turns the document
        # into a table with the view strip above it.
        _, text_rect = ed.view()
        ed.click_at(middle(buttons["language"]), y)
        ed.wait_menu("the language menu")
        ed.screenshot("language-menu")
        ed.key("Down", "Down", "Down", "Return")
        ed.wait_no_menu()
        kind, table_rect = wait_for("the table view",
                                    lambda: (v := ed.view()) and v[0] == "SysListView32" and v, 10)
        self.assertEqual(table_rect[1], text_rect[1] + 36)
        # The view strip is painted between the tab strip and the table.
        self.assertEqual(self.client_pixel(ed, 300, TAB_BOTTOM + 10), DARK["strip"])
        self.assertEqual(self.client_pixel(ed, 300, TAB_BOTTOM + 35), DARK["rule"])
        ed.screenshot("csv-view-strip")

    def test_line_numbers_with_wrap_and_a_large_footer(self):
        # Lines 1 and 3 wrap into several rows; 12000 lines in all (five-digit numbers).
        long = " ".join(f"word{i}" for i in range(150))
        lines = [long, "two", long] + [f"line {i}" for i in range(4, 12001)]
        start = "[editor]\nkey_mode=Windows\nwrap=true\nfooter_font_size=16\n"
        ed, (doc,) = self.start(("wrapped.txt", "\n".join(lines).encode()), settings=start)
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        ed.wait_text_focus()

        def gutter():
            code, out = ed.wine.probe("gutter")
            return out.split() if code == 0 else []

        def position():
            code, out = ed.wine.probe("footer")
            fields = out.rstrip("\r\n").split("\t") if code == 0 else []
            return next((f for f in fields if f.startswith("Ln ")), None), fields

        # Wrapped: the first row of each line carries its number, its other rows none.
        rows = wait_for("wrapped numbers", lambda: (g := gutter()) and "3" in g and g, 20)
        two, three = rows.index("2"), rows.index("3")
        self.assertEqual(rows[0], "1")
        self.assertGreater(two, 1)
        self.assertEqual(rows[1:two], ["-"] * (two - 1))
        self.assertEqual(three, two + 1)
        self.assertEqual(rows[three + 1], "-")
        self.assertIn("4", rows)
        # The footer counts lines, not rows: the row of line 3 is line 3.
        ed.key(*["Down"] * three)
        wait_for("Ln 3 in the footer", lambda: position()[0] == "Ln 3, Col 1", 10)
        # At 16 points every field of the footer shows whole (screenshot).
        _, fields = position()
        for want in ("WINDOWS", "wrapped.txt", "UTF-8", "LF ▾", "Plain Text  ▾", "100%  ▾"):
            self.assertIn(want, fields)
        ed.screenshot("footer-16pt")

        # Alt+Z: without wrap the rows are the lines at once, the caret where it was.
        ed.key("alt+z")
        wait_for("unwrapped numbers", lambda: gutter()[:5] == ["1", "2", "3", "4", "5"], 10)
        self.assertEqual(position()[0], "Ln 3, Col 1")
        ed.screenshot("unwrapped")
        ed.key("alt+z")
        wait_for("wrapped numbers again", lambda: gutter() == rows, 10)
        self.assertEqual(position()[0], "Ln 3, Col 1")

        # The last line's five digits fit: the gutter widened beyond its 50 pixels.
        ed.key("ctrl+End")
        wait_for("the last line in the footer", lambda: position()[0] == "Ln 12000, Col 11", 20)
        wait_for("the last number", lambda: gutter()[-1:] == ["12000"], 10)
        _, (x, _, _, _) = ed.view()
        self.assertGreater(x, 50)
        ed.screenshot("five-digits")


if __name__ == "__main__":
    unittest.main()
