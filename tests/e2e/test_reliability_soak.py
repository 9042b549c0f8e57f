"""Soak: the real program runs thousands of frames with the brush held and
moving and the toy's keys pressed, and its memory, read from outside, stays
flat after the first frames: private bytes (RssAnon), resident set (VmRSS),
address space (VmSize), threads, open files, and the size of its handle table
as Wine's NtQuerySystemInformation reports it.

Frames are counted from Wine's bitblt trace (WINEDEBUG=+bitblt), one whole-
frame copy to the window each.

    python3 test_reliability_soak.py BUILD_DIR [FRAMES]    default 1200 frames (about 45 s)

The memory is flat from the first few hundred frames on (2000 frames: private
bytes 13 540 -> 13 564 KiB after the warm-up), so the suite's run stops at
1200; the long run (12 000 frames) is the argument away."""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import harness
from harness import Session
from harness.soak import KEYS, WARM_UP, Sample, slope_per_1000_frames

PROGRAM = "undarel.exe"
TITLE = "QX : Undarel"
FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 1200
FRAME = re.compile(rb"trace:bitblt:NtGdiStretchBlt .*dst .*rop=cc0020")
CRASH = re.compile(rb"Unhandled exception|Unhandled page fault|err:seh|wine: Assertion", re.I)

# A helper that prints "pid handles" for every process, from the same call
# that Task Manager's handle column uses. Built here, as the test needs it.
HANDLES_SOURCE = r"""
#include <windows.h>
#include <winternl.h>
#include <stdio.h>
#include <stdlib.h>
int main(void) {
    ULONG size = 1 << 20, got = 0;
    char* buf = malloc(size);
    NTSTATUS (WINAPI *query)(int, void*, ULONG, ULONG*) =
        (void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation");
    if (!buf || !query || query(SystemProcessInformation, buf, size, &got)) return 1;
    for (SYSTEM_PROCESS_INFORMATION* p = (void*)buf;; p = (void*)((char*)p + p->NextEntryOffset)) {
        wprintf(L"%ls %lu\n", p->ImageName.Buffer ? p->ImageName.Buffer : L"-", p->HandleCount);
        if (!p->NextEntryOffset) break;
    }
    return 0;
}
"""


def build_handle_reader(workdir):
    cc = shutil.which("i686-w64-mingw32-gcc")
    if not cc:
        return None
    src, exe = os.path.join(workdir, "handles.c"), os.path.join(workdir, "handles.exe")
    with open(src, "w") as f:
        f.write(HANDLES_SOURCE)
    r = subprocess.run([cc, "-O2", src, "-o", exe], capture_output=True)
    return exe if r.returncode == 0 else None


def handle_table(s, reader):
    if not reader:
        return None
    out = s.run_windows([reader], timeout=30).stdout.decode(errors="replace")
    for line in out.splitlines():
        name, _, count = line.rpartition(" ")
        if name.lower() == PROGRAM:
            return int(count)
    return None


def test_soak(build):
    workdir = tempfile.mkdtemp(prefix="undarel-soak-")
    reader = build_handle_reader(workdir)
    log = os.path.join(workdir, "stderr.txt")
    with Session(build) as s:
        program = s.start(PROGRAM, env={"WINEDEBUG": "err+seh,+bitblt"}, stderr=log, cwd=workdir)

        def frames():
            with open(log, "rb") as f:
                return len(FRAME.findall(f.read()))

        wid = s.wait_window(TITLE)
        time.sleep(1.5)  # the intro
        s.focus(wid)
        s.mouse_move(512, 384)
        s.mouse_down(1)
        samples, start, step, last_sample = [], time.time(), 0, 0.0
        baseline = None
        while True:
            n = frames()
            if n >= FRAMES:
                break
            assert program.running(), "the program ended after %d frames" % n
            assert time.time() - start < FRAMES / 10 + 30, "only %d frames in %.0f s" % (n, time.time() - start)
            # The brush circles the screen; a key every second.
            a = step * 0.15
            s.mouse_move(int(512 + 380 * math.cos(a)), int(384 + 300 * math.sin(1.3 * a)))
            if step % 10 == 0:
                s.key(KEYS[step // 10 % len(KEYS)])
            step += 1
            if time.time() - last_sample >= 2.0:
                last_sample = time.time()
                sample = Sample(program.pid, n, handle_table(s, reader))
                samples.append(sample)
                if baseline is None and n >= WARM_UP:
                    baseline = sample
            time.sleep(0.05)
        end = Sample(program.pid, frames(), handle_table(s, reader))
        samples.append(end)
        took = time.time() - start
        s.mouse_up(1)
        s.key("Escape")
        assert program.wait(10) == 0
        with open(log, "rb") as f:
            assert not CRASH.search(f.read())
    steady = [x for x in samples if x.frames >= baseline.frames]
    print("  %d frames in %.0f s (%.1f per second), brush held, %d key presses"
          % (end.frames, took, end.frames / took, step // 10 + 1))
    print("  first  " + str(samples[0]))
    print("  start  " + str(baseline))
    print("  end    " + str(end))
    print("  private bytes slope after the start: %.1f KiB per 1000 frames" % slope_per_1000_frames(steady, "private"))
    # Flat: no growth beyond page-granular noise, no new threads, files or handles.
    assert end.private - baseline.private <= 256, "private bytes grew by %d KiB" % (end.private - baseline.private)
    assert end.rss - baseline.rss <= 512, "resident set grew by %d KiB" % (end.rss - baseline.rss)
    assert end.size - baseline.size <= 1024, "address space grew by %d KiB" % (end.size - baseline.size)
    assert end.threads == baseline.threads and end.files == baseline.files
    assert end.handles == baseline.handles
    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    harness.main([test_soak])
