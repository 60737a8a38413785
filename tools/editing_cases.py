"""Reading editing cases (tests/data/<mode>/<case>/) for the conformance scripts: the same
rules as src/port/editing_case.h and src/port/marked.h, with positions in code points."""

import os


def read(path, optional=False):
    """A case file's text without its one trailing line break."""
    if optional and not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    if text.endswith("\r\n"):
        text = text[:-2]
    elif text.endswith("\n"):
        text = text[:-1]
    return text


def parse_marked(written):
    """Marked text ("|" the caret, "^" the anchor, a backslash before either or before itself
    for the character) to (text with LF breaks, caret, anchor or None)."""
    written = written.replace("\r\n", "\n").replace("\r", "\n")
    text, caret, anchor = [], None, None
    i = 0
    while i < len(written):
        c = written[i]
        if c == "\\" and i + 1 < len(written) and written[i + 1] in "|^\\":
            text.append(written[i + 1])
            i += 2
            continue
        if c == "|":
            caret = len(text)
        elif c == "^":
            anchor = len(text)
        else:
            text.append(c)
        i += 1
    return "".join(text), caret or 0, anchor
