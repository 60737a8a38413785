#!/usr/bin/env python3
"""Runs the Vim editing cases of tests/data/vim in real Vim 9 and reports where Vim ends with
a different text or caret than the case expects.

Every difference must be listed, with its reason, in tests/data/vim/intended-differences.txt
("case-name: reason" lines, "#" comments); an unlisted difference makes the exit status 1.
Cases that ask the application for something (save, close, find) are not run: Vim would
really write or quit. Listed cases that now agree are reported so the list can shrink.

Usage: tools/vim_conformance.py [--vim PATH] [--verbose] [CASE...]
Exit status: 0 all agree or differ as listed, 1 an unlisted difference, 77 no Vim.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from editing_cases import parse_marked, read

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASES = os.path.join(ROOT, "tests", "data", "vim")
INTENDED = os.path.join(CASES, "intended-differences.txt")

NAMED = {
    "Esc": "\\<Esc>",
    "Enter": "\\<CR>",
    "Space": " ",
    "Tab": "\\<Tab>",
    "Backspace": "\\<BS>",
    "Delete": "\\<Del>",
    "Insert": "\\<Insert>",
    "Home": "\\<Home>",
    "End": "\\<End>",
    "PageUp": "\\<PageUp>",
    "PageDown": "\\<PageDown>",
    "Left": "\\<Left>",
    "Right": "\\<Right>",
    "Up": "\\<Up>",
    "Down": "\\<Down>",
}





def row_col(text, pos):
    before = text[:pos]
    row = before.count("\n")
    col = pos - (before.rfind("\n") + 1)
    return row, col


def vim_keys(strokes):
    out = []
    for stroke in strokes:
        ctrl = stroke.startswith("Ctrl+")
        rest = stroke[5:] if ctrl else stroke
        shift = rest.startswith("Shift+") and len(rest) > 6
        key = rest[6:] if shift else rest
        if ctrl:
            out.append("\\<C-%s>" % (key.lower() if len(key) == 1 else key))
        elif key in NAMED:
            out.append(NAMED[key] if not shift else "\\<S-%s>" % NAMED[key][3:-1])
        elif len(key) == 1 and key.isalpha():
            out.append(key.upper() if shift else key.lower())
        else:
            out.append(key.replace("\\", "\\\\").replace('"', '\\"'))
    return "".join(out)


def vim_string(s):
    return "'" + s.replace("'", "''") + "'"


def load_case(folder):
    setup = {}
    for line in read(os.path.join(folder, "setup.txt"), optional=True).splitlines():
        if line and not line.startswith("#") and "=" in line:
            k, v = line.split("=", 1)
            setup[k] = v
    keys = []
    for line in read(os.path.join(folder, "keys.txt")).splitlines():
        if not line.startswith("#"):
            keys.extend(line.split())
    return {
        "before": parse_marked(read(os.path.join(folder, "before.txt"))),
        "after": parse_marked(read(os.path.join(folder, "after.txt"))),
        "keys": keys,
        "setup": setup,
    }


def unescape(v):
    out, i = [], 0
    while i < len(v):
        if v[i] == "\\" and i + 1 < len(v):
            out.append("\n" if v[i + 1] == "n" else v[i + 1])
            i += 2
        else:
            out.append(v[i])
            i += 1
    return "".join(out)


def run_vim(vim, case, work):
    text, caret, anchor = case["before"]
    rows = text.split("\n")
    with open(os.path.join(work, "in.txt"), "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(rows) + "\n")
    # A case that starts in a mode gets there by keys: i at the caret, or the visual key at
    # the anchor and a jump to the head.
    mode = case["setup"].get("mode", "normal")
    prefix = ""
    start = caret
    if mode == "insert":
        prefix = "i"
    elif mode.startswith("visual"):
        start = anchor if anchor is not None else caret
        head_row, head_col = row_col(text, caret)
        prefix = {"visual": "v", "visual-line": "V", "visual-block": "\\<C-v>"}[mode]
        prefix += "\\<Cmd>call setcursorcharpos(%d, %d)\\<CR>" % (head_row + 1, head_col + 1)
    row, col = row_col(text, start)
    script = [
        "set nocompatible encoding=utf-8 fileformat=unix nofixendofline",
        "set tabstop=8 shiftwidth=8 noexpandtab noautoindent nowrapscan",
        "set backspace=indent,eol,start",
        "set lines=26 window=25 scrolloff=0 startofline",
        "edit! %s" % os.path.join(work, "in.txt"),
        "call setcursorcharpos(%d, %d)" % (row + 1, col + 1),
    ]
    setup = case["setup"]
    if "register" in setup:
        value = unescape(setup["register"]) * int(setup.get("register-repeat", "1"))
        kind = {"visual-line": "V", "visual-block": "b"}.get(setup.get("register-kind", ""), "v")
        parts = value.split("\n")
        script.append("call setreg('\"', [%s], '%s')" % (", ".join(vim_string(p) for p in parts),
                                                       kind))
    script += [
        # Fed as typed keys, so that every command is its own undo step as it is for a user
        # (one :normal would make all of them one step).
        'call feedkeys("%s", "ntx")' % (prefix + vim_keys(case["keys"])),
        "call writefile(getline(1, '$'), '%s', 'b')" % os.path.join(work, "out.txt"),
        "call writefile([line('.') . ' ' . charcol('.')], '%s')" % os.path.join(work, "pos.txt"),
        "qa!",
    ]
    with open(os.path.join(work, "script.vim"), "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    subprocess.run([vim, "-N", "-u", "NONE", "-i", "NONE", "-n", "-es", "-S",
                    os.path.join(work, "script.vim")],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=False)
    with open(os.path.join(work, "out.txt"), encoding="utf-8", newline="") as f:
        out = f.read()
    with open(os.path.join(work, "pos.txt"), encoding="utf-8") as f:
        line, charcol = (int(x) for x in f.read().split())
    return out, line - 1, max(charcol - 1, 0)


def short(s, limit=60):
    r = repr(s)
    return r if len(r) <= limit else r[:limit] + "...(%d characters)" % len(s)


def compare(case, got):
    """The differences between the case's expectation and what Vim did, as text."""
    text, caret, anchor = case["after"]
    out, line, col = got
    problems = []
    if out != text:
        problems.append("text %s, Vim %s" % (short(text), short(out)))
    # The caret is compared only where the case ends in normal mode with no selection: Vim's
    # :normal ends a pending insert or visual mode itself.
    mode = case["setup"].get("expect-mode", "normal")
    if mode == "normal" and anchor is None and out == text:
        want = row_col(text, caret)
        if want != (line, col):
            problems.append("caret row %d col %d, Vim row %d col %d" % (want + (line, col)))
    return problems


