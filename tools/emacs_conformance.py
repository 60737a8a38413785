#!/usr/bin/env python3
"""Runs the Emacs editing cases (tests/data/emacs/) in GNU Emacs as an oracle.

Each case that batch mode can express is replayed in one `emacs-nox -Q --batch` run: the text
with point and mark is put into a buffer in transient-mark mode, the kill ring, the search ring
and the clipboard (offered once through interprogram-paste-function) are filled from
setup.txt, and the keys run as a keyboard macro. A search still open at the end is closed with
RET, and the point is compared with the end of the match this editor selected. The text, point, active region and newest kill
are compared with what the case expects of this editor. A difference that is not listed in
tests/data/emacs/intended-differences.txt (one "case-name: reason" per line) fails the run.

Exit status: 0 when every difference is intended, 1 otherwise, 77 when emacs-nox is missing.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from editing_cases import parse_marked, read

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASES = os.path.join(ROOT, "tests", "data", "emacs")
INTENDED = os.path.join(CASES, "intended-differences.txt")

# Key names of the notation that have another name in Emacs's kbd syntax.
NAMED = {
    "Space": "SPC", "Enter": "RET", "Tab": "TAB", "Backspace": "DEL", "Esc": "ESC",
    "Left": "<left>", "Right": "<right>", "Up": "<up>", "Down": "<down>",
    "Home": "<home>", "End": "<end>", "Delete": "<deletechar>", "F3": "<f3>", "F4": "<f4>",
}
# Keys whose Emacs command cannot run in batch mode or acts outside the buffer.
UNEXPRESSIBLE = {"Ctrl+Z", "Ctrl+X Ctrl+S", "Ctrl+X Ctrl+W", "Ctrl+X Ctrl+F", "Ctrl+X B",
                 "Ctrl+X Ctrl+B", "Ctrl+X K", "Ctrl+X Ctrl+C", "Ctrl+H B", "Ctrl+V", "Alt+V",
                 "Ctrl+X Q"}





def stroke_to_kbd(stroke):
    """A canonical stroke ("Ctrl+X", "Alt+<", "Shift+A") in Emacs's kbd syntax, or None."""
    prefix, shift = "", False
    for mod, emacs in (("Ctrl+", "C-"), ("Alt+", "M-"), ("Shift+", "")):
        if stroke.startswith(mod) and len(stroke) > len(mod):
            stroke = stroke[len(mod):]
            prefix += emacs
            shift = shift or mod == "Shift+"
    if stroke in NAMED:
        return prefix + NAMED[stroke]
    if len(stroke) == 1:
        return prefix + (stroke if shift else stroke.lower())
    return None


def load(folder):
    setup = {}
    for line in read(os.path.join(folder, "setup.txt"), True).splitlines():
        if line and not line.startswith("#") and "=" in line:
            k, v = line.split("=", 1)
            setup[k] = v.replace("\\n", "\n").replace("\\t", "\t")
    keys = []
    for line in read(os.path.join(folder, "keys.txt")).splitlines():
        if not line.startswith("#"):
            keys.extend(line.split())
    return {
        "name": os.path.basename(folder),
        "before": parse_marked(read(os.path.join(folder, "before.txt"))),
        "after": parse_marked(read(os.path.join(folder, "after.txt"))),
        "keys": keys,
        "setup": setup,
    }


def why_not(case):
    """The reason batch mode cannot express a case, or None."""
    setup, keys = case["setup"], case["keys"]
    for name in ("visible-lines", "other-tab"):
        if name in setup:
            return "setup " + name + " has no batch-mode counterpart"
    ran = set(setup.get("expect-commands", "").split()) - {"minibuffer", "search", "paste", "kbd-macro"}
    if ran:
        return "the keys run " + " ".join(sorted(ran)) + ", which acts outside the buffer"
    if setup.get("expect-find-bar") == "shown" and not any(k in ("Ctrl+S", "Ctrl+R") for k in keys):
        return "the keys end inside the minibuffer, which batch mode would go on reading"
    # Group the keys into the sequences the bindings make of them.
    sequences, i = [], 0
    while i < len(keys):
        if keys[i] in ("Ctrl+X", "Ctrl+H", "Alt+G"):
            if i + 1 == len(keys):
                return "the keys end inside a pending sequence"
            sequences.append(keys[i] + " " + keys[i + 1])
            i += 2
        else:
            sequences.append(keys[i])
            i += 1
    for k in sequences:
        if k in UNEXPRESSIBLE:
            return k + " acts outside the buffer or waits for the terminal"
    if "Ctrl+G" in keys and any(k in ("Alt+G", "Alt+%", "Ctrl+Alt+%", "Alt+X") for k in keys):
        return "Ctrl+G in the minibuffer signals quit, which ends the keyboard macro"
    if "Ctrl+G" in keys[:-1]:
        return "Ctrl+G in a keyboard macro signals quit and ends the macro"
    # A search still open at the end is closed with Enter in Emacs (batch mode would wait for
    # input); the point must then be where this editor's selection puts the match's end.
    searching, backward = False, False
    for k in keys:
        if k in ("Ctrl+S", "Ctrl+R"):
            searching, backward = True, k == "Ctrl+R"
        elif searching and k in ("Enter", "Esc", "Ctrl+G"):
            searching = False
    case["close_search"] = ("backward" if backward else "forward") if searching else None
    if "Esc" in keys:
        return "Esc is a prefix key in Emacs"
    for k in keys:
        if stroke_to_kbd(k) is None:
            return "no kbd name for " + k
    return split_macro(case, sequences)


