#!/usr/bin/env python3
"""The page's icons, drawn by the program's own icon generator
(resources/make_resources.py) at the sizes a browser asks for: the favicon
(32 px), the home-screen icons (192 and 512 px, the rounded tile on a clear
ground) and the maskable one (512 px: the tile inside the safe circle of a
black square, which the home screen may cut to any shape).

    python3 make_icons.py [output directory]   (default: web/icons)
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "resources"))
from make_resources import icon_rgba, png_file  # noqa: E402


def maskable(size):
    # The tile's corners stay within the circle of 40 % radius a mask keeps.
    inner = int(size * 0.62) // 2 * 2
    tile = icon_rgba(inner)
    off = (size - inner) // 2
    rows = []
    for y in range(size):
        row = bytearray(b"\0\0\0\xff" * size)
        if off <= y < off + inner:
            src = tile[y - off]
            for x in range(inner):
                r, g, b, a = src[4 * x:4 * x + 4]
                i = 4 * (off + x)
                row[i:i + 3] = bytes(c * a // 255 for c in (r, g, b))  # over black
        rows.append(bytes(row))
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "icons")
    os.makedirs(out, exist_ok=True)
    files = {f"icon-{s}.png": (s, icon_rgba(s)) for s in (32, 192, 512)}
    files["icon-maskable-512.png"] = (512, maskable(512))
    for name, (size, rows) in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png_file(size, size, [bytes(r) for r in rows], 6))


if __name__ == "__main__":
    main()
