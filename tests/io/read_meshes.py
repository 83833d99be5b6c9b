#!/ usr / bin / python3
"""Reads the terrain.obj, terrain.ply and terrain.glb of one folder the way other programs do,
through assimp (the `assimp` command's JSON dump of what it imported), and checks what a reader
sees: no import errors (an OBJ whose .mtl is missing logs them), the terrain's height axis is the
asked one (+Y or +Z) with the peak where the terrain has it, every face winds around its normals,
normals point up on flat ground, the OBJ's materials carry the .mtl's colours, and the PLY's
colour bytes are the sRGB encoding of the .glb's linear colours at the same points.

usage: read_meshes.py DIR UP PEAK_X PEAK_Y PEAK_Z HALF CAP_DEPTH MOUND_RADIUS
  UP y or z; the peak in the host's axes (Z up); HALF the terrain's half size; all scene units.
Exit 0 when every check holds; otherwise each failure is printed and the exit code is 1.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

failures = []
summary = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def imported(path, workdir):
    """The scene assimp imports from path, and the error lines of its log."""
    out = os.path.join(workdir, os.path.basename(path) + ".json")
    run = subprocess.run(["assimp", "export", path, out, "-fassjson", "-l"],
                         capture_output=True, text=True)
    log = (run.stdout + run.stderr).splitlines()
    errors = [line for line in log if line.startswith("Error")]
    if run.returncode != 0 or not os.path.exists(out):
        failures.append("assimp cannot import %s: %s" % (path, " / ".join(errors or log[-3:])))
        return None, errors
    with open(out) as f:
        return json.load(f), errors


def triples(flat):
    return [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def material_names(scene):
    names = []
    for m in scene["materials"]:
        props = {p["key"]: p["value"] for p in m["properties"]}
        names.append((props.get("?mat.name"), props.get("$clr.diffuse")))
    return names


def to_file_axes(p, up):
    """A host point (Z up) in the file's axes."""
    return (p[0], p[2], -p[1]) if up == "y" else tuple(p)


def from_gltf_axes(p, up):
    """A glTF point (always Y up) in the axes of a file written with up."""
    return tuple(p) if up == "y" else (p[0], -p[2], p[1])


def srgb(c):
    c = min(max(c, 0.0), 1.0)
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def byte_matches(got, linear):
    """got is int(clamp01(srgb(linear))·255 + 0.5)."""
    e = srgb(linear) * 255 + 0.5
    if abs(e - round(e)) < 2e-3:  # the dump's six digits may sit on either side of the edge
        return got in (round(e) - 1, round(e))
    return got == math.floor(e)


def geometry_checks(name, scene, up, peak, half, cap_depth, radius):
    """Height axis, peak, extents, normals present, winding, flat ground facing up."""
    u = 1 if up == "y" else 2
    across = [a for a in range(3) if a != u]
    up_dir = tuple(1.0 if a == u else 0.0 for a in range(3))
    verts, flat_up, flat_total = [], 0, 0
    for mesh in scene["meshes"]:
        v = triples(mesh["vertices"])
        n = triples(mesh.get("normals", []))
        if not check(len(n) == len(v) and v, "%s: a mesh without normals" % name):
            continue
        verts += v
        for face in mesh["faces"]:
            a, b, c = (v[i] for i in face)
            g = cross(sub(b, a), sub(c, a))
            corner = tuple(sum(n[i][k] for i in face) for k in range(3))
            if dot(g, g) > 1e-12:
                check(dot(g, corner) > 0, "%s: face %s winds against its normals" % (name, face))
        for p, q in zip(v, n):
            inside = all(abs(p[a]) < half - 1e-3 for a in across)
            far = math.dist([p[a] for a in across], [peak[a] for a in across]) > radius
            if abs(p[u]) < 1e-5 and inside and far:
                flat_total += 1
                flat_up += dot(q, up_dir) > 0.99999
    check(flat_total > 100 and flat_up == flat_total,
          "%s: %d of %d flat-ground normals point up" % (name, flat_up, flat_total))
    summary.append("%s: %d meshes, %d vertices, %d flat-ground normals up" %
                   (name, len(scene["meshes"]), len(verts), flat_up))
    top = max(verts, key=lambda p: p[u])
    check(math.dist(top, peak) < 1e-3, "%s: highest point %s, expected %s" % (name, top, peak))
    low = min(p[u] for p in verts)
    check(abs(low + cap_depth) < 1e-3, "%s: lowest height %g, expected %g" % (name, low, -cap_depth))
    for a in across:
        lo, hi = min(p[a] for p in verts), max(p[a] for p in verts)
        check(abs(lo + half) < 1e-3 and abs(hi - half) < 1e-3,
              "%s: axis %d spans %g..%g, expected +-%g" % (name, a, lo, hi, half))


