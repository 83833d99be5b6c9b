"""The Python module against the program: the same arrays, meshes, colours and messages for the
same settings, the arrays as views of the plug-in's buffers, the GIL released while it solves,
Ctrl-C, saving and loading, and memory over many solve cycles. GEOLUME is the program,
PYTHONPATH holds the module (CTest sets both)."""
import json
import os
import re
import signal
import subprocess
import threading
import time

import numpy as np
import pytest
from PIL import Image

import geolume

PROGRAM = os.environ["GEOLUME"]
FIELDS = ["height", "waterSum", "heightChange", "riverMask", "dropFlow"]
MASKS = ["wetness", "deposition", "flow", "cavity", "ridges", "talus"]
# Light settings: a solve takes milliseconds.
QUICK = {"resolution": 48, "erosionIters": 20, "droplets": 2000}


def program(*args, check=True):
    run = subprocess.run([PROGRAM, "--quiet", *args], capture_output=True, text=True)
    if check:
        assert run.returncode == 0, run.stderr
    return run


def sets(params):
    out = []
    for k, v in params.items():
        out += ["--set", f"terrain.{k}={str(v).lower() if isinstance(v, bool) else v}"]
    return out


@pytest.mark.parametrize("params", [
    {"resolution": 64},
    {"resolution": 40, "type": 2, "seed": 5, "riverDepth": 3.5, "thermalIters": 9},
    dict(QUICK, useGPU=False, terraces=4),
])
def test_arrays_equal_the_program_dump_on_one_thread(params, tmp_path):
    program("--threads", "1", *sets(params), "solve", "--dump", str(tmp_path))
    r = geolume.Terrain(**params).solve(threads=1)
    n = r["resolution"]
    summary = json.loads((tmp_path / "result.json").read_text())
    assert (n, r["solveKey"], r["size"]) == (summary["resolution"], summary["solveKey"],
                                             summary["size"])
    for name in FIELDS:
        a = r[name]
        assert a.shape == (n, n) and a.dtype == np.float32
        assert a.tobytes() == (tmp_path / f"{name}.f32").read_bytes(), name
    for name in MASKS:
        m = r["masks"][name]
        assert m.shape == (n, n) and 0.0 <= m.min() and m.max() <= 1.0


def test_arrays_are_read_only_views_that_outlive_the_terrain():
    t = geolume.Terrain(**QUICK)
    first = t.solve(threads=1)
    again = t.solve(threads=1)
    for name in FIELDS + MASKS:
        a = first[name] if name in FIELDS else first["masks"][name]
        assert a.ctypes.data == first["buffers"][name], name
    for name in FIELDS:
        a, b = first[name], again[name]
        # No copy: the same solve hands out the same buffer, owned by the plug-in's holder.
        assert a.ctypes.data == b.ctypes.data and a.base is not None
        assert not a.flags.writeable and not a.flags.owndata
        with pytest.raises(ValueError):
            a[0, 0] = 1.0
    kept = {name: first[name].copy() for name in FIELDS}
    t.set(seed=99)
    changed = t.solve(threads=1)
    assert not np.array_equal(changed["height"], kept["height"])
    assert changed["height"].ctypes.data != first["height"].ctypes.data
    del t, again, changed
    for name in FIELDS:
        assert np.array_equal(first[name], kept[name]), name


def test_second_python_thread_runs_during_a_solve():
    t = geolume.Terrain(resolution=256)
    ticks = [0]
    running = threading.Event()
    stop = threading.Event()

    def count():
        running.set()
        while not stop.is_set():
            ticks[0] += 1

    worker = threading.Thread(target=count)
    worker.start()
    running.wait()
    before = ticks[0]
    start = time.perf_counter()
    t.solve(threads=2)
    during = ticks[0] - before
    seconds = time.perf_counter() - start
    stop.set()
    worker.join()
    assert seconds > 0.05  # long enough to tell
    assert during > 1000, f"{during} ticks in {seconds:.2f} s"