def split_macro(case, sequences):
    """A keyboard macro cannot be recorded inside execute-kbd-macro: the keys recorded run there
    as they ran while recording, last-kbd-macro is set to them, and the keys after the end run
    on. Sets case["macro"] (None without a recording) and case["after_macro"]; gives the reason
    a recording cannot be expressed so, or None."""
    case["macro"], case["after_macro"] = None, []
    start = next((i for i, k in enumerate(sequences) if k in ("Ctrl+X (", "F3")), None)
    if start is None:
        return None
    end = next((i for i in range(start + 1, len(sequences))
                if sequences[i] in ("Ctrl+X )", "F4", "Ctrl+X E")), None)
    if end is None:
        return "a keyboard macro is still being recorded at the end"
    recorded = sequences[start + 1:end]
    if start > 0 and (sequences[start - 1] in ("Ctrl+U", "-") or sequences[start - 1].isdigit()):
        return "an argument to the start of a recording has no counterpart once the recording is replayed"
    if any(k in ("Ctrl+X (", "F3") for k in sequences[end + 1:]):
        return "a second recording (appending to the macro) has no counterpart once recordings are replayed"
    if recorded and (recorded[-1] in ("Ctrl+U", "-") or recorded[-1].isdigit()):
        return "an argument to the end of a recording has no counterpart once the recording is replayed"
    if any(k in ("Ctrl+X (", "Ctrl+X )", "Ctrl+X E", "F4") for k in recorded):
        return "a macro key inside the recording"
    case["keys"] = [k for seq in sequences[:start] + recorded for k in seq.split(" ")]
    case["macro"] = " ".join(stroke_to_kbd(k) for seq in recorded for k in seq.split(" "))
    rest = sequences[end + 1:]
    if sequences[end] == "Ctrl+X E":
        rest = ["Ctrl+X E"] + rest  # ends the recording and runs the macro
    case["after_macro"] = [k for seq in rest for k in seq.split(" ")]
    if any(k in ("Ctrl+S", "Ctrl+R") for k in recorded) and "Ctrl+U 0" in " ".join(rest):
        return ("a failing search ends a macro by ringing the bell, which batch mode only "
                "prints, so a run until failure would never end")
    return None


ELISP = r"""
(require 'json)
(transient-mark-mode 1)
;; Commands that Emacs ships disabled (asking first) run here at once, as in this editor.
(dolist (c '(upcase-region downcase-region)) (put c 'disabled nil))
(setq interprogram-cut-function nil interprogram-paste-function nil
      select-enable-clipboard nil kill-do-not-save-duplicates nil)
(defun tamsor-case (name text point mark active ring search clipboard keys macro after)
  ;; A case that ended with a pending prefix argument must not leak it into the next.
  (setq prefix-arg nil current-prefix-arg nil last-prefix-arg nil)
  (internal-pop-keymap universal-argument-map 'overriding-terminal-local-map)
  (switch-to-buffer (get-buffer-create name))
  (fundamental-mode)
  (erase-buffer)
  (insert text)
  (goto-char (1+ point))
  (setq kill-ring ring kill-ring-yank-pointer ring search-ring search)
  ;; Text another program put on the clipboard: offered once, as a new clipboard content is.
  (let ((offered nil))
    (setq interprogram-paste-function
          (lambda () (unless offered (setq offered t) clipboard))))
  (deactivate-mark)
  ;; A selection made by other means is an active region in Emacs.
  (when mark (if active (push-mark (1+ mark) t t) (set-marker (mark-marker) (1+ mark))))
  (setq last-command nil this-command nil kmacro-counter 0 last-kbd-macro nil)
  (let ((failure nil))
    ;; A recorded macro: its keys ran in `keys'; it becomes the last macro, then `after' runs.
    (condition-case err (progn (execute-kbd-macro (kbd keys))
                               (when macro
                                 (setq last-kbd-macro (kbd macro))
                                 (execute-kbd-macro (kbd after))))
      (error (setq failure (error-message-string err)))
      (quit (setq failure "quit")))
    (princ (json-encode
            (list (cons 'name name) (cons 'text (buffer-string)) (cons 'point (1- (point)))
                  (cons 'mark (and (region-active-p) (1- (mark))))
                  (cons 'kill (car kill-ring)) (cons 'error failure))))
    (princ "\n"))
  (kill-buffer name))
"""


