#!/usr/bin/env python3
"""Checks the folder dependencies of the sources: no include cycle between folders, and the
layering rules (the solver stands alone, the stand-in host knows no plug-in code, nothing but the
module entry includes shell/, and the program reaches the plug-in only through the host and the
published interface headers of common/). Exits 1 and names each offending include."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIRS = ["solver", "host", "io", "common", "shell", "terrain", "brush", "material", "tools",
               "scatter", "resources", "app", "python"]
PLUGIN = {"common", "shell", "terrain", "brush", "material", "tools", "scatter", "resources"}
# folder -> folders it may include (besides itself)
ALLOWED = {
    "solver": set(),
    "host": set(),
    "io": {"host"},
    "app": {"host", "io", "common"},
    # the Python module is a host application on the program's session code
    "python": {"host", "io", "common", "app"},
}
# headers of common/ the program may include: declarations only, no plug-in code
# (bake_sc.h: a header-only shade context of host types, the one a host evaluates maps with
# outside a render; material_rows_api.h: the interface that shades rows of such texels)
APP_COMMON = {"common/class_ids.h", "common/terrain_data_api.h", "common/scatter_data_api.h",
              "common/bake_sc.h", "common/brush_switch_api.h", "common/material_rows_api.h",
              "common/export_heights_api.h", "common/world_tile_api.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "solver" and len(parts) > 2 and parts[1] == "gpu":
        return "solver"
    return parts[0]


def main():
    edges = {}
    problems = []
    for d in SOURCE_DIRS:
        base = os.path.join(ROOT, d)
        if not os.path.isdir(base):
            continue
        for dirpath, _, files in os.walk(base):
            for name in files:
                if not name.endswith((".h", ".cpp", ".cu", ".cuh")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, ROOT)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for inc in INCLUDE.findall(text):
                    target = folder_of(inc)
                    if target not in SOURCE_DIRS or target == d:
                        continue
                    edges.setdefault(d, {}).setdefault(target, []).append((rel, inc))
                    if d in ALLOWED and target not in ALLOWED[d]:
                        problems.append(f"{rel}: {d}/ may not include {inc}")
                    elif d in ("app", "python") and target == "common" and inc not in APP_COMMON:
                        problems.append(f"{rel}: a host application may not include {inc}")
                    elif target == "shell":
                        problems.append(f"{rel}: only the module entry includes {inc}")
                    elif d in PLUGIN and target == "app":
                        problems.append(f"{rel}: plug-in code may not include {inc}")

    # Cycles between folders (depth-first search over the folder graph).
    state = {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                where = edges[node][nxt][0]
                problems.append("include cycle " + " -> ".join(cycle) + f" (e.g. {where[0]}: {where[1]})")
            elif state.get(nxt) is None:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if state.get(node) is None:
            visit(node, [])

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
