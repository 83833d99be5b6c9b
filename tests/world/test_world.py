"""World builds: a 2 x 2 world of 129-sample tiles is the same world as one tile of 257, byte for
byte; a real Dask scheduler with two worker processes gives the sequential build's bytes, also
when a worker is killed in the middle of a tile; plans that cannot be built are refused in one
line. Images are read back with PIL and the raw heights with numpy."""

import hashlib
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import time

import numpy as np
import pytest
from PIL import Image

GEOLUME = os.environ["GEOLUME"]
RUNNER = os.environ["GEOLUME_WORLD"]
TIMEOUT = 240
# A small coarse grid, a river across it and reproducible droplets: the same world on every run.
SETTINGS = ["--deterministic", "--set", "terrain.resolution=96", "--set", "terrain.droplets=50",
            "--river", "-450,-200;-100,50;450,120"]
IMAGES = ["color", "roughness", "mask_grass", "mask_rock", "mask_sand", "mask_snow",
          "mask_riverbed", "slope", "height_mask", "wetness", "deposition", "river", "flow",
          "cavity", "ridges", "talus", "detail_height", "normal", "ao", "height_16bit"]


def geolume(*args, check=True):
    done = subprocess.run([GEOLUME, "--quiet", "--threads", "2", *args], capture_output=True,
                          text=True, timeout=TIMEOUT)
    if check:
        assert done.returncode == 0, done.stderr
    return done


def plan(directory, tiles, size, *extra):
    geolume(*SETTINGS, "world", "plan", str(directory), "--tiles", str(tiles), "--tile-size",
            str(size), *extra)


def run_sequentially(directory):
    with open(directory / "tasks.txt") as f:
        lines = [line.split() for line in f if line.strip()]
    for words in lines:
        assert words[0] == "geolume"
        geolume(*words[1:])


@pytest.fixture(scope="module")
def worlds(tmp_path_factory):
    base = tmp_path_factory.mktemp("worlds")
    tiled, whole = base / "tiled", base / "whole"
    plan(tiled, 2, 129)
    plan(whole, 1, 257)
    run_sequentially(tiled)
    run_sequentially(whole)
    return tiled, whole


def image(path):
    with Image.open(path) as im:
        return np.array(im)


def tile_files(directory, temporaries=False):
    """Every file under tiles/ and fields/ by its path inside the world's folder: the final
    files, or the temporaries of writes that never finished."""
    out = {}
    for sub in ("tiles", "fields"):
        for root, _, names in os.walk(directory / sub):
            for name in names:
                if name.startswith(".geolume-") == temporaries:
                    path = os.path.join(root, name)
                    out[os.path.relpath(path, directory)] = path
    return out


def same_bytes(a, b):
    fa, fb = tile_files(a), tile_files(b)
    assert sorted(fa) == sorted(fb)
    differ = [k for k in fa if open(fa[k], "rb").read() != open(fb[k], "rb").read()]
    assert differ == []


def test_tiles_are_windows_of_the_world_built_as_one_tile(worlds):
    tiled, whole = worlds
    t = 129
    for j in range(2):
        for i in range(2):
            rows, cols = slice(j * (t - 1), j * (t - 1) + t), slice(i * (t - 1), i * (t - 1) + t)
            for name in IMAGES:
                part = image(tiled / "tiles" / f"x{i}_y{j}" / f"{name}.png")
                full = image(whole / "tiles" / "x0_y0" / f"{name}.png")
                assert part.shape[:2] == (t, t)
                np.testing.assert_array_equal(part, full[rows, cols], err_msg=f"{name} x{i}_y{j}")
            raw = np.fromfile(tiled / "tiles" / f"x{i}_y{j}" / f"height_{t}.r16", dtype="<u2")
            full = np.fromfile(whole / "tiles" / "x0_y0" / "height_257.r16", dtype="<u2")
            np.testing.assert_array_equal(raw.reshape(t, t), full.reshape(257, 257)[rows, cols])
    # One height range for all tiles: the codes span 0..65535 over the world, not per tile.
    codes = [np.fromfile(tiled / "tiles" / f"x{i}_y{j}" / "height_129.r16", dtype="<u2")
             for j in range(2) for i in range(2)]
    assert min(c.min() for c in codes) == 0 and max(c.max() for c in codes) == 65535
    assert sum(c.max() == 65535 for c in codes) == 1
    # The masks are not flat: the comparison above compared something.
    assert len(np.unique(image(whole / "tiles" / "x0_y0" / "cavity.png"))) > 20
    assert image(whole / "tiles" / "x0_y0" / "river.png").max() > 200


def test_manifest_lists_every_file_with_its_offset_and_digest(worlds):
    tiled, _ = worlds
    with open(tiled / "world_manifest.json") as f:
        m = json.load(f)
    assert m["world"]["samples"] == 257 and m["world"]["tileSize"] == 129
    assert len(m["files"]) == 4 * 21
    offsets = set()
    for entry in m["files"]:
        path = tiled / entry["path"]
        assert hashlib.sha256(path.read_bytes()).hexdigest() == entry["sha256"]
        tile = entry["tile"]
        assert f"x{tile['x']}_y{tile['y']}" in entry["path"]
        offsets.add((tile["x"], tile["y"], tile["offsetX"], tile["offsetY"]))
    assert offsets == {(0, 0, 0, 0), (1, 0, 128, 0), (0, 1, 0, 128), (1, 1, 128, 128)}
    hf = m["heightField"]
    assert hf["hmin"] < hf["hmax"] and m["importSettings"]["side"]["value"] == 129