def load_intended():
    listed = {}
    if os.path.exists(INTENDED):
        for line in read(INTENDED).splitlines():
            line = line.strip()
            if line and not line.startswith("#") and ":" in line:
                name, reason = line.split(":", 1)
                listed[name.strip()] = reason.strip()
    return listed


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--vim", default=shutil.which("vim"))
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("cases", nargs="*")
    args = ap.parse_args()
    if not args.vim:
        print("vim not found: install it with scripts/setup", file=sys.stderr)
        return 77
    listed = load_intended()
    names = args.cases or sorted(
        d for d in os.listdir(CASES) if os.path.isdir(os.path.join(CASES, d)))
    unlisted, agreeing_listed, skipped = [], [], []
    for name in names:
        case = load_case(os.path.join(CASES, name))
        if "expect-commands" in case["setup"]:
            skipped.append(name)
            continue
        with tempfile.TemporaryDirectory(prefix="tamsor-vim-") as work:
            try:
                problems = compare(case, run_vim(args.vim, case, work))
            except (OSError, ValueError, subprocess.TimeoutExpired) as e:
                problems = ["Vim gave no result (%s)" % e]
        if not problems:
            if name in listed:
                agreeing_listed.append(name)
            elif args.verbose:
                print("same      %s" % name)
        elif name in listed:
            if args.verbose:
                print("intended  %s: %s (%s)" % (name, "; ".join(problems), listed[name]))
        else:
            unlisted.append(name)
            print("DIFFERS   %s: %s" % (name, "; ".join(problems)))
    for name in agreeing_listed:
        print("agrees now, listed as intended: %s" % name)
    print("%d cases, %d not run (application commands), %d listed differences, %d unlisted" %
          (len(names), len(skipped), len([n for n in names if n in listed]), len(unlisted)))
    return 1 if unlisted else 0


if __name__ == "__main__":
    sys.exit(main())
