#!/usr/bin/python3
"""The Python module's call overhead: a 64 x 64 solve through geolume.Terrain(...).solve() on
one thread against the same solve through the program (its own solve time from result.json, and
the whole run with the process start), in alternating blocks so a changing machine load hits
both alike; and the arrays of a solve against the plug-in's buffers (same addresses, and a
wrapping cost that does not grow with the grid). Prints the core count and the load average.
Usage: bench_python_module.py BUILD_DIR [BLOCKS]"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
BLOCKS = int(sys.argv[2]) if len(sys.argv) > 2 else 6
PER_BLOCK = 5
sys.path.insert(0, os.path.join(BUILD, "python"))
import geolume  # noqa: E402

PARAMS = {"resolution": 64}


def load():
    return open("/proc/loadavg").read().split()[0]


def module_call(seed):
    start = time.perf_counter()
    r = geolume.Terrain(**PARAMS, seed=seed).solve(threads=1)
    return (time.perf_counter() - start) * 1e3, r["solveMs"]


def program_run(seed, folder):
    start = time.perf_counter()
    subprocess.run([os.path.join(BUILD, "geolume"), "--quiet", "--threads", "1",
                    "--set", "terrain.resolution=64", "--set", f"terrain.seed={seed}",
                    "solve", "--dump", folder], check=True)
    wall = (time.perf_counter() - start) * 1e3
    return wall, json.load(open(os.path.join(folder, "result.json")))["solveMs"]


def main():
    print(f"cores: {os.cpu_count()}, load average at start: {load()}")
    module_call(0)  # the plug-in loads once
    calls, module_solves, runs, program_solves, loads = [], [], [], [], []
    with tempfile.TemporaryDirectory() as folder:
        for b in range(BLOCKS):
            for i in range(PER_BLOCK):
                wall, ms = module_call(1 + i)
                calls.append(wall)
                module_solves.append(ms)
            for i in range(PER_BLOCK):
                wall, ms = program_run(1 + i, folder)
                runs.append(wall)
                program_solves.append(ms)
            loads.append(load())
    med = statistics.median
    print(f"load average per block: {' '.join(loads)}")
    print(f"module call (Terrain + solve): {med(calls):.2f} ms median "
          f"(its solve {med(module_solves):.2f} ms)")
    print(f"program's own solve:           {med(program_solves):.2f} ms median")
    print(f"module call / program solve:   {med(calls) / med(program_solves):.3f}; "
          f"call overhead {med(calls) - med(module_solves):.2f} ms")
    print(f"program run (process start included): {med(runs):.1f} ms median; "
          f"start and teardown {med(runs) - med(program_solves):.1f} ms")

    for n in (64, 1024):
        t = geolume.Terrain(resolution=n, erosionIters=2, droplets=0, thermalIters=0)
        r = t.solve()
        same = all(r[k].ctypes.data == r["buffers"][k]
                   for k in ("height", "waterSum", "heightChange", "riverMask", "dropFlow")) and \
            all(r["masks"][k].ctypes.data == r["buffers"][k] for k in r["masks"])
        start = time.perf_counter()
        reps = 200
        for _ in range(reps):
            t.solve()  # up to date: no new solve, only the arrays made
        per = (time.perf_counter() - start) / reps / 11 * 1e6
        print(f"{n} x {n}: all 11 array data pointers equal the plug-in's buffers: {same}; "
              f"{per:.2f} us per array ({4 * n * n / 1e6:.2f} MB each)")


main()
