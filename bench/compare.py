#!/usr/bin/env python3
"""Times the editor's core operations beside reference tools on the same generated inputs.

Usage: bench/compare.py [--mib N] [--runs N] [--colour-only]
Builds nothing: run `cmake --preset bench && cmake --build --preset bench` first. Each figure is
the best wall time of N whole-process runs (reading the input included on both sides), so the
ratio compares like with like. A reference tool that is not installed is reported as missing.

The colouring pass is too short for whole-process timing: there both sides time the pass alone
in the same run, best of 20, on the same 128 KiB text of each token set: the editor through
`tamsor-ops colour-*` (scan text and every token's matches, at most 1200 each, as UTF-16 spans)
and Python's `re` with the same six patterns (ASCII classes, as RE2 reads them).
"""
import argparse
import csv
import itertools
import re
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OPS = os.path.join(HERE, "..", "build", "bench", "bench", "tamsor-ops")


def best(cmd, runs):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - t0)
    return min(times)


def make_inputs(folder, mib):
    size = mib << 20
    rnd = random.Random(1)
    words = ["alpha", "ベータ", "gamma", "漢字", "delta", "かな", "epsilon", "x"]
    files = {}

    text = []
    n = 0
    while n < size:
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(1, 12))) + "\n"
        text.append(line)
        n += len(line.encode())
    mixed = "".join(text)
    files["text"] = os.path.join(folder, "mixed.txt")
    with open(files["text"], "w", encoding="utf-8", newline="") as f:
        f.write(mixed)
    files["utf16"] = os.path.join(folder, "mixed16.txt")
    with open(files["utf16"], "wb") as f:
        f.write(b"\xff\xfe" + mixed.encode("utf-16-le"))

    records, n = [], 0
    while n < size:
        r = '{"id": %d, "name": "%s", "tags": ["a", "b"], "v": %d.5, "ok": true}' % (
            len(records), rnd.choice(words), rnd.randint(0, 10**6))
        records.append(r)
        n += len(r) + 1
    files["json"] = os.path.join(folder, "data.json")
    with open(files["json"], "w", encoding="utf-8") as f:
        f.write("[" + ",".join(records) + "]")

    parts, n = ["<root>"], 0
    while n < size:
        p = '<item id="%d"><name>%s</name><v a="1">%d</v></item>' % (
            len(parts), rnd.choice(words), rnd.randint(0, 10**6))
        parts.append(p)
        n += len(p.encode())
    parts.append("</root>")
    files["xml"] = os.path.join(folder, "data.xml")
    with open(files["xml"], "w", encoding="utf-8") as f:
        f.write("".join(parts))

    files["csv"] = os.path.join(folder, "data.csv")
    with open(files["csv"], "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        n, rows = 0, 0
        while n < size and rows < 250000:
            row = [str(rows), rnd.choice(words), 'say "hi", ok', rnd.choice(words) * 3]
            w.writerow(row)
            n += sum(len(c) for c in row) + 12
            rows += 1
    return files


# The colouring patterns, character for character as the editor has them.
COMMENT = r"(?m)(//[^\r\n]*|(?m:#.*$)|/\*[^*]*(?:\*+[^/*][^*]*)*\*+/|--[^\r\n]*)"
STRING = r""""(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|`[^`]*`"""
KEYWORD = (r"\b(?:func|function|const|let|var|if|else|for|while|switch|case|return|class|struct|"
           r"interface|package|import|export|from|async|await|type|def|self|None|True|False|nil|null|"
           r"true|false|public|private|static|void|int|float|string|bool|new|try|catch|except|throw|"
           r"break|continue|namespace|template|auto|using|enum|impl|fn|pub|match|use|mod|SELECT|FROM|"
           r"WHERE|JOIN|INSERT|UPDATE|DELETE|CREATE|TABLE|AND|OR|NOT|NULL)\b")
NUMBER = r"\b(?:0[xX][0-9a-fA-F]+|[0-9]+(?:\.[0-9]+)?)\b"
MARKDOWN = (r"(?m)^\s{0,3}#{1,6} [^\r\n]+|\*\*[^\r\n*]+\*\*|\[[^\]\r\n]+\]\([^\)]+\)|"
            r"^\s*[-*+] \[[ xX]\] ")
MARKUP = r"</?[A-Za-z][^<>]*?>|<!--[\s\S]*?-->"

COLOUR_SETS = {
    "colour-code": ([KEYWORD, NUMBER, STRING, COMMENT], [
        "func add(a int, b int) int { return a + b } // sum of two",
        'if (count > 0x1F && name != "alpha") { total += 3.14; }',
        "def handle(self, item): return None  # python comment",
        "SELECT id, name FROM users WHERE age > 30 AND NOT deleted; -- sql",
        "/* block comment with if and return */ const x = `template ${y}`;",
        "let s = 'it\\'s'; var 変数 = 42; // 日本語のコメント",
        "#include <vector>",
        "    for (auto& item : items) { if (item.ok) continue; else break; }",
    ]),
    "colour-markup": ([MARKUP, STRING], [
        "<div class=\"item\" id=\"n42\"><a href='x.html'>link</a> plain text</div>",
        "<!-- a comment -->",
        "<p>Some text with <b>bold</b> and a \"quote\" inside.</p>",
        "<img src=\"a.png\" alt=\"画像\"/>",
        "  <li data-x=\"1\">item</li>",
    ]),
    "colour-markdown": ([MARKDOWN], [
        "# Heading one",
        "Text with **bold** words and a [link](http://example.com/page).",
        "- [x] done item",
        "- [ ] open item",
        "Plain paragraph text, 日本語も少し。",
        "### Third level",
    ]),
}


def colour_text(lines, rnd):
    out, n = [], 0
    while True:
        line = rnd.choice(lines)
        size = len(line.encode()) + 1
        if n + size > 131072:
            return "\n".join(out) + "\n"
        out.append(line)
        n += size


def python_pass(patterns, text, runs=20):
    compiled = [re.compile(p, re.ASCII) for p in patterns]
    best_time, found = None, 0
    for _ in range(runs):
        t0 = time.perf_counter()
        found = sum(len(list(itertools.islice(p.finditer(text), 1200))) for p in compiled)
        t = time.perf_counter() - t0
        best_time = t if best_time is None else min(best_time, t)
    return best_time, found


def compare_colouring(folder):
    rnd = random.Random(1)
    print("colouring pass over 128 KiB, best of 20 in-process passes on each side")
    print(f"{'token set':18} {'tamsor ms':>10} {'python re ms':>13} {'faster':>7} {'spans':>6}")
    for op, (patterns, lines) in COLOUR_SETS.items():
        path = os.path.join(folder, op + ".txt")
        text = colour_text(lines, rnd)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        out = subprocess.run([OPS, op, path], capture_output=True, text=True, check=True).stdout.split()
        ours, spans = float(out[0]), int(out[1])
        theirs, found = python_pass(patterns, text)
        note = "" if found == spans else f"  (python found {found})"
        print(f"{op[7:]:18} {ours * 1e3:10.3f} {theirs * 1e3:13.3f} {theirs / ours:6.1f}x {spans:6}{note}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mib", type=int, default=16)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--colour-only", action="store_true", help="only the colouring pass")
    a = ap.parse_args()
    if not os.path.exists(OPS):
        print(f"{OPS} is missing: cmake --preset bench && cmake --build --preset bench", file=sys.stderr)
        return 2
    py = sys.executable
    with tempfile.TemporaryDirectory() as d:
        compare_colouring(d)
        if a.colour_only:
            return 0
        print()
        f = make_inputs(d, a.mib)
        rows = [
            ("decode UTF-16 LE", "utf16-to-utf8", f["utf16"],
             ["iconv", "-f", "UTF-16", "-t", "UTF-8", f["utf16"]], "iconv"),
            ("open + atomic save", "open-save", f["text"],
             ["sh", "-c", f'cp "{f["text"]}" "{f["text"]}.ref" && sync "{f["text"]}.ref"'], "cp + sync"),
            ("code points of text", "vim-text", f["text"], ["wc", "-m", f["text"]], "wc -m"),
            ("format JSON", "format-json", f["json"], [py, "-m", "json.tool", f["json"]], "python json.tool"),
            ("format JSON", "format-json", f["json"], ["jq", ".", f["json"]], "jq ."),
            ("format XML", "format-xml", f["xml"], ["xmllint", "--format", f["xml"]], "xmllint --format"),
            ("parse CSV", "parse-csv", f["csv"],
             [py, "-c", "import csv,sys; sum(1 for _ in csv.reader(open(sys.argv[1], newline='')))", f["csv"]],
             "python csv"),
        ]
        print(f"input about {a.mib} MiB each, best of {a.runs} whole-process runs")
        print(f"{'operation':22} {'tamsor s':>9} {'reference':>18} {'ref s':>8} {'ratio':>6}")
        for name, op, path, ref, refname in rows:
            ours = best([OPS, op, path], a.runs)
            if shutil.which(ref[0]) is None:
                print(f"{name:22} {ours:9.3f} {refname:>18} {'missing':>8}")
                continue
            theirs = best(ref, a.runs)
            print(f"{name:22} {ours:9.3f} {refname:>18} {theirs:8.3f} {ours / theirs:6.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
