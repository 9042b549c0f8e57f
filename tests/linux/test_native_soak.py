"""Soak: the native program runs its frames with the brush held and moving
and the toy's keys pressed, and its memory, read from outside, stays flat
after the first frames: private bytes (RssAnon), resident set, threads, open
files. (Not under AddressSanitizer, whose quarantine holds freed memory.)

    python3 test_native_soak.py BUILD_DIR [FRAMES]    default 600 frames (20 s);
                                                      10000 is the long run"""
import math
import sys
import time

from harness import native
from harness import soak
from test_native_reliability import Run, SANITIZER

SOAK_FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 600


def test_soak(build):
    with native.session(build) as s:
        run = Run(s, build)
        wid = s.wait_window(native.TITLE)
        run.wait_frames(5)
        s.focus(wid)
        s.mouse_move(512, 384)
        s.mouse_down(1)
        samples, step, last, baseline, start = [], 0, 0.0, None, time.time()
        while True:
            n = run.frames()
            if n >= SOAK_FRAMES:
                break
            assert run.program.running(), "ended after %d frames: %s" % (n, run.text()[-1000:])
            a = step * 0.15
            s.mouse_move(int(512 + 380 * math.cos(a)), int(384 + 300 * math.sin(1.3 * a)))
            if step % 10 == 0:
                s.key(soak.KEYS[step // 10 % len(soak.KEYS)])
            step += 1
            if time.time() - last >= 2.0:
                last = time.time()
                samples.append(soak.Sample(run.program.pid, n, None))
                if baseline is None and n >= soak.WARM_UP:
                    baseline = samples[-1]
            time.sleep(0.05)
        end = soak.Sample(run.program.pid, run.frames(), None)
        took = time.time() - start
        s.mouse_up(1)
        s.key("Escape")
        assert run.program.wait(2) == 0
        assert not SANITIZER.search(run.text()), run.text()[-2000:]
        run.done()
        print("  %d frames in %.0f s, brush held, %d key presses" % (end.frames, took, step // 10 + 1))
        print("  start  " + str(baseline))
        print("  end    " + str(end))
        assert end.private - baseline.private <= 256, "private bytes grew by %d KiB" % (end.private - baseline.private)
        assert end.rss - baseline.rss <= 512, "resident set grew by %d KiB" % (end.rss - baseline.rss)
        assert end.threads == baseline.threads and end.files == baseline.files


if __name__ == "__main__":
    native.main([test_soak])
