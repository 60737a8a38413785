"""CSV and TSV documents as a grid: the grid shows the rows, a double click opens the cell
editor, Enter, Tab and Esc commit, move on and discard, and Ctrl+S saves the text with the
edited cells and every other byte as it was; F6 switches between the grid and the text."""
import unittest

import command_ids as ids
from harness import TITLE_SUFFIX, Editor, wait_for, winpath

WINDOWS_KEYS = b"[editor]\nkey_mode=Windows\n"
CMD_THEME = ids.kCmdToggleTheme
DARK_GRID = (27, 30, 34)
# The chrome's strip and pressed colours, which the header and the selection bar take.
DARK_STRIP, LIGHT_STRIP = (30, 32, 35), (238, 237, 232)
DARK_PRESSED, LIGHT_PRESSED = (62, 78, 91), (203, 222, 228)

# Unneeded quotes, a blank line, a short row, CR LF inside quotes, a lone LF inside quotes in a
# CR LF file and no final line break: none of them may change when a cell is edited.
CSV = (b'name,"qty",note\r\n"apple",3,"red, round"\r\n\r\npear,5\r\n'
       b'"multi\r\nline",7,x\r\nlast,9,"lf\nend"')
GRID = [["name", "qty", "note"], ["apple", "3", "red, round"], ["pear", "5", ""],
        ["multi\\nline", "7", "x"], ["last", "9", "lf\\nend"]]
EDITED = (b'name,"qty",note\r\n"apple",3,green\r\n\r\nPEAR,6,new\r\n'
          b'"multi\r\nline",7,x\r\nlast,9,"lf\nend"')


class Grid:
    """The table view as the probe reads it."""

    def __init__(self, ed):
        self.ed = ed

    def read(self, rows=0):
        code, out = self.ed.wine.probe("grid", str(rows))
        if code != 0:
            return None
        lines = out.rstrip("\r\n").split("\n")
        count, columns, top = (int(v) for v in lines[0].split("\t"))
        captions = [c.rsplit(":", 1) for c in lines[1].rstrip("\r").split("\t")] if columns else []
        cells = [line.rstrip("\r").split("\t") for line in lines[2:2 + rows]]
        return {"rows": count, "top": top, "captions": [c for c, _ in captions],
                "widths": [int(w) for _, w in captions], "cells": cells}

    def wait(self, what, predicate, rows=0, timeout=20):
        return wait_for(what, lambda: (g := self.read(rows)) and predicate(g) and g, timeout)

    def double_click(self, row, col):
        code, out = self.ed.wine.probe("cell", str(row), str(col))
        self.ed.test.assertEqual(code, 0, f"no cell {row}, {col} in the grid")
        x, y = out.split()
        self.ed.focus()
        self.ed.wine.xdotool("mousemove", x, y)
        self.ed.wine.xdotool("click", "--repeat", "2", "--delay", "60", "1")

    def editor(self):
        """The open cell editor as (selection start, selection end, text), or None."""
        code, out = self.ed.wine.probe("celledit")
        if code != 0:
            return None
        start, end, _, _, text = out.rstrip("\r\n").split("\t", 4)
        return int(start), int(end), text

    def wait_editor(self, text):
        return wait_for(f"the cell editor holding {text!r} (now {self.editor()!r})",
                        lambda: (e := self.editor()) and e[2] == text and e, 10)

    def wait_no_editor(self):
        wait_for("the cell editor to close", lambda: self.editor() is None, 10)


def start_on_table(test, name, data):
    ed = Editor(test)
    ed.write("tamsor-editor.ini", WINDOWS_KEYS)
    doc = ed.write(name, data)
    ed.start(doc)
    ed.main_window()
    ed.wait_title(winpath(doc) + TITLE_SUFFIX)
    wait_for("the table view", lambda: (v := ed.view()) and v[0] == "SysListView32", 60)
    return ed, doc, Grid(ed)


