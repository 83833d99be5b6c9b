#!/usr/bin/env python3
"""The default solve of the geolume program on a busy machine, for one or more builds side by side.

For each load (quiet, half of the processors spinning, all of them) and each N, the builds' solves
alternate, so each build sees the same machine; the time is the solve's own solveMs from
result.json, shown with the load average read after it and the share of CPU time the hypervisor
gave to other guests meanwhile (steal: on a shared host a "quiet" machine is not quiet).
--two-cores also runs the solve at 512 under `taskset -c 0,1` with the default thread count and
with --threads 2.

  scripts/bench_load_solve.py build [/work/base/build ...] [--sizes 512 2048] [--runs 3]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

LOADS = (("quiet", 0.0), ("half load", 0.5), ("full load", 1.0))


def spinners(count):
    """count processes spinning until stopped."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def stop(procs):
    for p in procs:
        p.kill()
    for p in procs:
        p.wait()


def cpu_times():
    """The machine's CPU time counters (/proc/stat's first line)."""
    with open("/proc/stat") as f:
        return [int(v) for v in f.readline().split()[1:]]


def steal_share(before, after):
    """Share of the CPU time between two readings that the hypervisor gave to others (steal)."""
    d = [b - a for a, b in zip(before, after)]
    total = sum(d[:8])
    return d[7] / total if total > 0 and len(d) > 7 else 0.0


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def solve_ms(build, n, extra=(), prefix=()):
    """solveMs and thread count of one solve; NaN and 0 when the run fails."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "dump")
        cmd = [*prefix, os.path.join(build, "geolume"), "--quiet", *extra,
               "--set", f"terrain.resolution={n}", "solve", "--dump", out]
        if subprocess.run(cmd, stdout=subprocess.DEVNULL).returncode != 0:
            print(f"failed: {' '.join(cmd)}", file=sys.stderr)
            return float("nan"), 0
        with open(os.path.join(out, "result.json")) as f:
            r = json.load(f)
        return r["solveMs"], r.get("threads", 0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("builds", nargs="+", help="build folders holding geolume")
    ap.add_argument("--sizes", nargs="+", type=int, default=[512, 2048])
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--two-cores", action="store_true")
    args = ap.parse_args()
    cpus = os.cpu_count()
    print(f"{cpus} processors; median solveMs of {args.runs} runs (min .. max), load average after")
    quiet = {}
    for name, share in LOADS:
        procs = spinners(int(cpus * share))
        try:
            for n in args.sizes:
                times = {b: [] for b in args.builds}
                threads = {}
                counters = cpu_times()
                for _ in range(args.runs):
                    for b in args.builds:
                        ms, threads[b] = solve_ms(b, n)
                        times[b].append(ms)
                avg = load_average()
                steal = steal_share(counters, cpu_times())
                for b in args.builds:
                    med = statistics.median(times[b])
                    if share == 0.0:
                        quiet[(b, n)] = med
                    ratio = med / quiet[(b, n)] if (b, n) in quiet else float("nan")
                    print(f"{name:9} N={n:5} {b:28} threads {threads[b]:3}  {med:9.1f} ms "
                          f"({min(times[b]):.1f} .. {max(times[b]):.1f})  x{ratio:5.2f}  "
                          f"loadavg {avg:5.1f}  steal {100 * steal:4.1f} %")
        finally:
            stop(procs)
    if args.two_cores:
        print("two cores (taskset -c 0,1), N = 512")
        for b in args.builds:
            default = [solve_ms(b, 512, prefix=("taskset", "-c", "0,1")) for _ in range(args.runs)]
            two = [solve_ms(b, 512, ("--threads", "2"), ("taskset", "-c", "0,1"))
                   for _ in range(args.runs)]
            print(f"{b:28} default ({default[0][1]} threads) "
                  f"{statistics.median(t for t, _ in default):8.1f} ms   --threads 2 "
                  f"{statistics.median(t for t, _ in two):8.1f} ms   loadavg {load_average():5.1f}")


if __name__ == "__main__":
    main()
