"""The add-on's operators: Add terrain, Rebuild, Apply material, Scatter rocks and Export texture
set. Each terrain object has a geolume.Terrain of its own in this Blender session, made again from
the object's settings after a .blend is opened."""
import os
import threading
import uuid

import bpy
import geolume
import numpy as np

from . import settings

# geolume.Terrain of each object by its geolume_key.
_terrains = {}


def terrain_of(obj):
    """The object's terrain, with the object's current terrain and material settings."""
    if not obj.get("geolume_key"):
        obj["geolume_key"] = uuid.uuid4().hex
    key = obj["geolume_key"]
    t = _terrains.get(key)
    terrain_values = settings.values(obj.geolume_terrain, "terrain")
    if t is None:
        t = _terrains[key] = geolume.Terrain(**terrain_values)
    else:
        t.set(**terrain_values)
    t.material(**settings.values(obj.geolume_material, "material"))
    return t


def fill_mesh(mesh, arrays):
    """mesh made the module's mesh: vertices, triangles, UVs (channel 1) and vertex colours when
    it has them, material slots by face (a terrain's top and cap faces: 0 and 1)."""
    v, f = arrays["vertices"], arrays["faces"]
    mesh.clear_geometry()
    mesh.vertices.add(len(v))
    mesh.vertices.foreach_set("co", np.ascontiguousarray(v, dtype=np.float32).ravel())
    mesh.loops.add(f.size)
    mesh.loops.foreach_set("vertex_index", f.astype(np.int32).ravel())
    mesh.polygons.add(len(f))
    mesh.polygons.foreach_set("loop_start", np.arange(0, f.size, 3, dtype=np.int32))
    mesh.polygons.foreach_set("loop_total", np.full(len(f), 3, dtype=np.int32))
    mesh.polygons.foreach_set("use_smooth", np.ones(len(f), dtype=bool))
    mesh.polygons.foreach_set("material_index", arrays["materials"].astype(np.int32))
    if len(arrays["uv"]):
        uv = mesh.uv_layers.new(name="UVMap")
        uv.data.foreach_set("uv", np.ascontiguousarray(arrays["uv"][f.ravel()]).ravel())
    if len(arrays["colors"]):
        colours = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
        rgba = np.ones((len(v), 4), dtype=np.float32)
        rgba[:, :3] = arrays["colors"]
        colours.data.foreach_set("color", rgba.ravel())
    mesh.update()


def build(obj):
    t = terrain_of(obj)
    fill_mesh(obj.data, t.mesh())
    obj.geolume_built = settings.json.dumps(settings.values(obj.geolume_terrain, "terrain"))
    return t


class GEOLUME_OT_add_terrain(bpy.types.Operator):
    """Add a Geolume terrain: a mesh with UVs and the terrain's vertex colours (1 unit = 1 m)"""

    bl_idname = "geolume.add_terrain"
    bl_label = "Add terrain"
    bl_options = {"REGISTER", "UNDO"}

    resolution: bpy.props.IntProperty(name="Grid", description="Cells a side of the solve",
                                      default=256, min=16, max=2048)

    def execute(self, context):
        mesh = bpy.data.meshes.new("Terrain")
        obj = bpy.data.objects.new("Terrain", mesh)
        context.collection.objects.link(obj)
        obj.geolume_is_terrain = True
        obj.geolume_terrain.resolution = self.resolution
        obj.location = context.scene.cursor.location
        build(obj)
        for o in context.selected_objects:
            o.select_set(False)
        obj.select_set(True)
        context.view_layer.objects.active = obj
        return {"FINISHED"}


def active_terrain(context):
    obj = context.active_object
    return obj if obj is not None and obj.geolume_is_terrain else None


class TerrainOperator:
    @classmethod
    def poll(cls, context):
        return active_terrain(context) is not None


class GEOLUME_OT_rebuild(TerrainOperator, bpy.types.Operator):
    """Rebuild the terrain's mesh when a parameter that changes it changed"""

    bl_idname = "geolume.rebuild"
    bl_label = "Rebuild"
    bl_options = {"REGISTER", "UNDO"}

    def execute(self, context):
        obj = active_terrain(context)
        changes = settings.changed(obj)
        meshed = sorted(k for k, e in changes.items() if e in settings.MESH_EFFECTS)
        if not meshed and obj.data.vertices:
            self.report({"INFO"}, "Nothing to rebuild: no change reaches the mesh")
            return {"CANCELLED"}
        build(obj)
        self.report({"INFO"}, "Rebuilt for " + (", ".join(meshed) or "the stored settings"))
        return {"FINISHED"}


def export_folder(obj, what):
    base = bpy.path.abspath("//") if bpy.data.filepath else bpy.app.tempdir
    return os.path.join(base, f"geolume_{bpy.path.clean_name(obj.name)}_{what}")