class TableView(unittest.TestCase):
    def test_cells_edited_in_the_grid_are_saved_with_every_other_byte_kept(self):
        ed, doc, grid = start_on_table(self, "fruit.csv", CSV)
        clean, dirty = winpath(doc) + TITLE_SUFFIX, winpath(doc) + " •" + TITLE_SUFFIX
        g = grid.wait("the rows in the grid", lambda g: g["rows"] == 5, rows=5)
        self.assertEqual(g["captions"], ["A", "B", "C"])
        self.assertEqual(g["widths"], [140, 140, 140])
        self.assertEqual(g["cells"], GRID)
        ed.screenshot("csv-grid")

        # Esc discards what was typed; the document stays clean.
        grid.double_click(2, 0)
        self.assertEqual(grid.wait_editor("pear"), (0, 4, "pear"))  # all of it selected
        ed.wine.xdotool("type", "--delay", "30", "zzz")
        grid.wait_editor("zzz")
        ed.key("Escape")
        grid.wait_no_editor()
        self.assertEqual(grid.read(5)["cells"][2], ["pear", "5", ""])
        # Enter on an unchanged cell stores nothing.
        grid.double_click(0, 1)
        grid.wait_editor("qty")
        ed.key("Return")
        grid.wait_no_editor()
        self.assertEqual(ed.title(), clean)

        # Typing and Enter stores the cell and marks the document.
        grid.double_click(1, 2)
        self.assertEqual(grid.wait_editor("red, round"), (0, 10, "red, round"))
        ed.wine.xdotool("type", "--delay", "30", "green")
        grid.wait_editor("green")
        ed.screenshot("cell-editor")
        ed.key("Return")
        grid.wait_no_editor()
        ed.wait_title(dirty)
        self.assertEqual(grid.read(5)["cells"][1], ["apple", "3", "green"])

        # Tab stores the cell and opens the next column; beyond the short row's end the row is
        # padded; Tab on the last column opens nothing.
        grid.double_click(2, 0)
        grid.wait_editor("pear")
        ed.wine.xdotool("type", "--delay", "30", "PEAR")
        grid.wait_editor("PEAR")
        ed.key("Tab")
        self.assertEqual(grid.wait_editor("5"), (0, 1, "5"))
        ed.wine.xdotool("type", "--delay", "30", "6")
        grid.wait_editor("6")
        ed.key("Tab")
        grid.wait_editor("")
        ed.wine.xdotool("type", "--delay", "30", "new")
        grid.wait_editor("new")
        ed.key("Tab")
        grid.wait_no_editor()
        self.assertEqual(grid.read(5)["cells"][2], ["PEAR", "6", "new"])

        ed.key("ctrl+s")
        ed.wait_title(clean)
        self.assertEqual(ed.read("fruit.csv"), EDITED)

        # F6: the text with the edited cells, nothing else changed, and no edit by itself.
        ed.key("F6")
        wait_for("the text view", lambda: (v := ed.view()) and v[0] == "RICHEDIT50W", 20)
        self.assertEqual(ed.text().replace("\r\n", "\n"), EDITED.decode().replace("\r\n", "\n"))
        self.assertEqual(ed.title(), clean)
        ed.screenshot("csv-as-text")
        ed.key("F6")
        g = grid.wait("the grid again", lambda g: g["rows"] == 5, rows=5)
        self.assertEqual(g["cells"][2], ["PEAR", "6", "new"])
        self.assertEqual(ed.title(), clean)

        # The grid follows the theme both ways, the cell editor too.
        kind, (x, y, width, height) = ed.view()
        empty = (x + width - 40, y + height - 20)  # below the rows, right of the columns
        background = lambda: tuple(ed.grab(*empty, 1, 1)[:3])
        # The header in the strip colour, right of its last column too; the selected row's bar
        # in the pressed colour (a point of row 0's last cell right of its text).
        header = lambda: tuple(ed.grab(x + width - 40, y + 4, 1, 1)[:3])
        first_header = lambda: tuple(ed.grab(x + 3, y + 4, 1, 1)[:3])
        code, out = ed.wine.probe("cell", "0", "2")
        self.assertEqual(code, 0)
        bar_x, bar_y = (int(v) for v in out.split())
        bar = lambda: ed.pixel(bar_x + 60, bar_y)
        self.assertEqual(background(), DARK_GRID)
        wait_for("the dark header", lambda: header() == DARK_STRIP and first_header() == DARK_STRIP, 10)
        ed.command(CMD_THEME)
        wait_for("a light grid", lambda: min(background()) > 200, 10)
        wait_for("the light header", lambda: header() == LIGHT_STRIP and first_header() == LIGHT_STRIP, 10)
        ed.screenshot("light-grid-after-dark")  # no glyph fragments of the dark header
        grid.double_click(0, 0)
        grid.wait_editor("name")
        ed.screenshot("light-grid")
        ed.key("Escape")
        grid.wait_no_editor()
        wait_for("the light selection bar", lambda: bar() == LIGHT_PRESSED, 10)
        ed.command(CMD_THEME)
        wait_for("a dark grid again", lambda: background() == DARK_GRID, 10)
        wait_for("the dark header again", lambda: header() == DARK_STRIP, 10)
        wait_for("the dark selection bar", lambda: bar() == DARK_PRESSED, 10)
        ed.screenshot("dark-grid-again")
        self.assertEqual(ed.dialogs(), [])

    def test_tsv_cell_with_a_tab_is_quoted(self):
        ed, doc, grid = start_on_table(self, "pairs.tsv", b"a\tb\nc\td\n")
        grid.wait("the rows in the grid", lambda g: g["rows"] == 2)
        grid.double_click(1, 1)
        grid.wait_editor("d")
        # A tab cannot be typed into the cell editor (Tab moves on): it arrives by pasting.
        ed.wine.probe("clipset", "x\ty")
        ed.key("ctrl+v")
        grid.wait_editor("x\ty")
        ed.key("Return")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+s")
        ed.wait_title(winpath(doc) + TITLE_SUFFIX)
        self.assertEqual(ed.read("pairs.tsv"), b'a\tb\nc\t"x\ty"\n')

    def test_25000_rows_show_20000_and_all_are_saved(self):
        rows = b"".join(b"%d,value %d\n" % (i, i) for i in range(25000))
        ed, doc, grid = start_on_table(self, "big.csv", rows)
        g = grid.wait("20000 rows in the grid", lambda g: g["rows"] == 20000, rows=1, timeout=120)
        self.assertEqual(g["cells"], [["0", "value 0"]])
        # The wheel over the grid scrolls it by rows.
        code, out = ed.wine.probe("cell", "5", "1")
        x, y = out.split()
        ed.wine.xdotool("mousemove", x, y)
        ed.wine.xdotool("click", "5")
        grid.wait("the grid scrolled by three rows", lambda g: g["top"] == 3)
        ed.wine.xdotool("click", "4")
        grid.wait("the grid back at the top", lambda g: g["top"] == 0)

        # The open cell editor moves with its cell, and out of sight above the grid when its row
        # scrolls out at the top; the wheel over the editor scrolls the grid.
        grid.double_click(5, 1)
        grid.wait_editor("value 5")
        editor_y = lambda: int(ed.wine.probe("celledit")[1].split("\t")[3])
        cell_y = lambda: int(ed.wine.probe("cell", "5", "1")[1].split()[1])
        before_editor, before_cell = editor_y(), cell_y()
        ed.wine.xdotool("click", "5")
        grid.wait("the grid scrolled under the editor", lambda g: g["top"] == 3)
        self.assertEqual(before_editor - editor_y(), before_cell - cell_y())
        ed.wine.xdotool("click", "5", "click", "5")
        grid.wait("the edited row scrolled out", lambda g: g["top"] == 9)
        self.assertLess(editor_y(), 0)
        ed.key("Escape")
        grid.wait_no_editor()
        ed.move_to(300, 400)
        ed.wine.xdotool("click", "4", "click", "4", "click", "4")
        grid.wait("the grid at the top again", lambda g: g["top"] == 0)

        # Ctrl+wheel over the grid zooms: the columns grow with the zoom.
        ed.wine.xdotool("keydown", "ctrl", "click", "4", "keyup", "ctrl")
        grid.wait("wider columns at 110 %", lambda g: g["widths"] == [154, 154])
        ed.screenshot("grid-zoomed")

        grid.double_click(0, 1)
        grid.wait_editor("value 0")
        ed.wine.xdotool("type", "--delay", "30", "zero")
        grid.wait_editor("zero")
        ed.key("Return")
        ed.wait_title(winpath(doc) + " •" + TITLE_SUFFIX)
        ed.key("ctrl+s")
        ed.wait_title(winpath(doc) + TITLE_SUFFIX, timeout=60)
        saved = ed.read("big.csv")
        self.assertEqual(saved, b"0,zero\n" + rows[rows.index(b"\n") + 1:])
        self.assertEqual(saved.count(b"\n"), 25000)


if __name__ == "__main__":
    unittest.main()
