"""The speed table of the README, every figure from one run.

    python3 bench/speed_table.py <native build dir> [windows build dir] [--core N] [--runs N]

Runs bench_frame and bench_band pinned to one core, each whole binary five
times unless told (three short repetitions of each benchmark a time), keeping
each benchmark's fastest repetition; then, given a
Windows build, bench/wine_cpu_share.py's two measurements of the real program
under Wine. Prints the table as the README has it, with the ratios worked out
from the same run.
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def fastest(binary, core, runs):
    """Benchmark name -> (fastest real time in ms, its run). The binary runs
    `runs` times, each benchmark three short times a run, so that every
    benchmark is sampled all through the run and not in one stretch of the
    machine's load."""
    best = {}
    for _ in range(runs):
        out = subprocess.run(
            ["taskset", "-c", str(core), binary, "--benchmark_repetitions=3", "--benchmark_min_time=0.2",
             "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            t = b["real_time"] * scale
            name = b["run_name"]
            if name not in best or t < best[name][0]:
                best[name] = (t, b)
    return best


def wine_shares(build):
    out = subprocess.run([sys.executable, os.path.join(HERE, "wine_cpu_share.py"), build, "12"],
                         check=True, capture_output=True, text=True).stdout
    shares = {}
    for line in out.splitlines():
        what = "rest" if line.startswith("at rest") else "brush" if line.startswith("brush held") else None
        if what:
            shares[what] = float(line.split("undarel.exe")[1].split("%")[0])
    return shares


def main():
    args = sys.argv[1:]
    core, runs = 1, 5
    if "--core" in args:
        i = args.index("--core")
        core = int(args[i + 1])
        del args[i:i + 2]
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    native = args[0]
    windows = args[1] if len(args) > 1 else None
    f = fastest(os.path.join(native, "bench", "bench_frame"), core, runs)
    b = fastest(os.path.join(native, "bench", "bench_band"), core, runs)
    ms = lambda table, name: table[name][0]
    rows = []
    for w, h in ((1920, 1080), (3840, 2160)):
        frame, bound = ms(f, "BM_ToyFrame/%d/%d/1/real_time" % (w, h)), ms(f, "BM_FrameBound/%d/%d" % (w, h))
        rows.append(("frame %d × %d, moving field" % (w, h), "%.2f ms" % frame,
                     "bound %.2f ms (%.1f ×)" % (bound, frame / bound)))
    for w, h in ((1920, 1080), (3840, 2160)):
        held = f["BM_ToyFrameBrushHeld/%d/%d/1" % (w, h)]
        whole = ms(f, "BM_ToyFrameBrushHeld/%d/%d/0" % (w, h))
        rows.append(("frame %d × %d, brush held still (%.0f of %d rows drawn)" % (w, h, held[1]["rows"], h),
                     "%.2f ms" % held[0], "every row drawn: %.2f ms" % whole))
    for w, h in ((1920, 1080), (3840, 2160)):
        u = [ms(f, "BM_StillSceneUndarel/%d/%d/%d" % (w, h, m)) for m in (1, 0)]
        c = [ms(f, "BM_StillSceneCairo/%d/%d/%d" % (w, h, m)) for m in (1, 0)]
        rows.append(("still scene %d × %d, with / without multiply" % (w, h), "%.2f / %.2f ms" % tuple(u),
                     "cairo %.1f / %.1f ms (%.1f × / %.1f ×)" % (c[0], c[1], c[0] / u[0], c[1] / u[1])))
    for quality, what in ((1, "one rippling band, 241 points × 1920 px, 211 rows"), (0, "the flat band")):
        rows.append((what, "%.3f ms" % ms(b, "BM_BandUndarel/%d" % quality),
                     "cairo default %.3f ms, fast %.3f ms" % (ms(b, "BM_BandCairo/%d/0" % quality),
                                                               ms(b, "BM_BandCairo/%d/1" % quality))))
    if windows:
        s = wine_shares(windows)
        rows.append(("the program under Wine, 1920 × 1080, 30 frames/s, at rest", "%.1f %% of a core" % s["rest"], ""))
        rows.append(("the same with the left button held (brush pushing)", "%.1f %% of a core" % s["brush"], ""))
    print("| Scene | Undarel | Beside it, same run |")
    print("|---|---|---|")
    for r in rows:
        print("| %s | %s | %s |" % r)


if __name__ == "__main__":
    main()
