#!/usr/bin/env python3
"""One key at a time at the end of a 32 MiB file under Wine, the editor beside Wine's own notepad.

Usage: bench/wine_keys.py [--keys N] [--mib N] [--timeout S] [--prefix fonts|plain] EXE
Run through scripts/bench-wine (--rows keys), which builds the Windows executable first.

Each program opens the file (bench/wine_show.py's numbered rows of Japanese and ASCII text) in
its own fresh folder and is left to go idle; Ctrl+End puts the caret at the end; then --keys
keys ("x") are typed one at a time through xdotool, each once the program has gone idle after
the one before. A key's cost is the CPU time the whole Wine process used from the key until it
went idle again: running or waiting for a core under 5 % of the time over the next second, so that what a key sets going later
(the editor's colouring, occurrence and recovery timers) counts too. The editor also writes its
timing log (TAMSOR_TIMING_LOG): the time of its own handlers (change and selection notices,
timers, the gutter's and the chrome's paints), summed per key, is "our own work" per key (wall
clock, so a loaded machine inflates it; the thread's CPU time, in whole clock ticks, is given as
a mean), the rest of its time being the rich edit control's. Figures are medians over the keys.

Goals: per key no more than notepad (ratio <= 1), and our own work under 16 ms per key.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

import wine_show
from wine_show import NOTEPAD, Prefix, cpu_seconds, winpath

KEY = "x"
OWN_GOAL_MS = 16.0


def busy_seconds(pid):
    """(CPU time, CPU time plus time spent waiting for a core) of all the process's threads, in
    seconds, from the scheduler's statistics; None when the process is gone."""
    cpu = busy = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    fields = f.read().split()
                cpu += int(fields[0])
                busy += int(fields[0]) + int(fields[1])
            except (OSError, IndexError, ValueError):
                pass  # a thread that just ended
    except OSError:
        return None
    return cpu / 1e9, busy / 1e9


class KeyRun(wine_show.Run):
    """A program started on the file in its own folder; the editor in the Windows key mode and
    with its timing log."""

    def __init__(self, prefix, program, path):
        self.prefix = prefix
        self.dir = tempfile.mkdtemp(prefix="tamsor-wine-keys-")
        self.log = os.path.join(self.dir, "timing.log")
        self.read = 0
        self.by_handler = {}  # name: [wall ms, CPU ms] over the keys
        env = dict(prefix.env, TAMSOR_TIMING_LOG=winpath(self.log))
        if program == NOTEPAD:
            cmd = ["wine", program]
        else:
            cmd = ["wine", self.copy(program)]
            with open(os.path.join(self.dir, "tamsor-editor.ini"), "w", encoding="utf-8") as f:
                f.write("[editor]\nkey_mode=Windows\n")
        self.t0 = time.monotonic()
        self.proc = wine_show.subprocess.Popen(cmd + [winpath(path)], env=env, cwd=self.dir,
                                               stdout=wine_show.subprocess.DEVNULL,
                                               stderr=wine_show.subprocess.DEVNULL)

    def until_idle(self, since, timeout, quiet=1.0, idle_share=0.05):
        """CPU time of the process when it went idle after `since` (monotonic): the start of the
        first `quiet` seconds in which it ran or waited to run for under `idle_share` of a core.
        The wait counts: on a loaded machine a process with work left may get no core for a
        while, which is not idleness."""
        samples = []
        while time.monotonic() - since < timeout:
            now = time.monotonic()
            times = busy_seconds(self.proc.pid)
            if times is None or self.proc.poll() is not None:
                raise RuntimeError("the program ended")
            samples.append((now, times))
            while len(samples) > 1 and now - samples[1][0] >= quiet:
                samples.pop(0)
            start, (cpu_then, busy_then) = samples[0]
            if now - start >= quiet and times[1] - busy_then < idle_share * (now - start):
                return cpu_then
            time.sleep(0.02)
        raise RuntimeError("not idle in time")

    def own_ms(self):
        """Milliseconds of the editor's own handlers logged since the last call: (wall clock,
        thread CPU time in whole clock ticks)."""
        try:
            with open(self.log, encoding="utf-8") as f:
                f.seek(self.read)
                text = f.read()
                self.read = f.tell()
        except FileNotFoundError:
            return 0.0
        wall = cpu = 0.0
        for line in text.splitlines():
            parts = line.split()
            if len(parts) == 3:
                wall += float(parts[1])
                cpu += float(parts[2])
                sums = self.by_handler.setdefault(parts[0], [0.0, 0.0])
                sums[0] += float(parts[1])
                sums[1] += float(parts[2])
        return wall, cpu

    def key(self, window, *keys):
        self.prefix_xdotool("windowfocus", "--sync", window)
        self.prefix_xdotool("key", "--clearmodifiers", *keys)

    def prefix_xdotool(self, *args):
        wine_show.subprocess.run(["xdotool", *args], env=self.prefix.env, capture_output=True)