def elisp_string(s):
    return json.dumps(s, ensure_ascii=False)


def main():
    emacs = shutil.which("emacs-nox") or shutil.which("emacs")
    if not emacs:
        print("emacs-nox is not installed: conformance not checked", file=sys.stderr)
        return 77
    intended = {}
    if os.path.exists(INTENDED):
        for line in read(INTENDED).splitlines():
            if line.strip() and not line.startswith("#"):
                name, _, reason = line.partition(":")
                intended[name.strip()] = reason.strip()

    cases, skipped = [], []
    for entry in sorted(os.listdir(CASES)):
        folder = os.path.join(CASES, entry)
        if not os.path.isdir(folder):
            continue
        case = load(folder)
        reason = why_not(case)
        if reason:
            skipped.append((case["name"], reason))
        else:
            cases.append(case)

    forms = [ELISP]
    for case in cases:
        text, point, anchor = case["before"]
        setup = case["setup"]
        ring = []
        i = 0
        while "ring.%d" % i in setup:
            ring.append(setup["ring.%d" % i])
            i += 1
        mark = setup.get("mark")
        if anchor is not None:
            mark = anchor
        kbd = " ".join(stroke_to_kbd(k) for k in case["keys"])
        after = " ".join(stroke_to_kbd(k) for k in case["after_macro"])
        if case["close_search"]:
            if case["macro"]:
                after += " RET"
            else:
                kbd += " RET"
        search = setup.get("find-text")
        forms.append("(tamsor-case %s %s %d %s %s (list %s) (list %s) %s %s %s %s)" % (
            elisp_string(case["name"]), elisp_string(text), point,
            "nil" if mark is None else str(int(mark)), "t" if anchor is not None else "nil",
            " ".join(elisp_string(r) for r in ring),
            elisp_string(search) if search else "",
            elisp_string(setup["clipboard"]) if "clipboard" in setup else "nil",
            elisp_string(kbd),
            elisp_string(case["macro"]) if case["macro"] else "nil", elisp_string(after)))

    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "cases.el")
        with open(script, "w", encoding="utf-8") as f:
            f.write(";; -*- coding: utf-8; lexical-binding: t -*-\n" + "\n".join(forms) + "\n")
        if os.environ.get("TAMSOR_KEEP_EL"):
            shutil.copy(script, os.environ["TAMSOR_KEEP_EL"])
        run = subprocess.run([emacs, "-Q", "--batch", "-l", script], capture_output=True,
                             text=True, encoding="utf-8", timeout=120, stdin=subprocess.DEVNULL)
    results = {}
    for line in run.stdout.splitlines():
        line = line.strip().lstrip("\a")  # a refused key rings the bell on stdout
        if line.startswith("{"):
            r = json.loads(line)
            results[r["name"]] = r

    unlisted, agreed, listed_agree = [], 0, []
    for case in cases:
        name = case["name"]
        r = results.get(name)
        want_text, want_point, want_anchor = case["after"]
        if case["close_search"]:
            # Enter leaves the point at the match's end (its start searching backwards) and
            # no region.
            if case["close_search"] == "backward" and want_anchor is not None:
                want_point = min(want_point, want_anchor)
            want_anchor = None
        if r is None:
            diff = "Emacs gave no result (%s)" % run.stderr.strip().splitlines()[-1:]
        else:
            problems = []
            if r["text"] != want_text:
                problems.append("text %r, expected %r" % (r["text"], want_text))
            if r["point"] != want_point:
                problems.append("point %d, expected %d" % (r["point"], want_point))
            want_mark = want_anchor if want_anchor is not None and want_anchor != want_point else None
            if r["mark"] is not None and r["mark"] == r["point"]:
                r["mark"] = None
            if r["mark"] != want_mark:
                problems.append("active mark %s, expected %s" % (r["mark"], want_mark))
            kill = case["setup"].get("expect-ring.0")
            if kill is not None and r["kill"] != kill:
                problems.append("newest kill %r, expected %r" % (r["kill"], kill))
            # An error Emacs signals (end of buffer, empty kill ring...) is its way of
            # refusing; only the resulting buffer counts.
            diff = "; ".join(problems)
            if problems and r["error"]:
                diff += " (Emacs signalled: %s)" % r["error"]
        if not diff:
            agreed += 1
            if name in intended:
                listed_agree.append(name)
            continue
        if name in intended:
            print("intended  %s: %s\n          (%s)" % (name, diff, intended[name]))
        else:
            unlisted.append(name)
            print("DIFFERS   %s: %s" % (name, diff))
    for name, reason in skipped:
        print("skipped   %s: %s" % (name, reason))
    for name in listed_agree:
        print("note      %s is listed as a difference but now agrees with Emacs" % name)
    print("%d cases agree with GNU Emacs, %d differ as intended, %d differ unlisted, %d skipped"
          % (agreed, len(cases) - agreed - len(unlisted), len(unlisted), len(skipped)))
    return 1 if unlisted else 0


if __name__ == "__main__":
    sys.exit(main())
