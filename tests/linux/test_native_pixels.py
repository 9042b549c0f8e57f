"""The native program's pictures equal the Windows program's at the same
screen size, byte for byte (against the checksums the tree keeps of the
Windows program's frames, harness.reference): the intro, the flat field in every
colour scheme with the dots on and off, and the help panel, on a screen of
1024 x 768 and on one whose width is no multiple of 8 (the canvas is wider
than the screen there and shows from its second column)."""
import os

from harness import native
from harness import reference, toy_states

SIZES = ((1024, 768), (1366, 768))


def pictures(s, start):
    p = start()
    wid = s.wait_window(native.TITLE)
    pics = toy_states.walk(s, wid)
    s.key("Escape")
    assert p.wait(10) == 0
    return pics


def test_pictures_equal_the_windows_program(build):
    shots = native.shots_dir(build)
    failures = []
    for w, h in SIZES:
        with native.session(build, w, h) as s:
            got = pictures(s, lambda: native.start(s, build))
        for name, img in got.items():
            img.save_png(os.path.join(shots, "linux-%dx%d-%s.png" % (w, h, name)))
        failures += reference.mismatches(got, reference.walk(w, h), "%dx%d" % (w, h))
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    native.main([test_pictures_equal_the_windows_program])
