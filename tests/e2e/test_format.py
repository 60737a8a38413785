"""The format window typed into under Wine: a compact JSON file formatted with two spaces, an
invalid edit refused, Ctrl+Enter applied as one undo step, Esc, F6 while open; an XML file with
a DOCTYPE refused; JSONL records (the caret's line, blank lines skipped, the record title, a
changed record written back as one compact line); the window of a tab that closed."""
import json
import re
import unittest

import command_ids as ids
from harness import APP, start_on_file as start, wait_for

APPLY, CLOSE, PREVIOUS, NEXT = 9201, 9202, 9203, 9204
CLOSE_TAB = ids.kCmdCloseTab
LANGUAGE_PLAIN_TEXT = ids.kCmdLanguageFirst
EDITOR = 0  # the format window's editor has no control id of its own
JSON_TITLE = "Tamsor Editor · JSON整形編集"


def lf(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


class FormatWindow(unittest.TestCase):
    def windows(self, ed):
        """The X windows of format windows on screen."""
        return ed.wine.xdotool("search", "--name", "整形編集|JSONL レコード").split()

    def format_title(self, ed):
        ids = self.windows(ed)
        return ed.wine.xdotool("getwindowname", ids[0]) if ids else None

    def wait_format_title(self, ed, title):
        wait_for(f"the format window {title!r} (now {self.format_title(ed)!r})",
                 lambda: self.format_title(ed) == title, 15)

    def format_text(self, ed):
        code, out = ed.wine.probe("formattext")
        self.assertEqual(code, 0, "no format window")
        return lf(out)

    def format_keys(self, ed, *keys):
        # A click into the editor, as a user does: Wine activates a window on a click even when
        # the X focus is on it already.
        self.click_format(ed, EDITOR)
        wait_for("the format window's editor focused",
                 lambda: "active=TamsorFormatWindow focus=RichEdit50W" in ed.wine.probe("state")[1], 10)
        ed.wine.xdotool("key", "--clearmodifiers", *keys)

    def format_type(self, ed, text):
        self.format_keys(ed, "ctrl+a")
        ed.wine.xdotool("type", "--delay", "20", text)

    def click_format(self, ed, control_id):
        code, out = ed.wine.probe("formatcenter", str(control_id))
        self.assertEqual(code, 0, f"no visible format window control {control_id}")
        x, y, _ = out.split()
        ed.wine.xdotool("mousemove", x, y)
        ed.wine.xdotool("click", "1")

    def button_state(self, ed, control_id):
        code, out = ed.wine.probe("formatcenter", str(control_id))
        return out.split()[2] if code == 0 else None

    def wait_closed(self, ed):
        wait_for("the format window to close", lambda: not self.windows(ed), 10)

    def test_json_xml_jsonl_and_a_closed_tab(self):
        compact = b'{"b":1,"a":[ ],"s":"\\u00e9\\/"}'
        ed, doc = start(self, b"[editor]\nkey_mode=Windows\n", "data.json", compact)

        # F6: the JSON window with two-space indentation, and its record buttons hidden.
        ed.key("F6")
        self.wait_format_title(ed, JSON_TITLE)
        wait_for("the formatted text", lambda: self.format_text(ed) ==
                 '{\n  "b": 1,\n  "a": [],\n  "s": "\\u00e9\\/"\n}', 10)
        self.assertIsNone(self.button_state(ed, NEXT))
        self.assertEqual(self.button_state(ed, APPLY), "enabled")
        ed.screenshot("json-format-window")

        # F6 in the main window while it is open brings it to the front; no second window.
        ed.key("F6")
        wait_for("the format window in front",
                 lambda: "active=TamsorFormatWindow" in ed.wine.probe("state")[1], 10)
        self.assertEqual(len(self.windows(ed)), 1)

        # An invalid edit: the message, and the window keeps the edit.
        self.format_type(ed, '{"b": ')
        self.format_keys(ed, "ctrl+Return")
        caption, message = ed.wait_dialog()
        self.assertEqual(caption, "反映できません")
        self.assertTrue(message.startswith("整形された内容にエラーがあります: "), message)
        self.assertGreater(len(message), len("整形された内容にエラーがあります: "))
        ed.answer("Return", caption="反映できません")
        self.assertEqual(self.format_title(ed), JSON_TITLE)
        self.assertEqual(self.format_text(ed), '{"b": ')
        self.assertEqual(ed.text(), compact.decode())

        # Ctrl+Enter applies the edit as the user left it, marks the document and closes.
        self.format_type(ed, '{"b": 2}')
        self.format_keys(ed, "ctrl+Return")
        self.wait_closed(ed)
        wait_for("the applied text", lambda: ed.text() == '{"b": 2}', 10)
        self.assertEqual(ed.tab_items(), [("data.json *", True)])
        self.assertIn(" •", ed.title())

        # One Ctrl+Z in the source view restores the previous text.
        ed.focus()
        ed.wait_text_focus()
        ed.key("ctrl+z")
        wait_for("the text restored", lambda: ed.text() == compact.decode(), 10)

        # Esc closes without applying.
        ed.key("F6")
        self.wait_format_title(ed, JSON_TITLE)
        self.format_type(ed, "[1]")
        self.format_keys(ed, "Escape")
        self.wait_closed(ed)
        self.assertEqual(ed.text(), compact.decode())

        # XML with a document type declaration cannot be formatted.
        xml = ed.write("dtd.xml", b'<?xml version="1.0"?>\n<!DOCTYPE r>\n<r/>\n')
        ed.drop(xml)
        wait_for("the XML tab", lambda: ed.tabs() == 2, 10)
        ed.wait_text_focus()
        ed.key("F6")
        self.assertEqual(ed.wait_dialog(),
                         (APP, "整形できません: DTD is not supported in formatted mode"))
        ed.answer()
        self.assertEqual(self.windows(ed), [])

        # JSONL: the caret on line 4 shows record 4; the next record skips the blank line 5.
        records = [b'{"n":1}', b'{"n":2}', b'{"n":3}', b'{"n":4,"t":"four"}', b"  ",
                   b'{"n":6}', b'{"n":7}']
        jsonl = ed.write("log.jsonl", b"\r\n".join(records) + b"\r\n")
        ed.drop(jsonl)
        wait_for("the JSONL tab", lambda: ed.tabs() == 3, 10)
        ed.wait_text_focus()
        ed.key("ctrl+Home", "Down", "Down", "Down")
        ed.key("F6")
        self.wait_format_title(ed, "Tamsor Editor · JSONL整形編集")
        self.assertEqual(self.format_text(ed), '{\n  "n": 4,\n  "t": "four"\n}')
        self.assertEqual(self.button_state(ed, NEXT), "enabled")
        self.assertEqual(self.button_state(ed, PREVIOUS), "enabled")
        ed.screenshot("jsonl-record-4")
        self.click_format(ed, NEXT)
        self.wait_format_title(ed, "Tamsor Editor · JSONL レコード 6")
        self.assertEqual(self.format_text(ed), '{\n  "n": 6\n}')

        # A changed record and "次のレコード": the question; Yes writes it back as one compact
        # line (CR LF kept between all lines) and moves on.
        self.format_type(ed, '{\n"n": 66,\n"x": [1, 2]\n}')
        self.click_format(ed, NEXT)
        self.assertEqual(ed.wait_dialog(),
                         ("JSONL", "現在のレコードに変更があります。反映して移動しますか？"))
        ed.answer("Return", caption="JSONL")  # Yes is the default button
        self.wait_format_title(ed, "Tamsor Editor · JSONL レコード 7")
        self.assertEqual(self.format_text(ed), '{\n  "n": 7\n}')
        want = b"\r\n".join(records[:5] + [b'{"n":66,"x":[1,2]}'] + records[6:]) + b"\r\n"
        wait_for("the record written back", lambda: ed.text().encode() == want, 10)
        # On the last record "次のレコード" does nothing.
        self.click_format(ed, NEXT)
        self.assertEqual(self.format_title(ed), "Tamsor Editor · JSONL レコード 7")
        self.assertEqual(ed.dialogs(), [])
        self.click_format(ed, CLOSE)
        self.wait_closed(ed)
        ed.key("ctrl+s")
        wait_for("the JSONL file saved", lambda: ed.read("log.jsonl") == want, 10)

        # The window of a tab that closes stays with its text but applies nowhere.
        xml_ok = ed.write("ok.xml", b"<r><c/></r>")
        ed.drop(xml_ok)
        wait_for("the XML tab", lambda: ed.tabs() == 4, 10)
        ed.wait_text_focus()
        # Applying the formatted text unchanged replaces the compact document's text by it.
        ed.key("F6")
        self.wait_format_title(ed, "Tamsor Editor · XML整形編集")
        self.assertEqual(self.format_text(ed), "<r>\n  <c></c>\n</r>")
        self.format_keys(ed, "ctrl+Return")
        self.wait_closed(ed)
        wait_for("the formatted XML applied", lambda: lf(ed.text()) == "<r>\n  <c></c>\n</r>", 10)
        self.assertEqual(ed.tab_items()[3], ("ok.xml *", True))
        ed.focus()
        ed.wait_text_focus()
        ed.key("ctrl+s")
        wait_for("ok.xml saved", lambda: ed.tab_items()[3] == ("ok.xml", True), 10)
        saved = ed.read("ok.xml")
        self.assertEqual(lf(saved.decode()), "<r>\n  <c></c>\n</r>")

        ed.focus()
        ed.wait_text_focus()
        ed.key("F6")
        self.wait_format_title(ed, "Tamsor Editor · XML整形編集")
        ed.command(CLOSE_TAB)  # the menu's close command, the format window staying in front
        wait_for("the XML tab closed", lambda: ed.tabs() == 3, 10)
        # Formatting the indented text copies its white space and adds the printer's own.
        shown = "<r>\n  \n  <c></c>\n\n</r>"
        self.assertEqual(self.format_text(ed), shown)
        self.assertEqual(self.button_state(ed, APPLY), "disabled")
        self.format_keys(ed, "ctrl+Return")
        self.assertEqual(ed.wait_dialog(), ("反映できません",
                                            "このウィンドウのタブは閉じられています。内容は反映できません。"))
        ed.answer("Return", caption="反映できません")
        self.format_keys(ed, "Escape")
        self.wait_closed(ed)
        self.assertEqual(ed.read("ok.xml"), saved)
        # Nothing else changed in the other tabs.
        self.assertEqual([t for t, _ in ed.tab_items()], ["data.json *", "dtd.xml", "log.jsonl"])

        # Applying without a change to a document already in that form leaves it clean.
        pretty = ed.write("pretty.json", b'{\n  "a": [\n    1\n  ]\n}\n')
        ed.drop(pretty)
        wait_for("the pretty JSON tab", lambda: ed.tabs() == 4, 10)
        ed.wait_text_focus()
        ed.key("F6")
        self.wait_format_title(ed, JSON_TITLE)
        self.format_keys(ed, "ctrl+Return")
        self.wait_closed(ed)
        self.assertEqual(ed.tab_items()[3], ("pretty.json", True))
        self.assertNotIn("•", ed.title())

        # The tab's language changed under an open window: applying is refused.
        ed.focus()
        ed.wait_text_focus()
        ed.key("F6")
        self.wait_format_title(ed, JSON_TITLE)
        ed.command(LANGUAGE_PLAIN_TEXT)
        wait_for("the language changed", lambda: ed.tab_items()[3] == ("pretty.json", True), 10)
        self.format_type(ed, "[2]")
        self.format_keys(ed, "ctrl+Return")
        self.assertEqual(ed.wait_dialog(), ("反映できません",
                                            "このウィンドウのタブは言語または表示が変わりました。内容は反映できません。"))
        ed.answer("Return", caption="反映できません")
        self.format_keys(ed, "Escape")
        self.wait_closed(ed)
        self.assertEqual(lf(ed.text()), '{\n  "a": [\n    1\n  ]\n}\n')


if __name__ == "__main__":
    unittest.main()
