#!/usr/bin/env python3
"""How tightly the Win32 shell's files hang together, from their #include lines.

Prints:
  - the modules (a .h with its .cpp) of src/shell that sit in include loops, and the pairs of
    modules that include each other directly;
  - for each shell header, how many shell sources recompile when it changes (they include it,
    directly or through other headers);
  - the uses of the global `theApp` outside the composition root (main.cpp, window.cpp and
    commands.cpp, the window procedure and command dispatch).

Usage: tools/shell_seams.py [--verbose]
"""
import re
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHELL = ROOT / "src" / "shell"
COMPOSITION_ROOT = {"main.cpp", "window.cpp", "commands.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"shell/([^"]+)"', re.M)


def includes(path):
    return [SHELL / name for name in INCLUDE.findall(path.read_text(encoding="utf-8"))]


def closure(path, memo):
    """Every shell header that `path` includes, directly or through other headers."""
    if path in memo:
        return memo[path]
    memo[path] = set()
    seen = set()
    for h in includes(path):
        if h.exists() and h not in seen:
            seen.add(h)
            seen |= closure(h, memo)
    memo[path] = seen
    return seen


def module_graph():
    modules = {p.stem for p in SHELL.glob("*.h")} | {p.stem for p in SHELL.glob("*.cpp")}
    edges = {m: set() for m in modules}
    for m in modules:
        for ext in (".h", ".cpp"):
            f = SHELL / (m + ext)
            if f.exists():
                edges[m] |= {h.stem for h in includes(f) if h.stem != m}
    return edges


def loops(edges):
    """Strongly connected components of more than one module (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in edges:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def main():
    verbose = "--verbose" in sys.argv
    edges = module_graph()
    comps = loops(edges)
    pairs = sorted({tuple(sorted((a, b))) for a in edges for b in edges[a] if a in edges.get(b, ())})
    in_loops = sum(len(c) for c in comps)
    print(f"shell modules: {len(edges)}; in include loops: {in_loops} "
          f"({', '.join(str(len(c)) for c in comps) or 'none'} per loop)")
    print(f"pairs of modules that include each other: {len(pairs)}")
    if verbose:
        for c in comps:
            print("  loop:", " ".join(c))
        for a, b in pairs:
            print(f"  {a} <-> {b}")

    memo = {}
    sources = sorted(SHELL.glob("*.cpp"))
    reach = {s: closure(s, memo) | {SHELL / (s.stem + ".h")} for s in sources}
    counts = {}
    for h in sorted(SHELL.glob("*.h")):
        counts[h.name] = sum(1 for s in sources if h in reach[s])
    print(f"shell sources: {len(sources)}; recompiled when one shell header changes: "
          f"median {statistics.median(counts.values()):g}, max {max(counts.values())}")
    if verbose:
        for name, n in sorted(counts.items(), key=lambda kv: -kv[1]):
            print(f"  {name}: {n}")

    uses = {}
    for f in sorted(SHELL.glob("*.*")):
        if f.name in COMPOSITION_ROOT:
            continue
        n = len(re.findall(r"\btheApp\b", f.read_text(encoding="utf-8")))
        if n:
            uses[f.name] = n
    print(f"theApp uses outside main.cpp, window.cpp and commands.cpp: {sum(uses.values())} "
          f"in {len(uses)} files")
    if verbose:
        for name, n in sorted(uses.items(), key=lambda kv: -kv[1]):
            print(f"  {name}: {n}")


if __name__ == "__main__":
    main()
