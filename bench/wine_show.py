#!/usr/bin/env python3
"""The editor beside Wine's own notepad under Wine, in one run: the time from start to a visible
window, and the time to show a 32 MiB file fully; with the Japanese font substitution of the
end-to-end tests' prefix (scripts/wine-fonts.reg) and in a prefix without it.

Usage: bench/wine_show.py [--runs N] [--mib N] [--timeout S] [--prefix both|fonts|plain]
                          [--rows all|both|window|show|keys] [--keys N] EXE
Run through scripts/bench-wine, which builds the Windows executable first.

What is measured, the same way for both programs (whole Wine processes on a private Xvfb
display, the Wine server of the prefix kept running so that neither pays its start):
- "window": from starting the process with no file until it has a visible window on the
  display (xdotool, polled every 20 ms);
- "show": from starting it with the file until its window title names the file and the
  process has gone idle: over the next two seconds it uses under 5 % of a core. The figure is
  the start of those two seconds, so it takes in the loading, the layout and the painting the
  program does on its own thread. Idle is a rate, not CPU time standing still: a focused window
  blinks its caret, which costs a few milliseconds a second for as long as it is shown (under
  Wine a program whose blink costs more than notepad's could wait minutes for two seconds in
  which no clock tick fell on it).
- "keys" (bench/wine_keys.py, in the first prefix): one key at a time at the end of the file,
  the CPU time per key beside notepad's, and the editor's own work per key from its timing log.
Each program runs from its own fresh folder (the editor keeps its settings beside itself), the
two taking turns so that a load on the machine falls on both. Figures are medians of --runs.
"""
import argparse
import collections
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
FONTS = os.path.join(ROOT, "scripts", "wine-fonts.reg")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import wine_env  # noqa: E402  (the one place that makes the Wine environment)
from wine_env import winpath  # noqa: E402,F401  (bench/wine_session.py takes it from here)
TICK = os.sysconf("SC_CLK_TCK")
# Started by its path, so that the process started is notepad itself (by its bare name, Wine
# starts it through start.exe).
NOTEPAD = "C:\\windows\\system32\\notepad.exe"


class Prefix:
    """A Wine prefix made as the end-to-end harness makes it, on its own Xvfb display."""

    def __init__(self, path, fonts):
        self.path = path
        self.env = wine_env.environment(path)
        wine_env.prepare_prefix(self.env, fonts, f"preparing the Wine prefix {path} (once)")
        self.xvfb = wine_env.start_display(self.env, 500 + os.getpid() % 400)
        # A persistent server and a started desktop: neither program pays for them.
        self.server = wine_env.start_desktop(self.env, persistent=True)

    def close(self):
        # Ends the server this object started (and the Wine processes of this prefix with it).
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        self.server.wait(60)
        self.xvfb.terminate()
        self.xvfb.wait(10)

    def windows(self, pid, name=None):
        cmd = ["xdotool", "search", "--onlyvisible", "--pid", str(pid)]
        if name:
            cmd += ["--name", name]
        r = subprocess.run(cmd, env=self.env, capture_output=True, text=True)
        return r.stdout.split()


