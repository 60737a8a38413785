#!/usr/bin/env python3
"""Interrupted saves on the Windows path: the Windows build's writers (tests/crash/save_child.cpp,
run under Wine) save two contents in turn and are killed with SIGKILL at random moments, the
given number of times per writer. After every kill the target is classified:

  old complete   the content of the save before the one the kill interrupted
  new complete   the content of the interrupted save (its rename was done)
  missing        no file at the target's name (the new text may wait in a temporary file)
  torn           anything else

A hard-linked document may be cut only when the whole new text waits beside it in the
temporary file, and its other name must always see the same bytes. Prints a table; exits 1 when
any kill left a target missing or torn (other than that allowed cut).

  tools/crash_save_wine.py BUILD_DIR KILLS [WRITER...]
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_env  # noqa: E402

# name: (child's writer, size of the contents, target file name, hard-linked)
WRITERS = {
    "document": ("document", 256 * 1024, "memo.txt", False),
    "hard-linked document": ("document", 256 * 1024, "memo.txt", True),
    "recovery copy": ("atomic", 64 * 1024, "0123456789abcdef.txt", False),
    "session file": ("atomic", 4 * 1024, "tamsor-session.json", False),
    "settings": ("atomic", 300, "tamsor-editor.ini", False),
    "key bindings": ("document", 2 * 1024, "tamsor-keybindings.json", False),
}


def contents(size, seed):
    """Two contents of different lengths, different in every 512-byte block."""
    a = bytearray(b"a" * size)
    b = bytearray(b"b" * (size - size // 7))
    for i in range(0, size, 512):
        a[i] = b[i % len(b)] = ord("0") + (i // 512 + seed) % 10
    return bytes(a), bytes(b)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def run_writer(name, kills, env, child, rng):
    kind, size, file_name, linked = WRITERS[name]
    a, b = contents(size, len(name))
    counts = {"old complete": 0, "new complete": 0, "missing": 0, "torn": 0,
              "between saves": 0, "cut in place, new text beside": 0, "new text beside missing": 0}
    saves = 0
    with tempfile.TemporaryDirectory(prefix="tamsor-crash-") as work:
        folder = os.path.join(work, "files")
        os.mkdir(folder)
        pa, pb = os.path.join(work, "a.bin"), os.path.join(work, "b.bin")
        for path, data in ((pa, a), (pb, b)):
            with open(path, "wb") as f:
                f.write(data)
        target = os.path.join(folder, file_name)
        other = os.path.join(folder, "other-name.txt")

        def put_back():
            # In place, so that a hard link stays one.
            with open(target, "r+b" if os.path.exists(target) else "wb") as f:
                f.write(b)
                f.truncate()

        put_back()
        if linked:
            os.link(target, other)
        span = None
        for k in range(kills):
            proc = subprocess.Popen(
                ["wine", child, kind, wine_env.winpath(target), wine_env.winpath(pa),
                 wine_env.winpath(pb)],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            # Two saves first: the process is up and one save's length is known.
            t0 = None
            for line in proc.stdout:
                if line.startswith(b"begin 1"):
                    t0 = time.monotonic()
                if line.startswith(b"end 2"):
                    break
                if line.startswith(b"failed"):
                    raise SystemExit(f"{name}: a save failed: {line.decode().strip()}")
            if t0 is None:
                raise SystemExit(f"{name}: the child did not start ({proc.wait()})")
            per_save = (time.monotonic() - t0) / 2
            span = per_save * 3
            time.sleep(rng.uniform(0, span))
            os.kill(proc.pid, signal.SIGKILL)
            rest = proc.stdout.read()
            proc.wait()
            lines = [ln for ln in rest.split(b"\n") if ln]
            last = lines[-1].decode() if lines else "end 2"
            if last.startswith("failed"):
                raise SystemExit(f"{name}: a save failed: {last}")
            kind_of_line, n = last.split()[0], int(last.split()[1])
            saves += n
            new = a if n % 2 == 0 else b
            old = b if n % 2 == 0 else a
            now = read(target)
            names = os.listdir(folder)
            temps = [x for x in names if x not in (file_name, "other-name.txt")]
            beside = any(read(os.path.join(folder, t)) == new for t in temps)
            if kind_of_line == "end":
                counts["between saves"] += 1
                state = "new complete" if now == new else ("missing" if now is None else "torn")
                if now != new:
                    counts[state] += 1
                    print(f"  {name}, kill {k}: between saves the target was {state}")
            elif now == new:
                state = "new complete"
            elif now == old:
                state = "old complete"
            elif now is None:
                state = "missing"
            else:
                state = "torn"
            if kind_of_line == "begin":
                counts[state] += 1
                if state == "missing" and beside:
                    counts["new text beside missing"] += 1
                if state == "torn" and linked and beside:
                    counts["cut in place, new text beside"] += 1
            if linked and now is not None and read(other) != now:
                raise SystemExit(f"{name}: kill {k}: the other name sees other bytes")
            for t in temps:
                os.remove(os.path.join(folder, t))
            if state != "new complete" and state != "old complete":
                print(f"  {name}, kill {k}: {state}; beside it: {temps}", flush=True)
                put_back()
        left = sorted(os.listdir(folder))
    bad = counts["missing"] + counts["torn"] - counts["cut in place, new text beside"]
    return counts, saves, span, bad, left


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build, kills = sys.argv[1], int(sys.argv[2])
    names = sys.argv[3:] or list(WRITERS)
    child = os.path.join(build, "tests", "tamsor-save-child.exe")
    if not os.path.exists(child):
        print(f"{child} is missing: build the windows preset first")
        return 2
    env = wine_env.environment(os.path.abspath(os.path.join(build, "wineprefix")))
    # The prefix the unit and end-to-end tests share, made as they make it.
    fonts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts",
                         "wine-fonts.reg")
    wine_env.prepare_prefix(env, fonts, "preparing the Wine prefix")
    # One server for the whole run: a new process then starts in a fraction of a second.
    subprocess.run(["wineserver", "-p30"], env=env, check=False)
    rng = random.Random(20261218)
    failed = 0
    print(f"{'writer':24} {'kills':>5} {'old':>5} {'new':>5} {'missing':>7} {'torn':>5} "
          f"{'between':>7}  notes", flush=True)
    for name in names:
        started = time.monotonic()
        counts, saves, span, bad, left = run_writer(name, kills, env, child, rng)
        failed += bad
        notes = [f"{saves} saves completed", f"kill within {span * 1000:.1f} ms",
                 f"{time.monotonic() - started:.0f} s"]
        if counts["new text beside missing"]:
            notes.append(f"{counts['new text beside missing']} missing with the new text beside")
        if counts["cut in place, new text beside"]:
            notes.append(f"{counts['cut in place, new text beside']} cut in place, new text beside")
        print(f"{name:24} {kills:>5} {counts['old complete']:>5} {counts['new complete']:>5} "
              f"{counts['missing']:>7} {counts['torn']:>5} {counts['between saves']:>7}  "
              + ", ".join(notes), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
