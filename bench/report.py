#!/usr/bin/env python3
"""Sets every hot path beside its reference in one run and prints medians, ratios and goals.

Usage: bench/report.py [--runs N] [--mib N] [--struct-mib N] [--skip-engines | --engines-only]
Run through scripts/bench, which builds the release benchmarks first.

Each row pairs the editor's figure with a reference measured in the same run, the two sides
alternating so that a load on the machine falls on both. Figures are medians of --runs samples:
- "in-process": the operation alone, timed inside a fresh tamsor-ops process (the floors
  read()+memchr and memcpy are timed the same way), or inside Python for Python's csv and re;
- "process": whole processes on both sides (tamsor-ops against iconv, jq, xmllint), reading the
  input included on both sides; for UTF-16 and JSON both sides also write the result to stdout
  (tamsor-ops utf16-to-stdout and json-to-stdout);
- engine commands and the Vim snapshot come from the Google Benchmark programs' own medians.
The ratio is always ours / reference; a goal is a bound on it, or a time bound.
"""
import argparse
import csv
import io
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare  # noqa: E402  (inputs and colouring patterns shared with the older script)

BUILD = os.path.join(HERE, "..", "build", "bench", "bench")
OPS = os.path.join(BUILD, "tamsor-ops")
MAX_FILE = 33554432  # the largest file the editor opens


def ops_time(op, path, repeat=1):
    """The seconds tamsor-ops reports for one operation in a fresh process: the first run, or
    the median of `repeat` runs in that process (memory freed by one run serves the next)."""
    out = subprocess.run([OPS, op, path, str(repeat)], capture_output=True, text=True,
                         check=True).stdout
    return float(out.split()[0])


def process_time(cmd, ok=(0,)):
    """Wall time of a whole process; an exit status outside `ok` is a failure."""
    t0 = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - t0
    if r.returncode not in ok:
        raise subprocess.CalledProcessError(r.returncode, cmd)
    return elapsed


# grep exits with 1 when nothing matched, which is an answer, not a failure.
GREP_OK = (0, 1)


def paired(ours, theirs, runs):
    """Medians of two measurements taken in turn."""
    a, b = [], []
    for _ in range(runs):
        a.append(ours())
        b.append(theirs())
    return statistics.median(a), statistics.median(b)