def program_error(*args):
    run = program(*args, check=False)
    assert run.returncode == 2
    return re.sub(r"^geolume: error: ", "", run.stderr.strip())


@pytest.mark.parametrize("params, option", [
    ({"seed": "x"}, "terrain.seed=x"),
    ({"resolution": 5}, "terrain.resolution=5"),
    ({"erodeRate": 1e9}, "terrain.erodeRate=1000000000.0"),
    ({"useGPU": "maybe"}, "terrain.useGPU=maybe"),
    ({"noSuchThing": 1}, "terrain.noSuchThing=1"),
])
def test_refused_values_raise_value_error_with_the_program_line(params, option):
    with pytest.raises(ValueError) as e:
        geolume.Terrain(**params)
    assert str(e.value) == program_error("--set", option, "status")


@pytest.mark.parametrize("call, error", [
    (lambda t: t.solve(threads=0), ValueError),
    (lambda t: t.preview(0), ValueError),
    (lambda t: t.material(grassTile=-5), ValueError),
    (lambda t: t.export("/tmp/x", tiles=1), ValueError),
    (lambda t: t.export("/tmp/x", profile="nonesuch"), ValueError),
    (lambda t: geolume.load("/nonexistent/scene.gls"), ValueError),
    (lambda t: t.save("/nonexistent/folder/scene.gls"), ValueError),
])
def test_bad_calls_raise(call, error):
    with pytest.raises(error):
        call(geolume.Terrain(**QUICK))


def obj_vertices(path):
    rows = [line.split()[1:4] for line in open(path) if line.startswith("v ")]
    return np.array(rows, dtype=np.float64)


def unique_rows(a):
    # Sorted by x, y, z: the repeats of a point (a vertex per normal) are the same floats.
    return np.unique(np.asarray(a, dtype=np.float32), axis=0).astype(np.float64)


def test_mesh_matches_the_program_mesh_file(tmp_path):
    # No droplets: their order on several threads changes the last bits.
    params = dict(QUICK, resolution=32, droplets=0)
    program(*sets(params), "mesh", "--up", "z", "--out", str(tmp_path / "t.obj"))
    m = geolume.Terrain(**params).mesh()
    v, f = m["vertices"], m["faces"]
    ours, theirs = unique_rows(v), unique_rows(obj_vertices(tmp_path / "t.obj"))
    assert ours.shape == theirs.shape and np.allclose(ours, theirs, rtol=0, atol=1e-3)
    assert f.min() == 0 and f.max() == len(v) - 1
    assert m["normals"].shape == v.shape and m["colors"].shape == v.shape
    assert np.allclose(np.linalg.norm(m["normals"], axis=1), 1.0, atol=1e-4)
    top = m["materials"][:, None].repeat(3, axis=1) == 0
    uv = m["uv"][f[top].ravel()]
    assert uv.min() >= 0.0 and uv.max() <= 1.0


def test_material_shade_and_preview_match_the_program(tmp_path):
    params = dict(QUICK, seed=3)
    t = geolume.Terrain(**params)
    t.material(snowLine=0.4)
    mat = ["--set", "material.snowLine=0.4"]
    for u, v in [(0.5, 0.5), (0.1, 0.9), (0.73, 0.21)]:
        want = json.loads(program(*sets(params), *mat, "shade", str(u), str(v)).stdout)
        got = t.shade(u, v)
        # The program prints each float with nine digits: enough to read back the same float.
        assert {k: np.float32(x) for k, x in got.items()} == \
            {k: np.float32(x) for k, x in want.items()}, (u, v)
    for flat in (False, True):
        program(*sets(params), *mat, "preview", str(tmp_path / "p.png"), "--size", "48",
                *(["--flat"] if flat else []))
        want = np.asarray(Image.open(tmp_path / "p.png").convert("RGB"))
        got = t.preview(48, flat=flat)
        assert got.dtype == np.uint8 and got.shape == (48, 48, 3)
        assert np.array_equal(got, want), flat
        assert got.std() > 1.0


