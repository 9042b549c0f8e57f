"""The native program's pictures equal the Windows program's under Wine at
the same screen size, pixel for pixel: the intro, the flat field in every
colour scheme with the dots on and off, and the help panel, on a screen of
1024 x 768 and on one whose width is no multiple of 8 (the canvas is wider
than the screen there and shows from its second column)."""
import os

from harness import native
from harness import toy_states
from harness import Session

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
        with Session(native.windows_build(), width=w, height=h) as s:
            reference = pictures(s, lambda: s.start("undarel.exe"))
        with native.session(build, w, h) as s:
            got = pictures(s, lambda: native.start(s, build))
        for name, ref_img in reference.items():
            count, first = toy_states.differences(got[name], ref_img)
            got[name].save_png(os.path.join(shots, "linux-%dx%d-%s.png" % (w, h, name)))
            if count:
                ref_img.save_png(os.path.join(shots, "windows-%dx%d-%s.png" % (w, h, name)))
                failures.append("%dx%d %s: %d pixels differ, first (x, y, native, windows) %r"
                                % (w, h, name, count, first))
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    native.main([test_pictures_equal_the_windows_program])