def main():
    folder, up = sys.argv[1], sys.argv[2]
    host_peak = [float(x) for x in sys.argv[3:6]]
    half, cap_depth, radius = (float(x) for x in sys.argv[6:9])
    peak = to_file_axes(host_peak, up)
    with tempfile.TemporaryDirectory() as work:
        obj, obj_errors = imported(os.path.join(folder, "terrain.obj"), work)
        ply, ply_errors = imported(os.path.join(folder, "terrain.ply"), work)
        glb, glb_errors = imported(os.path.join(folder, "terrain.glb"), work)
    for name, errors in (("obj", obj_errors), ("ply", ply_errors), ("glb", glb_errors)):
        check(not errors, "%s: import errors: %s" % (name, " / ".join(errors)))
    if not (obj and ply and glb):
        return

    geometry_checks("obj", obj, up, peak, half, cap_depth, radius)
    geometry_checks("ply", ply, up, peak, half, cap_depth, radius)

#The.glb's linear colours by point (in the asked axes), and per material their mean over
#the face corners, which the.mtl's diffuse colour is.
    glb_names = material_names(glb)
    colour_at, corner_sums = {}, {}
    for mesh in glb["meshes"]:
        v = [from_gltf_axes(p, up) for p in triples(mesh["vertices"])]
        c = mesh["colors"][0]
        rgb = [tuple(c[i * 4:i * 4 + 3]) for i in range(len(v))]
        for p, col in zip(v, rgb):
            colour_at.setdefault(tuple(round(x, 3) for x in p), set()).add(col)
        s = corner_sums.setdefault(glb_names[mesh["materialindex"]][0], [0.0, 0.0, 0.0, 0])
        for face in mesh["faces"]:
            for i in face:
                for k in range(3):
                    s[k] += rgb[i][k]
                s[3] += 1

    obj_materials = {
n: d for n, d in material_names(obj) if n in corner_sums}
    check(sorted(obj_materials) == sorted(corner_sums),
          "obj: materials %s, expected %s" % (sorted(obj_materials), sorted(corner_sums)))
    for n, d in obj_materials.items():
        s = corner_sums[n]
        mean = [s[k] / s[3] for k in range(3)]
        check(d is not None and all(abs(d[k] - mean[k]) < 2e-3 for k in range(3)),
              "obj: %s diffuse %s, expected the mean colour %s" % (n, d, mean))

    compared = differs_from_linear = 0
    for mesh in ply["meshes"]:
        v = triples(mesh["vertices"])
        if not check(mesh.get("colors"), "ply: no vertex colours"):
            continue
        c = mesh["colors"][0]
        for i, p in enumerate(v):
            got = tuple(round(c[i * 4 + k] * 255) for k in range(3))
            options = colour_at.get(tuple(round(x, 3) for x in p))
            if not check(options, "ply: vertex %s is not in the glb" % (p,)):
                continue
            ok = any(all(byte_matches(g, x) for g, x in zip(got, lin)) for lin in options)
            differs_from_linear += any(
                g != int(min(max(x, 0.0), 1.0) * 255 + 0.5) for lin in options
                for g, x in zip(got, lin))
            compared += 1
            check(ok, "ply: colour %s at %s is not the sRGB of the glb's %s" % (got, p, options))
    check(compared > 100, "ply: only %d colours compared" % compared)
    summary.append("ply: %d colours compared, %d differing from linear bytes; obj: materials %s" %
                   (compared, differs_from_linear, sorted(obj_materials)))
    check(differs_from_linear > 0, "ply: colours equal the linear bytes everywhere")


main()
for line in summary:
    print(line)
for f in failures[:40]:
    print(f)
if len(failures) > 40:
    print("... and %d more" % (len(failures) - 40))
sys.exit(1 if failures else 0)