# A small export: 1024 texels, no ambient occlusion.
EXPORT = dict(QUICK, exportRes=0, exportAO=False)


def test_export_returns_its_manifest(tmp_path):
    t = geolume.Terrain(**EXPORT)
    steps = []
    manifest = t.export(str(tmp_path), exr=True, progress=lambda *s: steps.append(s))
    assert manifest == json.loads((tmp_path / f"{t.name}_manifest.json").read_text())
    roles = {f["role"] for f in manifest["files"]}
    assert {"color", "normal", "height16", "height_float"} <= roles
    with Image.open(tmp_path / f"{t.name}_color.png") as img:
        assert img.size == (1024, 1024)
    assert steps and all(0 <= s[1] <= 100 for s in steps)
    # The terrain keeps its material and its settings after the export.
    before = t.material()
    assert t.material(snowLine=0.5) == dict(before, snowLine=pytest.approx(0.5))
    assert t.shade(0.5, 0.5)["mono"] > 0.0


def test_ctrl_c_cancels_an_export_after_its_step(tmp_path):
    t = geolume.Terrain(**EXPORT)

    def press_ctrl_c(caption, percent, total):
        # To this thread, so Python's handler has run when the call returns.
        signal.pthread_kill(threading.get_ident(), signal.SIGINT)

    # Python's own Ctrl-C handler, as in a terminal (a job started in the background inherits
    # SIGINT ignored).
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        with pytest.raises(KeyboardInterrupt):
            t.export(str(tmp_path), progress=press_ctrl_c)
    finally:
        signal.signal(signal.SIGINT, previous)
    assert not (tmp_path / f"{t.name}_manifest.json").exists()


def test_progress_errors_propagate():
    def fail(stage, done, total):
        raise ArithmeticError("from the callback")

    with pytest.raises(ArithmeticError):
        geolume.Terrain(**QUICK).solve(progress=fail)


def test_scatter_places_what_the_program_places(tmp_path):
    params = dict(QUICK, resolution=40)
    scatter = {"autoDensity": 0.05, "seed": 3}
    program(*sets(params), *[f"--set=scatter.{k}={v}" for k, v in scatter.items()], "scatter",
            "--out", str(tmp_path / "s.ply"), "--instances", str(tmp_path / "i.json"))
    want = json.loads((tmp_path / "i.json").read_text())["instances"]
    t = geolume.Terrain(**params)
    got = t.scatter(**scatter)
    inst = got["instances"]
    assert len(inst["position"]) == len(want) > 0
    names = got["classes"]
    assert [names[c] for c in inst["class"]] == [w["class"] for w in want]
    for key, column in [("position", "position"), ("rotation", "rotation"), ("scale", "scale")]:
        assert np.allclose(inst[key], [w[column] for w in want], atol=1e-4), key
    assert len(got["rocks"]) == 3 * 12 and all(len(m["faces"]) > 0 for m in got["rocks"])
    # A second terrain gets a scatter of its own.
    other = geolume.Terrain(**params).scatter(**scatter)
    assert len(t.scatter()["instances"]["position"]) == len(inst["position"])
    assert len(other["instances"]["position"]) == len(inst["position"])


def test_paint_undo_redo_match_the_program(tmp_path):
    params = dict(QUICK, seed=5)
    scene = str(tmp_path / "painted.gls")
    program(*sets(params), "paint", "1", "0.5", "0.5", "150", "1", "--save", scene)
    want = json.loads(program("--scene", scene, "shade", "0.5", "0.5").stdout)
    t = geolume.Terrain(**params)
    before = t.shade(0.5, 0.5)
    t.paint(1, 0.5, 0.5, 150.0, 1.0)
    painted = t.shade(0.5, 0.5)
    assert {k: np.float32(x) for k, x in painted.items()} == \
        {k: np.float32(x) for k, x in want.items()}
    assert painted != before
    geolume.undo()
    assert t.shade(0.5, 0.5) == before
    geolume.redo()
    assert t.shade(0.5, 0.5) == painted
    with pytest.raises(ValueError) as e:
        t.paint(9, 0.5, 0.5, 150.0, 1.0)
    assert str(e.value) == program_error("paint", "9", "0.5", "0.5", "150", "1").replace(
        "LAYER", "layer")


