#!/usr/bin/env python3
"""The Wine environment the editor runs in, made one way for every script that starts it:
`scripts/run`, the end-to-end harness (tests/e2e/harness.py) and the Wine benchmarks
(bench/wine_show.py).

As a module: `environment`, `prepare_prefix`, `start_display`, `start_desktop`, `winpath`.
As a command: `tools/wine_env.py run PREFIX FONTS EXE [FILE...]` starts the editor on the
files; without a display it runs on a private Xvfb display, saves a screenshot once the window
is up, says where, and ends (what `scripts/run` does after building).
"""
import os
import shutil
import subprocess
import sys
import time


def winpath(path):
    """The Windows spelling of a Linux path (Wine's drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def environment(prefix):
    """The environment of a Wine run in `prefix`: quiet, without Mono and Gecko, and without the
    caller's display (a run chooses its own)."""
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    return env


def _quiet(cmd, env, timeout, check=False):
    subprocess.run(cmd, env=env, timeout=timeout, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=check)


def prepare_prefix(env, fonts, announce=None):
    """Makes the prefix once, with the font substitutions of `fonts` (a .reg file) or none.

    A marker in the prefix holds the font file it was given: a changed file is applied again."""
    prefix = env["WINEPREFIX"]
    marker = os.path.join(prefix, ".tamsor-fonts")
    wanted = b""
    if fonts:
        with open(fonts, "rb") as f:
            wanted = f.read()
    if os.path.exists(marker):
        with open(marker, "rb") as f:
            if f.read() == wanted:
                return
    if announce:
        print(announce, flush=True)
    os.makedirs(prefix, exist_ok=True)
    _quiet(["wineboot", "-i"], env, 300)
    if fonts:
        _quiet(["wine", "regedit", "/S", winpath(fonts)], env, 120, check=True)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    with open(marker, "wb") as f:
        f.write(wanted)


def start_display(env, first):
    """Starts a private Xvfb display (the first free number from `first`) and points `env` at
    it; returns the Xvfb process."""
    n = first
    while os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
        n += 1
    xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1440x960x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env["DISPLAY"] = f":{n}"
    deadline = time.monotonic() + 10
    while not os.path.exists(f"/tmp/.X11-unix/X{n}"):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            raise RuntimeError(f"Xvfb did not start on :{n}")
        time.sleep(0.05)
    return xvfb


def start_desktop(env, persistent=False):
    """Waits for a Wine server of another display (or none, like the unit tests') to end, since
    it would size the windows for the wrong screen, then starts this display's desktop before
    any editor. With `persistent`, a server that outlives each program is started first and
    returned (the benchmarks, so that no measured program pays for it)."""
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    server = None
    if persistent:
        server = subprocess.Popen(["wineserver", "-f", "-p"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _quiet(["wine", "cmd", "/c", "exit"], env, 120)
    return server


def missing_tools(tools):
    return [t for t in tools if not shutil.which(t)]


def _xdotool(env, *args):
    r = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


def run(prefix, fonts, exe, files):
    env = environment(prefix)
    prepare_prefix(env, fonts, "run: preparing the Wine prefix (fonts)")
    args = [winpath(os.path.realpath(f)) for f in files]
    if os.environ.get("DISPLAY"):
        env["DISPLAY"] = os.environ["DISPLAY"]
        os.execvpe("wine", ["wine", exe, *args], env)
    xvfb = start_display(env, 90)
    editor = None
    try:
        start_desktop(env)
        editor = subprocess.Popen(["wine", exe, *args], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        window = ""
        deadline = time.monotonic() + 60
        while not window:
            window = _xdotool(env, "search", "--name", "Tamsor Editor").split("\n")[0]
            if window:
                break
            if editor.poll() is not None:
                print("run: the editor ended before showing its window", file=sys.stderr)
                return 1
            if time.monotonic() > deadline:
                print("run: no editor window appeared within 60 s", file=sys.stderr)
                return 1
            time.sleep(0.25)
        time.sleep(2)  # let the first paint finish
        shots = os.path.join(os.path.dirname(exe), "..", "..", "screenshots")
        shots = os.path.normpath(shots)
        os.makedirs(shots, exist_ok=True)
        shot = os.path.join(shots, time.strftime("run-%Y%m%d-%H%M%S.png"))
        subprocess.run(["import", "-window", "root", shot], env=env, check=True)
        print(f'run: window "{_xdotool(env, "getwindowname", window)}"')
        print(f"run: screenshot saved to {shot}")
        info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True)
        geometry = " ".join(line.strip() for line in info.stdout.splitlines()
                            if line.strip().startswith(("Absolute", "Width", "Height")))
        print(f"run: geometry {geometry}")
        return 0
    finally:
        if editor and editor.poll() is None:
            editor.kill()
        xvfb.terminate()
        xvfb.wait(10)


def main(argv):
    if len(argv) >= 4 and argv[0] == "run":
        return run(argv[1], argv[2] or None, argv[3], argv[4:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
