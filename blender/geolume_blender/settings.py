"""The terrain's and its material's parameters as Blender properties on the object, made from
the module's parameter tables (names, types, defaults, ranges, labels, rollouts, groups), and
the conversion of their values back into the module's keyword arguments.

Only parameters a rollout shows are stored: the table's internal ones (the material's link to
its terrain, its refresh counter) and nodes and maps belong to the module's own scene."""
import json

import bpy
import geolume

# What a changed parameter rebuilds, by the table's effect: these change the mesh.
MESH_EFFECTS = {"new solve", "mesh only", "painted layers resampled"}
SKIPPED_TYPES = {"node", "node list", "map"}
# The tables the object stores, each under geolume_<group>.
GROUPS = ("terrain", "material", "scatter")


def stored(group):
    """The rows of a parameter table the object stores, in table order."""
    return [p for p in geolume.params(group) if p["rollout"] and p["type"] not in SKIPPED_TYPES]


def _label(p):
    return p["label"].rstrip(":").strip() or p["name"]


def _property(p):
    kind = p["type"]
    common = {"name": _label(p), "description": f"{p['name']} ({p['effect']})"}
    if kind == "float":
        step = p.get("stepValue") or 0.01
        return bpy.props.FloatProperty(default=p["defaultValue"], min=p["min"], max=p["max"],
                                       step=max(1, int(round(step * 100))), precision=3,
                                       **common)
    if kind == "int":
        return bpy.props.IntProperty(default=int(p["defaultValue"]), min=int(p["min"]),
                                     max=int(p["max"]), **common)
    if kind == "choice":
        items = [(str(i), c, "") for i, c in enumerate(p["choices"])]
        return bpy.props.EnumProperty(items=items, default=str(int(p["defaultValue"])), **common)
    if kind == "bool":
        return bpy.props.BoolProperty(default=bool(p["defaultValue"]), **common)
    if kind == "colour":
        rgb = [float(x) for x in p["default"].split(",")]
        return bpy.props.FloatVectorProperty(subtype="COLOR", size=3, min=0.0, max=1.0,
                                             default=rgb, **common)
    raise TypeError(f"no Blender property for {p['name']} of type {kind}")


def _group_class(group):
    rows = stored(group)
    annotations = {p["name"]: _property(p) for p in rows}
    return type(f"GeolumeSettings_{group}", (bpy.types.PropertyGroup,),
                {"__annotations__": annotations})


def values(settings, group):
    """The module's keyword arguments of the stored settings."""
    out = {}
    for p in stored(group):
        v = getattr(settings, p["name"])
        if p["type"] == "choice":
            v = int(v)
        elif p["type"] == "colour":
            v = tuple(float(x) for x in v)
        elif p["type"] == "float":
            v = float(v)
        out[p["name"]] = v
    return out


def built_values(obj):
    """The terrain values the object's mesh was last built from ({} before the first build)."""
    return json.loads(obj.geolume_built) if obj.geolume_built else {}


def changed(obj):
    """The terrain parameters changed since the mesh was built, with what each rebuilds."""
    now = values(obj.geolume_terrain, "terrain")
    before = built_values(obj)
    effects = {p["name"]: p["effect"] for p in stored("terrain")}
    return {k: effects[k] for k, v in now.items() if json.dumps(before.get(k)) != json.dumps(v)}


_classes = []


def register():
    _classes[:] = [_group_class(g) for g in GROUPS]
    for c in _classes:
        bpy.utils.register_class(c)
    bpy.types.Object.geolume_terrain = bpy.props.PointerProperty(type=_classes[0])
    bpy.types.Object.geolume_material = bpy.props.PointerProperty(type=_classes[1])
    bpy.types.Object.geolume_scatter = bpy.props.PointerProperty(type=_classes[2])
    bpy.types.Object.geolume_is_terrain = bpy.props.BoolProperty(default=False)
    # JSON of the terrain values the mesh was built from.
    bpy.types.Object.geolume_built = bpy.props.StringProperty(default="")


def unregister():
    for name in ("geolume_built", "geolume_is_terrain", "geolume_scatter", "geolume_material",
                 "geolume_terrain"):
        delattr(bpy.types.Object, name)
    for c in reversed(_classes):
        bpy.utils.unregister_class(c)
    _classes.clear()