def measure(prefix, program, path, keys, timeout, shot=None):
    """Per-key CPU seconds and, for the editor, per-key milliseconds of its own handlers; a
    screenshot of the screen after the keys to `shot` when given."""
    run = KeyRun(prefix, program, path)
    try:
        run.until_shown(os.path.basename(path), timeout)
        window = prefix.windows(run.proc.pid, os.path.basename(path))[0]
        start = time.monotonic()
        run.key(window, "ctrl+End")
        run.until_idle(start, timeout)
        run.own_ms()
        run.by_handler.clear()
        costs, own = [], []
        for _ in range(keys):
            before = cpu_seconds(run.proc.pid)
            start = time.monotonic()
            run.key(window, KEY)
            after = run.until_idle(start, timeout)
            costs.append(after - before)
            own.append(run.own_ms())
        if shot:
            wine_show.subprocess.run(["import", "-window", "root", shot], env=prefix.env)
        if program != NOTEPAD:
            print("  our own work per key by handler (ms, wall clock / CPU): " +
                  ", ".join(f"{name} {w / keys:.1f} / {c / keys:.1f}"
                            for name, (w, c) in sorted(run.by_handler.items())), flush=True)
        return costs, own
    finally:
        run.end()
        time.sleep(0.5)


def rows(prefix, exe, path, keys, timeout, label, shots=None):
    """The report's rows for bench/wine_show.py's table: CPU per key beside notepad's (name,
    ours, theirs), and our own work per key against its bound (name, ms, goal, passed)."""
    shot = (lambda name: os.path.join(shots, f"keys-{name}.png") if shots else None)
    ours, own = measure(prefix, exe, path, keys, timeout, shot("ours"))
    print("  ours per key (ms): " + " ".join(f"{c * 1000:.0f}" for c in ours), flush=True)
    print("  our own work per key (ms, wall clock): " + " ".join(f"{m:.1f}" for m, _ in own),
          flush=True)
    # The thread's CPU clock counts whole ticks: its mean over the keys, not a median.
    print(f"  our own CPU time per key, mean of {len(own)} keys: "
          f"{statistics.mean(c for _, c in own):.1f} ms", flush=True)
    theirs, _ = measure(prefix, NOTEPAD, path, keys, timeout, shot("notepad"))
    print("  notepad per key (ms): " + " ".join(f"{c * 1000:.0f}" for c in theirs), flush=True)
    size = os.path.getsize(path) >> 20
    own_ms = statistics.median(m for m, _ in own)
    return [(f"one key at the end of {size} MiB, CPU ({label})", statistics.median(ours),
             statistics.median(theirs)),
            (f"our own work per key at {size} MiB, ms", own_ms, f"<= {OWN_GOAL_MS:.0f} ms",
             own_ms <= OWN_GOAL_MS)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe", help="tamsor-editor.exe")
    ap.add_argument("--keys", type=int, default=20, help="keys typed, one at a time")
    ap.add_argument("--mib", type=int, default=32, help="size of the file")
    ap.add_argument("--timeout", type=int, default=900, help="seconds allowed for a load or a key")
    ap.add_argument("--prefix", choices=("fonts", "plain"), default="fonts",
                    help="the prefix: with the e2e tests' font substitution or without")
    ap.add_argument("--shots", help="folder for a screenshot of each program after its keys")
    ap.add_argument("--prefixes", default=os.path.join(wine_show.ROOT, "build", "windows"),
                    help="folder of the prefixes: wineprefix (the e2e one) and wineprefix-plain")
    a = ap.parse_args()
    for tool in ("wine", "wineserver", "Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"bench-wine: {tool} is missing: run scripts/setup", file=sys.stderr)
            return 2
    load = os.getloadavg()
    print(f"load average at start: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; "
          f"medians of {a.keys} keys", flush=True)
    with tempfile.TemporaryDirectory() as d:
        big = wine_show.make_file(d, min(a.mib << 20, 33554432))
        if a.prefix == "fonts":
            prefix = Prefix(os.path.join(a.prefixes, "wineprefix"), wine_show.FONTS)
        else:
            prefix = Prefix(os.path.join(a.prefixes, "wineprefix-plain"), None)
        try:
            table = rows(prefix, a.exe, big, a.keys, a.timeout, a.prefix, a.shots)
        finally:
            prefix.close()
    load = os.getloadavg()
    print(f"load average at end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    print()
    print(f"{'operation':46} {'ours':>8} {'notepad':>10} {'ratio':>7}  {'goal':11} result")
    (name, ours, theirs), (own_name, own_ms, goal, passed) = table
    ratio = ours / theirs if theirs > 0 else float("inf")
    print(f"{name:46} {ours:8.3f} {theirs:10.3f} {ratio:7.3f}  {'ratio <= 1':11} "
          f"{'PASS' if ratio <= 1 else 'MISS'}")
    print(f"{own_name:46} {own_ms:8.1f} {'':>10} {'':>7}  {goal:11} {'PASS' if passed else 'MISS'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
