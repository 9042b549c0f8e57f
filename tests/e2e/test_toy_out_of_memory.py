"""The wave field's arrays refused: the shell's "Out of memory" box, then the
program ends with 0 once the box is closed; no crash, no frame loop left running."""
import os
import time

import harness
from harness import Session

TITLE = "QX : Undarel"
FIELD_BYTES = 23 * 129 * 4  # rows * columns floats at 1024 x 768


def counted_allocations(s, build):
    """The sizes of the allocations the toy makes, in order, from a traced run."""
    log = harness.temp_path(".txt")
    p = s.start("undarel.exe", env={"UNDAREL_TRACE_ALLOC": "1"}, stderr=log)
    try:
        wid = s.wait_window(TITLE)
        time.sleep(2.0)
        s.focus(wid)
        s.key("Escape")
        p.wait(15)
        with open(log, errors="replace") as f:
            err = f.read()
    finally:
        p.kill()
        os.unlink(log)
    sizes = []
    for line in err.splitlines():
        if line.startswith("undarel: allocation "):
            sizes.append(int(line.split()[4]))
    return sizes


def test_field_allocation_failure_reports_and_ends(build):
    with Session(build) as s:
        sizes = counted_allocations(s, build)
        assert FIELD_BYTES in sizes, "no allocation of the field's %d bytes among %r" % (FIELD_BYTES, sizes)
        for n in (sizes.index(FIELD_BYTES) + 1, sizes.index(FIELD_BYTES) + 2):  # heights, then velocities
            p = s.start("undarel.exe", env={"UNDAREL_FAIL_ALLOC": str(n)})
            box = s.wait_window("Process Runtime Error", timeout=20)
            s.focus(box)
            s.key("Return")
            assert p.wait(10) == 0
            s.wait_no_window(TITLE)


if __name__ == "__main__":
    harness.main([test_field_allocation_failure_reports_and_ends])
