#!/usr/bin/env python3
"""Start-up with the tabs of the last run under Wine: the editor started without arguments beside
a tamsor-session.json naming 20 small files (five CSV files in their table view, five Markdown files in
the visual view, ten text files with the caret on their fifth line), against the start with no
such file. Measured as bench/wine_show.py measures "show": from starting the process until
the window title names the active tab's file and the process has gone idle (under 5 % of a core
for two seconds). The goal is a ratio of at most 2. Medians of --runs.

Usage: bench/wine_session.py [--runs N] [--files N] [--prefix fonts|plain] EXE
(Build the Windows executable first: cmake --preset windows-release && cmake --build --preset windows-release.)
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import wine_show
from wine_show import Prefix, winpath


class SessionRun(wine_show.Run):
    """The editor in a fresh folder, with `files` small files and a tamsor-session.json naming them."""

    def __init__(self, prefix, exe, files):
        self.prefix = prefix
        self.dir = tempfile.mkdtemp(prefix="tamsor-wine-session-")
        program = self.copy(exe)
        tabs = []
        for i in range(files):
            kind = ("csv", "md", "txt", "txt")[i % 4]
            name = os.path.join(self.dir, f"file{i:02d}.{kind}")
            if kind == "csv":
                data = "".join(f"row{r},{r},value {r}\n" for r in range(40))
                view = "table"
            elif kind == "md":
                data = "# Heading\n\n" + "".join(f"Paragraph {r} with *some* text.\n\n" for r in range(20))
                view = "visual"
            else:
                data = "".join(f"line {r} of a small text file\n" for r in range(60))
                view = "source"
            with open(name, "w", encoding="utf-8", newline="") as f:
                f.write(data)
            tabs.append({"path": winpath(name), "view": view, "caret": 120, "anchor": 120,
                         "caret_line": 4, "first_line": 0})
        self.active = os.path.basename(name) if files else "Untitled-1"
        if files:
            with open(os.path.join(self.dir, "tamsor-session.json"), "w", encoding="utf-8") as f:
                json.dump({"format": "tamsor-session 1", "active": files - 1, "tabs": tabs,
                           "recent": []}, f, ensure_ascii=False)
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(["wine", program], env=prefix.env, cwd=self.dir,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure(prefix, exe, files, timeout):
    run = SessionRun(prefix, exe, files)
    try:
        return run.until_shown(run.active, timeout)
    finally:
        run.end()
        time.sleep(0.5)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--files", type=int, default=20)
    ap.add_argument("--timeout", type=int, default=300)
    ap.add_argument("--prefix", choices=("fonts", "plain"), default="fonts")
    ap.add_argument("--prefixes", default=os.path.join(wine_show.ROOT, "build", "windows"))
    a = ap.parse_args()
    for tool in ("wine", "wineserver", "Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"wine_session: {tool} is missing: run scripts/setup", file=sys.stderr)
            return 2
    load = os.getloadavg()
    print(f"load average at start: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; medians of {a.runs}",
          flush=True)
    if a.prefix == "fonts":
        prefix = Prefix(os.path.join(a.prefixes, "wineprefix"), wine_show.FONTS)
    else:
        prefix = Prefix(os.path.join(a.prefixes, "wineprefix-plain"), None)
    none, some = [], []
    try:
        for _ in range(a.runs):
            # Taking turns, so that a load on the machine falls on both.
            for runs, files in ((none, 0), (some, a.files)):
                seconds, cpu = measure(prefix, a.exe, files, a.timeout)
                runs.append(seconds)
                print(f"  {files:2d} files: {seconds:.2f} s (CPU {cpu:.1f} s)", flush=True)
    finally:
        prefix.close()
    n, s = statistics.median(none), statistics.median(some)
    print()
    print(f"start without a session      {n:6.2f} s")
    print(f"start with {a.files} session files  {s:6.2f} s")
    print(f"ratio {s / n:.2f} (goal <= 2): {'PASS' if s / n <= 2 else 'MISS'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