def cpu_seconds(pid):
    """CPU time of all the process's threads, in seconds (from the scheduler's nanoseconds, so
    that a few milliseconds show)."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, IndexError, ValueError):
                pass  # a thread that just ended
    except OSError:
        return None
    return total / 1e9


class Run:
    """One program started in its own folder."""

    def __init__(self, prefix, program, args):
        self.prefix = prefix
        self.dir = tempfile.mkdtemp(prefix="tamsor-wine-bench-")
        cmd = ["wine", program] if program == NOTEPAD else ["wine", self.copy(program)]
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(cmd + args, env=prefix.env, cwd=self.dir,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def copy(self, exe):
        target = os.path.join(self.dir, os.path.basename(exe))
        shutil.copy(exe, target)
        return target

    def until_visible(self, timeout):
        while time.monotonic() - self.t0 < timeout:
            if self.prefix.windows(self.proc.pid):
                return time.monotonic() - self.t0
            time.sleep(0.02)
        raise RuntimeError("no visible window")

    def until_shown(self, name, timeout, quiet=2.0, idle_share=0.05):
        titled = None
        samples = collections.deque()  # (time, CPU time) over the last `quiet` seconds
        while time.monotonic() - self.t0 < timeout:
            now = time.monotonic() - self.t0
            cpu = cpu_seconds(self.proc.pid)
            if cpu is None or self.proc.poll() is not None:
                raise RuntimeError("the program ended")
            samples.append((now, cpu))
            while now - samples[0][0] > quiet:
                samples.popleft()
            if titled is None and self.prefix.windows(self.proc.pid, name):
                titled = now
            start, cpu_then = samples[0]
            if (titled is not None and now - start >= quiet * 0.95 and
                    cpu - cpu_then < idle_share * (now - start)):
                return max(titled, start), cpu_then
            time.sleep(0.05)
        raise RuntimeError("not shown in time")

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(30)
        shutil.rmtree(self.dir, ignore_errors=True)


def measure(prefix, program, args, what, name, timeout):
    run = Run(prefix, program, args)
    try:
        if what == "window":
            return run.until_visible(timeout), None
        return run.until_shown(name, timeout)
    finally:
        run.end()
        time.sleep(0.5)  # the server drops the process before the next start


def make_file(folder, size):
    """Numbered rows of Japanese and ASCII text, LF breaks, as the large-file test writes."""
    rows, total, i = [], 0, 0
    while True:
        row = f"{i:08d} abcdefghij xyz あいうえお 漢字とかな\n".encode("utf-8")
        if total + len(row) > size:
            break
        rows.append(row)
        total += len(row)
        i += 1
    path = os.path.join(folder, "large.txt")
    with open(path, "wb") as f:
        f.write(b"".join(rows))
    return path


def main():
    import wine_keys  # here: it imports this module
    ap = argparse.ArgumentParser()
    ap.add_argument("exe", help="tamsor-editor.exe")
    ap.add_argument("--runs", type=int, default=2, help="samples per program and row")
    ap.add_argument("--mib", type=int, default=32, help="size of the file shown")
    ap.add_argument("--timeout", type=int, default=600, help="seconds allowed for one show")
    ap.add_argument("--prefix", choices=("both", "fonts", "plain"), default="both",
                    help="the prefixes to measure in: with the font substitution, without, or both")
    ap.add_argument("--rows", choices=("all", "both", "window", "show", "keys"), default="all",
                    help="what to measure: start to a visible window, showing the file, both, "
                    "keys typed one at a time at the end of the file (bench/wine_keys.py, in the "
                    "first prefix only), or all")
    ap.add_argument("--keys", type=int, default=20, help="keys typed for the keys row")
    ap.add_argument("--prefixes", default=os.path.join(ROOT, "build", "windows"),
                    help="folder of the prefixes: wineprefix (the e2e one) and wineprefix-plain")
    a = ap.parse_args()
    for tool in ("wine", "wineserver", "Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"bench-wine: {tool} is missing: run scripts/setup", file=sys.stderr)
            return 2
    load = os.getloadavg()
    print(f"load average at start: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; medians of {a.runs}",
          flush=True)
    rows = []
    with tempfile.TemporaryDirectory() as d:
        big = make_file(d, min(a.mib << 20, 33554432))
        base = os.path.basename(big)
        setups = []
        if a.prefix != "plain":
            setups.append(("Japanese fonts", os.path.join(a.prefixes, "wineprefix"), FONTS))
        if a.prefix != "fonts":
            setups.append(("no substitution", os.path.join(a.prefixes, "wineprefix-plain"), None))
        for label, path, fonts in setups:
            prefix = Prefix(path, fonts)
            try:
                for what, args, goal in (("window", [], "start to visible window"),
                                         ("show", [winpath(big)], f"show {os.path.getsize(big) >> 20} MiB")):
                    if a.rows not in ("all", "both", what):
                        continue
                    ours, theirs = [], []
                    for _ in range(a.runs):
                        # A run that does not finish counts as the time allowed, and says so.
                        cpu = []
                        for runs, program in ((ours, a.exe), (theirs, NOTEPAD)):
                            try:
                                seconds, used = measure(prefix, program, args, what, base, a.timeout)
                            except RuntimeError as e:
                                print(f"  {program}: {e} (counted as {a.timeout} s)", flush=True)
                                seconds, used = float(a.timeout), None
                            runs.append(seconds)
                            cpu.append(f" (CPU {used:.1f} s)" if used is not None else "")
                        # The CPU time tells work from waiting (for the Wine server, the X server
                        # or, on a loaded machine, for a core).
                        print(f"  {label}, {goal}: ours {ours[-1]:.2f} s{cpu[0]}, "
                              f"notepad {theirs[-1]:.2f} s{cpu[1]}", flush=True)
                    rows.append((f"{goal} ({label})", statistics.median(ours), statistics.median(theirs)))
                if a.rows in ("all", "keys") and setups[0][0] == label:
                    rows += wine_keys.rows(prefix, a.exe, big, a.keys, a.timeout, label)
            finally:
                prefix.close()
    print()
    print(f"{'operation':46} {'ours s':>8} {'notepad s':>10} {'ratio':>7}  {'goal':11} result")
    for row in rows:
        if len(row) == 3:
            name, ours, theirs = row
            r = ours / theirs
            print(f"{name:46} {ours:8.2f} {theirs:10.2f} {r:7.3f}  {'ratio <= 1':11} "
                  f"{'PASS' if r <= 1 else 'MISS'}")
        else:  # a figure of ours alone against a bound (bench/wine_keys.py)
            name, ours, goal, passed = row
            print(f"{name:46} {ours:8.3f} {'':>10} {'':>7}  {goal:11} {'PASS' if passed else 'MISS'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