def resolution_items(self, context):
    row = next(p for p in geolume.params("terrain") if p["name"] == "exportRes")
    return [(str(i), c, "") for i, c in enumerate(row["choices"])]


def image_node(nodes, path, colour):
    node = nodes.new("ShaderNodeTexImage")
    node.image = bpy.data.images.load(path, check_existing=False)
    node.image.colorspace_settings.name = "sRGB" if colour else "Non-Color"
    return node


def material_from(name, files):
    """A Principled BSDF material of an exported set: colour (sRGB), roughness and the detail
    normal (non-colour data, tangent space on the UV map)."""
    mat = bpy.data.materials.get(name) or bpy.data.materials.new(name)
    mat.use_nodes = True
    nodes, links = mat.node_tree.nodes, mat.node_tree.links
    nodes.clear()
    out = nodes.new("ShaderNodeOutputMaterial")
    bsdf = nodes.new("ShaderNodeBsdfPrincipled")
    links.new(bsdf.outputs["BSDF"], out.inputs["Surface"])
    if "color" in files:
        links.new(image_node(nodes, files["color"], True).outputs["Color"],
                  bsdf.inputs["Base Color"])
    if "roughness" in files:
        links.new(image_node(nodes, files["roughness"], False).outputs["Color"],
                  bsdf.inputs["Roughness"])
    normal = files.get("normal_detail") or files.get("normal")
    if normal:
        node = nodes.new("ShaderNodeNormalMap")
        node.uv_map = "UVMap"
        links.new(image_node(nodes, normal, False).outputs["Color"], node.inputs["Color"])
        links.new(node.outputs["Normal"], bsdf.inputs["Normal"])
    return mat


class GEOLUME_OT_apply_material(TerrainOperator, bpy.types.Operator):
    """Export the terrain's colour, roughness and detail normal maps and put them on the terrain
    as a Principled BSDF material"""

    bl_idname = "geolume.apply_material"
    bl_label = "Apply material"
    bl_options = {"REGISTER", "UNDO"}

    resolution: bpy.props.EnumProperty(name="Resolution", items=resolution_items)

    def execute(self, context):
        obj = active_terrain(context)
        t = terrain_of(obj)
        # Only the maps the material takes; the terrain's own export settings stay as set.
        t.set(exportRes=int(self.resolution), exportAO=False, exportMasks=False,
              exportLayers=False, exportHeight=False, exportApply=False)
        folder = export_folder(obj, "material")
        manifest = t.export(folder)
        t.set(**settings.values(obj.geolume_terrain, "terrain"))
        files = {f["role"]: os.path.join(folder, f["path"]) for f in manifest["files"]}
        mat = material_from(obj.name + " material", files)
        obj.data.materials.clear()
        obj.data.materials.append(mat)
        obj.data.materials.append(mat)  # the cap faces (slot 1) take it too
        return {"FINISHED"}


def scatter_values(obj):
    return settings.values(obj.geolume_scatter, "scatter")


def write_obj(obj, path):
    """The object's mesh (evaluated, triangulated, in its own space) as a plain OBJ file."""
    mesh = obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh()
    mesh.calc_loop_triangles()
    with open(path, "w") as f:
        for v in mesh.vertices:
            f.write("v %.6f %.6f %.6f\n" % tuple(v.co))
        for t in mesh.loop_triangles:
            f.write("f %d %d %d\n" % tuple(i + 1 for i in t.vertices))
    obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh_clear()


def rock_material(name, colour):
    mat = bpy.data.materials.get(name) or bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes.get("Principled BSDF")
    bsdf.inputs["Base Color"].default_value = (*colour, 1.0)
    bsdf.inputs["Roughness"].default_value = 0.85
    return mat


# Rock colours (linear) by class: boulder, stone, gravel.
ROCK_COLOURS = [(0.16, 0.15, 0.14), (0.22, 0.2, 0.18), (0.3, 0.28, 0.25)]


