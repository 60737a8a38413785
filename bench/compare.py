#!/usr/bin/env python3
"""Times the editor's core operations beside reference tools on the same generated inputs.

Usage: bench/compare.py [--mib N] [--runs N]
Builds nothing: run `cmake --preset bench && cmake --build --preset bench` first. Each figure is
the best wall time of N whole-process runs (reading the input included on both sides), so the
ratio compares like with like. A reference tool that is not installed is reported as missing.
"""
import argparse
import csv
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mib", type=int, default=16)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()
    if not os.path.exists(OPS):
        print(f"{OPS} is missing: cmake --preset bench && cmake --build --preset bench", file=sys.stderr)
        return 2
    py = sys.executable
    with tempfile.TemporaryDirectory() as d:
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