@pytest.mark.parametrize("args, says", [
    (["--tiles", "2", "--tile-size", "130"], "is not an engine size of the generic profile"),
    (["--tiles", "2", "--tile-size", "257", "--profile", "unreal"], "is not an engine size"),
    (["--tiles", "0", "--tile-size", "129"], "--tiles must be 1..64"),
    (["--tiles", "65", "--tile-size", "129"], "--tiles must be 1..64"),
    (["--tiles", "2", "--tile-size", "129", "--profile", "cry"], "unknown profile 'cry'"),
    (["--tiles", "2", "--tile-size", "129", "--set", "terrain.aoReach=0.25"],
     "too small for the masks"),
])
def test_plans_that_cannot_be_built_are_refused_in_one_line(tmp_path, args, says):
    target = tmp_path / "world"
    done = geolume(*SETTINGS, "world", "plan", str(target), *args, check=False)
    assert done.returncode == 2
    lines = done.stderr.strip().splitlines()
    assert len(lines) == 1 and says in lines[0], done.stderr
    assert not target.exists()


@pytest.mark.parametrize("edit, says", [
    (lambda j: j.update(worldPlanVersion=2), "a plan of version 2"),
    (lambda j: j.update(samples=300), "300 samples is not a 2 x 2 world of 129"),
    (lambda j: j["tileList"][3]["own"].update(x0=5), "tile 3 does not match"),
    (lambda j: j.update(tileSize=130), "not an engine size"),
])
def test_edited_plans_are_refused_in_one_line(tmp_path, edit, says):
    target = tmp_path / "world"
    plan(target, 2, 129)
    with open(target / "world.json") as f:
        j = json.load(f)
    edit(j)
    with open(target / "world.json", "w") as f:
        json.dump(j, f)
    done = geolume("world", "coarse", str(target), check=False)
    assert done.returncode == 2
    lines = done.stderr.strip().splitlines()
    assert len(lines) == 1 and says in lines[0], done.stderr
    assert not (target / "coarse").exists()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """A Dask scheduler and two worker processes (each with a nanny that restarts it) on
    127.0.0.1, stopped by their process ids at the end."""
    logs = tmp_path_factory.mktemp("dask")
    port = free_port()
    address = f"tcp://127.0.0.1:{port}"
    procs = []

    def start(args, name):
        log = open(logs / name, "w")
        procs.append(subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT,
                                      start_new_session=True))

    start(["/usr/bin/python3", "/usr/bin/dask-scheduler", "--host", "127.0.0.1", "--port",
           str(port), "--no-dashboard"], "scheduler.log")
    for k in range(2):
        start(["/usr/bin/python3", "/usr/bin/dask-worker", address, "--nworkers", "1",
               "--nthreads", "1", "--host", "127.0.0.1", "--no-dashboard",
               "--local-directory", str(logs / f"w{k}")], f"worker{k}.log")
    try:
        from dask.distributed import Client
        deadline = time.time() + 60
        with Client(address, timeout=60) as client:
            while len(client.scheduler_info()["workers"]) < 2:
                assert time.time() < deadline, "the workers did not start"
                time.sleep(0.2)
        yield address
    finally:
        for p in procs:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in procs:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(timeout=20)


def build_on(cluster, directory, program=GEOLUME):
    done = subprocess.run(["/usr/bin/python3", RUNNER, "build", str(directory), "--scheduler",
                           cluster, "--geolume", program, "--threads", "2"],
                          capture_output=True, text=True, timeout=TIMEOUT)
    assert done.returncode == 0, done.stderr
    return done


def test_dask_build_gives_the_sequential_bytes(worlds, cluster, tmp_path):
    tiled, _ = worlds
    target = tmp_path / "world"
    plan(target, 2, 129)
    done = build_on(cluster, target)
    assert re.findall(r"tiles done (\d)/4", done.stdout) == ["0", "1", "2", "3", "4"]
    same_bytes(target, tiled)
    with open(target / "run.json") as f:
        run = json.load(f)
    assert len(run["tasks"]) == 11 and len(run["workerPeakRssKiB"]) == 2


def test_a_worker_killed_in_a_tile_task_leaves_the_same_world(worlds, cluster, tmp_path):
    tiled, _ = worlds
    target = tmp_path / "world"
    plan(target, 2, 129)
    marker = tmp_path / "killed"
    # The first texture task starts the real program, then kills its worker (the wrapper's
    # parent) and the program half-way.
    wrapper = tmp_path / "geolume-killing"
    wrapper.write_text(f"""#!/bin/sh
case "$*" in
  *texture*)
    if mkdir {marker} 2>/dev/null; then
      {GEOLUME} "$@" & child=$!
      sleep 0.15
      kill -9 $child $PPID
      exit 9
    fi;;
esac
exec {GEOLUME} "$@"
""")
    wrapper.chmod(0o755)
    build_on(cluster, target, str(wrapper))
    assert marker.exists()
    same_bytes(target, tiled)
    # What the killed run left are temporaries (at most the files it was writing), never a part
    # of a file under a final name: every final file is the reference's (same_bytes).
    assert len(tile_files(target, temporaries=True)) <= 2
