#!/usr/bin/env python3
"""Draws the editor's icon (resources/tamsor-editor.ico): a dark rounded page with an amber
"T" and three text lines, at 16, 32, 48 and 256 pixels, as 32-bit images."""
import struct
import sys
from pathlib import Path

BACK = (29, 26, 24)       # BGR of RGB(24, 26, 29)
AMBER = (99, 171, 217)    # BGR of RGB(217, 171, 99)
LINE = (150, 143, 136)    # BGR of RGB(136, 143, 150)


def coverage(x, y, n, shape):
    """Fraction of pixel (x, y) inside shape, by 4x4 supersampling."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            if shape((x + (sx + 0.5) / 4) / n, (y + (sy + 0.5) / 4) / n):
                hits += 1
    return hits / 16


def rounded(u, v, r=0.18, m=0.04):
    lo, hi = m + r, 1 - m - r
    cu = min(max(u, lo), hi)
    cv = min(max(v, lo), hi)
    return (u - cu) ** 2 + (v - cv) ** 2 <= r * r and m <= u <= 1 - m and m <= v <= 1 - m


def letter_t(u, v):
    return (0.22 <= u <= 0.78 and 0.18 <= v <= 0.32) or (0.43 <= u <= 0.57 and 0.18 <= v <= 0.62)


def lines(u, v):
    rows = [(0.68, 0.74, 0.22, 0.78), (0.80, 0.86, 0.22, 0.62)]
    return any(a <= v <= b and l <= u <= r for a, b, l, r in rows)


def image(n):
    px = []
    for y in range(n - 1, -1, -1):  # bottom-up rows
        for x in range(n):
            a = coverage(x, y, n, rounded)
            if a == 0:
                px.append((0, 0, 0, 0))
                continue
            color = BACK
            t = coverage(x, y, n, letter_t)
            ln = coverage(x, y, n, lines)
            mix = [BACK[i] * (1 - t - ln) + AMBER[i] * t + LINE[i] * ln for i in range(3)]
            color = tuple(int(round(c)) for c in mix)
            px.append((*color, int(round(255 * a))))
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(struct.pack("<BBBB", *p) for p in px)
    mask_row = ((n + 31) // 32) * 4
    return header + body + b"\0" * (mask_row * n)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "tamsor-editor.ico"
    sizes = [16, 32, 48, 256]
    images = [image(n) for n in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out.write_bytes(data + b"".join(images))


if __name__ == "__main__":
    main()
