"""The Windows program's frames, the reference of the other front ends' pixel
tests, kept as SHA-256 checksums of their RGB bytes in windows_frames.json, so
that the Linux and browser tests need no Wine. The Windows step takes the
frames again and fails when one no longer matches (tests/e2e/test_windows_frames.py);
after a change meant to alter the pictures, one command takes them anew:

    scripts/reference-frames.sh        (python3 -m harness.reference write build/win)

Two kinds of record, both taken from the running program under Wine:
  walks      toy_states.walk at a screen size: {name: checksum}, the Linux tests'
  sequences  windows_frames.SIZES: [{key, frame, sha256}] in the order taken
             (help frames also besideEscLine: see beside_esc_line),
             the browser tests replay it (reference.js reads it there)

    python3 -m harness.reference write|check WINDOWS_BUILD [SCREENSHOT_DIR]
"""
import hashlib
import json
import os
import sys

import harness
from harness import toy_states, windows_frames

FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "windows_frames.json")
TITLE = "QX : Undarel"
# The walks' screen sizes: the Linux pictures at 1024 x 768 and at a width
# no multiple of 8, and the frames its --scale 2 must show at 3840 x 2160.
WALK_SIZES = [(1024, 768), (1366, 768), (1920, 1080)]


def digest(img):
    """The checksum of a picture's RGB bytes (an Image, or anything with .rgb)."""
    return hashlib.sha256(bytes(img.rgb)).hexdigest()


def beside_esc_line(img):
    """The checksum of a help frame with the rows of the help panel's Esc line
    blanked, the 16th of its 20 lines: the page names its own Esc there, and
    its help frames are the Windows program's beside that line."""
    rgb = bytearray(img.rgb)
    top = (img.height >> 1) + 48
    rgb[top * img.width * 3:(top + 12) * img.width * 3] = bytes(12 * img.width * 3)
    return hashlib.sha256(bytes(rgb)).hexdigest()


def size_name(width, height):
    return "%dx%d" % (width, height)


def load():
    with open(FILE) as f:
        return json.load(f)


def walk(width, height):
    """{name: checksum} of the Windows program's walk at this screen size."""
    walks = load()["walks"]
    name = size_name(width, height)
    if name not in walks:
        raise KeyError("no Windows walk at %s in %s (take it: scripts/reference-frames.sh)" % (name, FILE))
    return walks[name]


def mismatches(pictures, want, label, shots=None, prefix="got"):
    """The lines naming each picture whose checksum is not the one wanted (and
    each wanted one missing); a mismatching picture is saved in shots."""
    failures = []
    for name, checksum in want.items():
        img = pictures.get(name)
        if img is None:
            failures.append("%s %s: not taken" % (label, name))
        elif digest(img) != checksum:
            where = ""
            if shots:
                where = os.path.join(shots, "%s-%s-%s.png" % (prefix, label, name))
                img.save_png(where)
                where = " (saved as %s)" % where
            failures.append("%s %s: checksum %s, the Windows program's %s%s"
                            % (label, name, digest(img)[:16], checksum[:16], where))
    return failures


def take_walk(build, width, height):
    """The Windows program's walk pictures under Wine: {name: Image}."""
    with harness.Session(build, width, height) as s:
        p = s.start("undarel.exe")
        pictures = toy_states.walk(s, s.wait_window(TITLE))
        s.key("Escape")
        if p.wait(10) != 0:
            raise RuntimeError("undarel.exe did not end with 0 at %dx%d" % (width, height))
    return pictures


def take(build):
    """Everything the file holds, taken anew: (record, {label-name: Image})."""
    record, images = {"walks": {}, "sequences": {}}, {}
    for w, h in WALK_SIZES:
        pictures = take_walk(build, w, h)
        record["walks"][size_name(w, h)] = {n: digest(img) for n, img in pictures.items()}
        images.update(("walk-%s-%s" % (size_name(w, h), n), img) for n, img in pictures.items())
    for (w, h), states in windows_frames.SIZES:
        sequence = []
        for key, frame, img in windows_frames.take(build, w, h, states):
            entry = {"key": key, "frame": frame, "sha256": digest(img)}
            if "help" in frame:
                entry["besideEscLine"] = beside_esc_line(img)
            sequence.append(entry)
            images["sequence-%s-%s" % (size_name(w, h), frame)] = img
        record["sequences"][size_name(w, h)] = sequence
    return record, images


def differences(got, want):
    """Lines naming what differs between two records."""
    lines = []
    for kind in ("walks", "sequences"):
        for size in sorted(set(got[kind]) | set(want[kind])):
            a, b = got[kind].get(size), want[kind].get(size)
            if kind == "sequences":
                a = {e["frame"]: (e["key"], e["sha256"]) for e in a or []}
                b = {e["frame"]: (e["key"], e["sha256"]) for e in b or []}
            a, b = a or {}, b or {}
            for name in list(b) + [n for n in a if n not in b]:
                if a.get(name) != b.get(name):
                    lines.append("%s %s %s: taken %s, kept %s" % (kind[:-1], size, name, a.get(name), b.get(name)))
    return lines


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("write", "check"):
        print(__doc__)
        sys.exit(2)
    mode, build = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    record, images = take(build)
    if shots:
        os.makedirs(shots, exist_ok=True)
        for name, img in images.items():
            img.save_png(os.path.join(shots, "windows-%s.png" % name))
    if mode == "write":
        with open(FILE, "w") as f:
            json.dump(record, f, indent=1)
            f.write("\n")
        print("wrote %s: %d pictures" % (FILE, len(images)))
        return
    lines = differences(record, load())
    for line in lines:
        print(line)
    sys.exit(1 if lines else 0)


if __name__ == "__main__":
    main()
