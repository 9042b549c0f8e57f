#!/usr/bin/env python3
"""Checks the include graph among the product's top-level folders: every
#include "folder/..." must point to the same folder or to a layer below, so
that the graph has no cycle. Tests, benchmarks, fuzz targets and scripts stand
outside the product and may include anything. Exits 1 and names each edge
that points up or across."""
import os
import re
import sys

# Bottom to top. Front ends sit on the core; embed/ serves the front ends that
# carry their resources in the binary. A front end never includes another.
LAYERS = {
    "base": 0,
    "canvas": 1,
    "vector": 2,
    "media": 3,
    "toy": 4,
    "embed": 5,
    "win32": 6,
    "linux": 6,
    "sdl": 6,
    "web": 6,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]+"', re.M)


def edges(root):
    for folder in LAYERS:
        top = os.path.join(root, folder)
        for dirpath, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for target in INCLUDE.findall(f.read()):
                        yield folder, target, os.path.relpath(path, root)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    bad = []
    for source, target, path in edges(root):
        if target == source:
            continue
        if target not in LAYERS:
            bad.append("%s includes %s/, which is not a layer of the product" % (path, target))
        elif LAYERS[target] >= LAYERS[source]:
            bad.append("%s (%s) includes %s/, which is not below it" % (path, source, target))
    for line in bad:
        print(line)
    if bad:
        return 1
    print("layers: no include points up or across")
    return 0


if __name__ == "__main__":
    sys.exit(main())