def make_text_files(folder, limit):
    """About `limit` bytes of mixed Japanese and ASCII rows as UTF-8, and the same rows as
    UTF-16 LE with a mark, each cut at a row so that it stays within the editor's limit."""
    rnd = random.Random(7)
    words = ["alpha", "ベータ", "gamma", "漢字", "delta", "かな", "epsilon", "x"]
    rows, n8 = [], 0
    while True:
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(1, 12))) + "\n"
        size = len(line.encode())
        if n8 + size > limit:
            break
        rows.append(line)
        n8 += size
    text = "".join(rows)
    utf8 = os.path.join(folder, "open8.txt")
    with open(utf8, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    # UTF-16 takes more bytes for this mix: keep the first rows that fit.
    n16, keep = 2, 0
    for line in rows:
        size = len(line.encode("utf-16-le"))
        if n16 + size > limit:
            break
        n16 += size
        keep += 1
    utf16 = os.path.join(folder, "open16.txt")
    with open(utf16, "wb") as f:
        f.write(b"\xff\xfe" + "".join(rows[:keep]).encode("utf-16-le"))
    return utf8, utf16


def make_csv(folder, rows):
    rnd = random.Random(3)
    words = ["alpha", "ベータ", "gamma", "漢字", "delta", "かな", "epsilon", "x"]
    path = os.path.join(folder, "rows.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        for i in range(rows):
            w.writerow([str(i), rnd.choice(words), 'say "hi", ok', "two\nlines" if i % 50 == 0 else "",
                        rnd.choice(words) * 3])
    return path


def python_csv_reader(path, runs):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        rows = list(csv.reader(io.StringIO(text)))
        times.append(time.perf_counter() - t0)
    return times, rows


def python_csv_writer_once(rows):
    out = io.StringIO()
    t0 = time.perf_counter()
    csv.writer(out, lineterminator="\r\n").writerows(rows)
    return time.perf_counter() - t0


def python_re_pass(patterns, text):
    """One colouring pass with Python's re: at most 1200 matches per pattern, as the editor."""
    import itertools
    import re
    compiled = [re.compile(p, re.ASCII) for p in patterns]
    t0 = time.perf_counter()
    found = sum(len(list(itertools.islice(p.finditer(text), 1200))) for p in compiled)
    return time.perf_counter() - t0, found


def gbench(program, pattern, reps):
    """Medians (seconds) of the benchmarks matching `pattern`, and the library's build type."""
    cmd = [os.path.join(BUILD, program), f"--benchmark_filter={pattern}",
           f"--benchmark_repetitions={reps}", "--benchmark_report_aggregates_only=true",
           "--benchmark_format=json"]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    data = json.loads(out)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    medians = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["real_time"] * scale[b["time_unit"]]
    return medians, data["context"].get("library_build_type", "?")


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, ours, refname, ref, goal, ok):
        self.rows.append((name, ours, refname, ref, goal, ok))

    def ratio(self, name, ours, refname, ref, bound, goal):
        r = ours / ref
        self.add(name, ours, refname, ref, goal, r <= bound)

    def print(self):
        print(f"{'operation':34} {'ours ms':>9} {'reference':>24} {'ref ms':>9} {'ratio':>7}  "
              f"{'goal':24} result")
        for name, ours, refname, ref, goal, ok in self.rows:
            refs = f"{ref * 1e3:9.3f}" if ref is not None else f"{'-':>9}"
            ratio = f"{ours / ref:7.3f}" if ref else f"{'-':>7}"
            print(f"{name:34} {ours * 1e3:9.3f} {refname:>24} {refs} {ratio}  {goal:24} "
                  f"{'PASS' if ok else 'MISS'}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5, help="samples per side (median taken)")
    ap.add_argument("--mib", type=int, default=32, help="size of the files opened")
    ap.add_argument("--struct-mib", type=int, default=8, help="size of the JSON and XML inputs")
    ap.add_argument("--skip-engines", action="store_true", help="leave out the engine benches")
    ap.add_argument("--engines-only", action="store_true",
                    help="only the engine, find bar and Vim snapshot benches")
    a = ap.parse_args()
    if not a.engines_only and not os.path.exists(OPS):
        print(f"{OPS} is missing: run scripts/bench", file=sys.stderr)
        return 2
    runs = a.runs
    t = Table()
    print(f"medians of {runs} samples per side; the machine may be shared, so read the ratios, "
          f"not the absolute times", flush=True)
    if not a.engines_only:
        with tempfile.TemporaryDirectory() as d:
            utf8, utf16 = make_text_files(d, min(a.mib << 20, MAX_FILE))
            ours, floor = paired(lambda: ops_time("open", utf8), lambda: ops_time("read-memchr", utf8), runs)
            t.ratio(f"open {os.path.getsize(utf8) >> 20} MiB UTF-8", ours, "read()+memchr", floor, 2.0,
                    "ratio <= 2")
            ours, floor = paired(lambda: ops_time("open", utf16), lambda: ops_time("read-memchr", utf16), runs)
            t.ratio(f"open {os.path.getsize(utf16) >> 20} MiB UTF-16 LE", ours, "read()+memchr", floor, 3.0,
                    "ratio <= 3")
            ours, ref = paired(lambda: process_time([OPS, "utf16-to-stdout", utf16]),
                               lambda: process_time(["iconv", "-f", "UTF-16", "-t", "UTF-8", utf16]), runs)
            t.ratio("decode UTF-16 (process)", ours, "iconv", ref, 1.5, "ratio <= 1.5")

            # The find bar over the same text: a word the text lacks, literal and as a regular
            # expression, against grep -c (a whole process, reading included, on its side), and
            # counting every occurrence of a common word.
            size = os.path.getsize(utf8) >> 20
            ours, ref = paired(lambda: ops_time("find-literal", utf8),
                               lambda: process_time(["grep", "-c", "zeta", utf8], GREP_OK), runs)
            t.ratio(f"find literal {size} MiB", ours, "grep -c", ref, 2.0, "ratio <= 2")
            ours, ref = paired(lambda: ops_time("find-regex", utf8),
                               lambda: process_time(["grep", "-c", "-E", "ze+ta[0-9]", utf8], GREP_OK), runs)
            t.ratio(f"find regex {size} MiB", ours, "grep -c -E", ref, 2.0, "ratio <= 2")
            ours = statistics.median(ops_time("count-word", utf8) for _ in range(runs))
            t.add(f"count all 'gamma' {size} MiB", ours, "-", None, "< 100 ms", ours < 0.1)

            # Find in files: 10,000 small files in 100 folders, against grep -rn (both whole runs
            # over the tree, the page cache warm on both sides).
            tree = os.path.join(d, "tree")
            rnd = random.Random(3)
            for i in range(10000):
                sub = os.path.join(tree, f"d{i % 100:02d}")
                os.makedirs(sub, exist_ok=True)
                lines = [" ".join(rnd.choice(("alpha", "beta", "noodle", "かな", "x = 1;")) for _ in range(6))
                         for _ in range(rnd.randint(5, 40))]
                if i % 50 == 0:
                    lines.append("a needle here")  # a few hundred hits, far below the limit
                with open(os.path.join(sub, f"f{i}.txt"), "w", encoding="utf-8", newline="") as f:
                    f.write("\n".join(lines) + "\n")
            ours, ref = paired(lambda: ops_time("find-files", tree),
                               lambda: process_time(["grep", "-rn", "-i", "needle", tree], GREP_OK), runs)
            t.ratio("find in files 10000 files", ours, "grep -rn -i", ref, 3.0, "ratio <= 3")

            rows_csv = make_csv(d, 250000)
            py_times, rows = python_csv_reader(rows_csv, runs)
            # Python repeats in one process, so ours does too: both sides reuse the memory freed by
            # the previous run.
            ours = ops_time("parse-csv", rows_csv, runs)
            t.ratio("ParseDelimited 250000 rows", ours, "python csv.reader", statistics.median(py_times),
                    0.1, "ratio <= 0.1 (10x)")
            ours = ops_time("write-csv", rows_csv, runs)
            ref = statistics.median(python_csv_writer_once(rows) for _ in range(runs))
            t.ratio("WriteDelimited 250000 rows", ours, "python csv.writer", ref, 0.2, "ratio <= 0.2 (5x)")
            del rows, py_times

            files = compare.make_inputs(d, a.struct_mib)
            ours, ref = paired(lambda: process_time([OPS, "json-to-stdout", files["json"]]),
                               lambda: process_time(["jq", ".", files["json"]]), runs)
            t.ratio(f"FormatJSON {a.struct_mib} MiB (process)", ours, "jq .", ref, 1 / 30, "ratio <= 0.033 (30x)")
            ours, ref = paired(lambda: process_time([OPS, "format-xml", files["xml"]]),
                               lambda: process_time(["xmllint", "--format", files["xml"]]), runs)
            t.ratio(f"FormatXML {a.struct_mib} MiB (process)", ours, "xmllint --format", ref, 1 / 3,
                    "ratio <= 0.333 (3x)")

            rnd = random.Random(1)
            for op, (patterns, lines) in compare.COLOUR_SETS.items():
                path = os.path.join(d, op + ".txt")
                text = compare.colour_text(lines, rnd)
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(text)
                # Both sides: the best of 20 passes, and the median of that over the runs.
                ours, ref = paired(lambda: ops_time(op, path),
                                   lambda: min(python_re_pass(patterns, text)[0] for _ in range(20)), runs)
                r = ours / ref
                t.add(f"colour 128 KiB {op[7:]}", ours, "python re", ref, "<= 5 ms, ratio <= 0.1",
                      ours <= 0.005 and r <= 0.1)

        # EUC-JP both ways against glibc's iconv, in one program.
        euc, _ = gbench("jis_bench", "EucJp", max(3, runs))
        t.ratio("decode 32 MiB EUC-JP", euc["DecodeEucJp"], "iconv EUC-JP", euc["IconvDecodeEucJp"],
                1.0, "ratio <= 1")
        t.ratio("encode 32 MiB EUC-JP", euc["EncodeEucJp"], "iconv EUC-JP", euc["IconvEncodeEucJp"],
                1.0, "ratio <= 1")

    if not a.skip_engines:
        reps = max(3, runs)
        snap, build_type = gbench("vim_text_bench", "VimNewText|MemcpyFresh", reps)
        t.ratio("Vim NewText 32 MiB", snap["VimNewText"], "memcpy to fresh buffer",
                snap["MemcpyFresh"], 2.5, "ratio <= 2.5")
        for program, label in (("vim_engine_bench", "Vim"), ("emacs_bench", "Emacs")):
            medians, _ = gbench(program, ".", reps)
            for name, seconds in medians.items():
                short = name.split("/iterations:")[0].replace("/manual_time", "")
                if name.startswith("FirstCommandAfter"):
                    # After typing, a paste, replace all or undo outside the engine.
                    t.add(f"{label} {short}", seconds, "-", None, "< 50 ms", seconds < 0.05)
                elif name.startswith("FirstCommand"):
                    t.add(f"{label} first command 32 MiB", seconds, "-", None, "(not bound)", True)
                elif name.startswith(("SubstituteAll", "QueryReplaceAll")):
                    t.add(f"{label} {short} 32 MiB", seconds, "-", None, "< 500 ms", seconds < 0.5)
                elif name.startswith("SearchKeys"):
                    # Incremental search typed key by key: the slowest key.
                    t.add(f"{label} {short} 32 MiB", seconds, "-", None, "< 5 ms per key",
                          seconds < 0.005)
                else:
                    t.add(f"{label} {name} 32 MiB", seconds, "-", None, "< 16 ms", seconds < 0.016)
        for name, seconds in gbench("find_bench", "ReplaceAllFox", reps)[0].items():
            short = name.split("/iterations:")[0]
            t.add(f"find bar {short} 32 MiB", seconds, "-", None, "< 500 ms", seconds < 0.5)
        for name, seconds in gbench("vim_text_bench", "VimDown|VimPageDown|EmacsVertical|EmacsSearch",
                                    reps)[0].items():
            t.add(f"{name} 32 MiB", seconds, "-", None, "< 16 ms", seconds < 0.016)
        print(f"Google Benchmark library reports its own build as: {build_type} "
              f"(our code is built -O3 -DNDEBUG by the bench preset)")
    print()
    t.print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