def test_sculpt_undo_redo_match_the_program(tmp_path):
    params = dict(QUICK, seed=5)
    scene = str(tmp_path / "sculpted.gls")
    program(*sets(params), "sculpt", "raise", "0.4", "0.6", "150", "0.8", "--save", scene)
    program("--threads", "1", "--scene", scene, "solve", "--dump", str(tmp_path))
    want = (tmp_path / "height.f32").read_bytes()
    t = geolume.Terrain(**params)
    before = t.solve(threads=1)["height"].tobytes()
    before_mesh = t.mesh()["vertices"].copy()
    assert t.sculpt("raise", 0.4, 0.6, 150.0, 0.8) is True
    sculpted = t.solve(threads=1)["height"].tobytes()
    assert sculpted == want and sculpted != before
    assert not np.array_equal(t.mesh()["vertices"], before_mesh)
    geolume.undo()
    assert t.solve(threads=1)["height"].tobytes() == before
    assert np.array_equal(t.mesh()["vertices"], before_mesh)
    geolume.redo()
    assert t.solve(threads=1)["height"].tobytes() == sculpted
    # Off the terrain the brush meets nothing, as the program reports.
    assert t.sculpt("lower", 3.0, 3.0, 10.0, 0.5) is False
    assert t.solve(threads=1)["height"].tobytes() == sculpted
    # The program gets the text Python gives each value, so both lines name it the same way.
    for mode, radius, strength in [("dig", 150.0, 1.0), ("raise", 0.0, 1.0),
                                   ("raise", 150.0, 2.0), ("Raise", 2e6, 0.5)]:
        with pytest.raises(ValueError) as e:
            t.sculpt(mode, 0.5, 0.5, radius, strength)
        assert str(e.value) == program_error(
            "sculpt", mode, "0.5", "0.5", str(radius), str(strength)).replace(
            "MODE", "mode").replace("RADIUS", "radius").replace("STRENGTH", "strength")


def test_saved_scene_loads_with_the_same_parameters(tmp_path):
    t = geolume.Terrain(**dict(QUICK, seed=41, type=3))
    t.material(snowLine=0.3)
    values = t.values()
    heights = t.solve(threads=1)["height"].copy()
    path = str(tmp_path / "scene.gls")
    t.save(path)
    # --quiet hides the status line; its JSON form prints all the same.
    status = json.loads(program("--scene", path, "--name", t.name, "status", "--json").stdout)
    assert status["line"].strip()
    loaded = geolume.load(path, t.name)
    assert loaded.values() == values
    assert loaded.material()["snowLine"] == pytest.approx(0.3)
    assert np.array_equal(loaded.solve(threads=1)["height"], heights)
    with pytest.raises(RuntimeError):
        t.solve()


def rss_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def test_solve_and_free_cycles_keep_memory_bounded():
    params = dict(QUICK, resolution=64, erosionIters=4, droplets=0)

    def cycles(count):
        for i in range(count):
            t = geolume.Terrain(**params, seed=i)
            r = t.solve(threads=1)
            del t, r

    cycles(20)
    before = rss_kib()
    cycles(200)
    # Each cycle holds ~0.2 MB of arrays: a leak of them would add ~40 MB.
    assert rss_kib() - before < 8 * 1024


def test_help_and_params_read_well():
    text = geolume.Terrain.__doc__ + geolume.Terrain.solve.__doc__
    assert "Terrain(**params)" in text and "no copy" in text
    table = geolume.params()
    assert [p["name"] for p in table] == [p["name"] for p in geolume.Terrain.params]
    names = {p["name"] for p in table}
    assert {"resolution", "seed", "erosionIters"} <= names
    assert {p["name"] for p in geolume.params("material")} >= {"snowLine"}