class GEOLUME_OT_scatter_rocks(TerrainOperator, bpy.types.Operator):
    """Scatter rocks (and the selected objects) on the terrain as instances in a collection"""

    bl_idname = "geolume.scatter_rocks"
    bl_label = "Scatter rocks"
    bl_options = {"REGISTER", "UNDO"}

    gravel: bpy.props.BoolProperty(name="Gravel", default=False,
                                   description="Also the gravel (many small rocks)")

    def execute(self, context):
        obj = active_terrain(context)
        t = terrain_of(obj)
        own = [o for o in context.selected_objects if o is not obj and o.type == "MESH"]
        folder = export_folder(obj, "sources")
        os.makedirs(folder, exist_ok=True)
        paths = []
        for i, o in enumerate(own):
            paths.append(os.path.join(folder, f"source{i}.obj"))
            write_obj(o, paths[-1])
        result = t.scatter(sources=paths, **scatter_values(obj))
        name = obj.name + " rocks"
        collection = bpy.data.collections.get(name) or bpy.data.collections.new(name)
        if collection.name not in context.scene.collection.children:
            context.scene.collection.children.link(collection)
        for o in list(collection.objects):
            bpy.data.objects.remove(o)
        meshes = []
        for k, arrays in enumerate(result["rocks"]):
            cls = k // (len(result["rocks"]) // 3)
            mesh = bpy.data.meshes.new(f"{result['classes'][cls]} {k}")
            fill_mesh(mesh, arrays)
            mesh.materials.append(rock_material("Geolume " + result["classes"][cls],
                                                ROCK_COLOURS[cls]))
            meshes.append(mesh)
        inst = result["instances"]
        sources = result["sources"]
        for i in range(len(inst["mesh"])):
            cls, m = int(inst["class"][i]), int(inst["mesh"][i])
            if cls == 2 and not self.gravel:
                continue
            data = own[int(inst["slot"][i])].data if cls < 0 else meshes[m - sources]
            rock = bpy.data.objects.new(f"{obj.name} {result['classes'][cls] if cls >= 0 else 'own'}",
                                        data)
            x, y, z, w = inst["rotation"][i]
            rock.rotation_mode = "QUATERNION"
            rock.rotation_quaternion = (w, x, y, z)
            rock.scale = inst["scale"][i]
            rock.location = inst["position"][i]
            rock.parent = obj
            collection.objects.link(rock)
        self.report({"INFO"}, f"{len(collection.objects)} instances in {name}")
        return {"FINISHED"}


class GEOLUME_OT_export_texture_set(TerrainOperator, bpy.types.Operator):
    """Export the terrain's texture set into a folder (progress in the status bar, Esc cancels)"""

    bl_idname = "geolume.export_texture_set"
    bl_label = "Export texture set"

    directory: bpy.props.StringProperty(name="Folder", subtype="DIR_PATH")
    profile: bpy.props.EnumProperty(
        name="Profile",
        items=lambda self, context: [("none", "None", "")] + [(p, p, "") for p in
                                                              geolume.profiles()])

    def export(self, context):
        t = terrain_of(active_terrain(context))
        return t.export(bpy.path.abspath(self.directory), profile=self.chosen_profile(),
                        progress=self.progress)

    def chosen_profile(self):
        return "" if self.profile == "none" else self.profile

    def progress(self, caption, percent, total):
        self._state = (caption, percent)

    def execute(self, context):
        manifest = self.export(context)
        self.report({"INFO"}, f"Exported {len(manifest['files'])} files")
        return {"FINISHED"}

    def invoke(self, context, event):
        if not self.directory:
            context.window_manager.fileselect_add(self)
            return {"RUNNING_MODAL"}
        return self.start(context)

    def start(self, context):
        # The module releases the GIL while it exports, so Blender stays responsive; the worker
        # touches no Blender data.
        t = terrain_of(active_terrain(context))
        folder, profile = bpy.path.abspath(self.directory), self.chosen_profile()
        self._state, self._result = ("export", 0), None

        def run():
            try:
                self._result = t.export(folder, profile=profile, progress=self.progress)
            except Exception as e:  # reported on the main thread
                self._result = e

        self._thread = threading.Thread(target=run)
        self._thread.start()
        wm = context.window_manager
        self._timer = wm.event_timer_add(0.1, window=context.window)
        wm.progress_begin(0, 100)
        wm.modal_handler_add(self)
        return {"RUNNING_MODAL"}

    def modal(self, context, event):
        if event.type == "ESC":
            geolume.cancel()
        if event.type != "TIMER":
            return {"RUNNING_MODAL"}
        caption, percent = self._state
        context.workspace.status_text_set(f"Geolume export: {caption} {percent}% (Esc cancels)")
        context.window_manager.progress_update(percent)
        if self._thread.is_alive():
            return {"RUNNING_MODAL"}
        context.window_manager.event_timer_remove(self._timer)
        context.window_manager.progress_end()
        context.workspace.status_text_set(None)
        if isinstance(self._result, Exception):
            self.report({"WARNING"}, f"Export stopped: {self._result}")
            return {"CANCELLED"}
        self.report({"INFO"}, f"Exported {len(self._result['files'])} files")
        return {"FINISHED"}


_classes = (GEOLUME_OT_add_terrain, GEOLUME_OT_rebuild, GEOLUME_OT_apply_material,
            GEOLUME_OT_scatter_rocks, GEOLUME_OT_export_texture_set)


def menu_add(self, context):
    self.layout.operator(GEOLUME_OT_add_terrain.bl_idname, text="Geolume terrain",
                         icon="RNDCURVE")


def register():
    for c in _classes:
        bpy.utils.register_class(c)
    bpy.types.VIEW3D_MT_mesh_add.append(menu_add)


def unregister():
    bpy.types.VIEW3D_MT_mesh_add.remove(menu_add)
    for c in reversed(_classes):
        bpy.utils.unregister_class(c)
    _terrains.clear()
