"""The add-on in headless Blender: it installs and enables from its zip, Add terrain makes the
module's mesh, Rebuild runs only for changes that reach the mesh, Apply material loads its
images, Scatter rocks makes the instances the module reports, the export operator writes a set, a
small Cycles render is not uniform, and a saved .blend reopens with the same parameters.
Run: blender -b --factory-startup --python-exit-code 1 --python addon_test.py -- ZIP OUTDIR"""
import json
import os
import sys

import bpy
import numpy as np
from PIL import Image

ZIP, OUT = sys.argv[sys.argv.index("--") + 1:][:2]
os.makedirs(OUT, exist_ok=True)
# Light settings keep the solve short.
QUICK = {"erosionIters": 20, "droplets": 2000, "thermalIters": 4}


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print("ok:", what)


def vertices(mesh):
    co = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", co)
    return co.reshape(-1, 3)


def install():
    bpy.ops.preferences.addon_install(filepath=ZIP, overwrite=True)
    bpy.ops.preferences.addon_enable(module="geolume_blender")
    check("geolume_blender" in bpy.context.preferences.addons, "the add-on is enabled")
    check(hasattr(bpy.types, "GEOLUME_PT_main"), "the Geolume tab is registered")


def add_terrain():
    bpy.ops.geolume.add_terrain(resolution=48)
    obj = bpy.context.active_object
    check(obj.geolume_is_terrain and obj.type == "MESH", "Add terrain made a terrain mesh")
    for k, v in QUICK.items():
        setattr(obj.geolume_terrain, k, v)
    check(bpy.ops.geolume.rebuild() == {"FINISHED"}, "a solve parameter rebuilds")
    check(bpy.ops.geolume.rebuild() == {"CANCELLED"}, "no change: nothing to rebuild")
    obj.geolume_terrain.exportRes = "1"
    check(bpy.ops.geolume.rebuild() == {"CANCELLED"}, "an export setting does not rebuild")
    import geolume
    from geolume_blender import settings
    want = geolume.Terrain(**settings.values(obj.geolume_terrain, "terrain")).mesh()
    check(np.array_equal(vertices(obj.data), want["vertices"]),
          "the mesh's vertices are the module's mesh")
    check(len(obj.data.uv_layers) == 1 and len(obj.data.color_attributes) == 1,
          "the mesh has UVs and vertex colours")
    colours = np.empty(len(obj.data.vertices) * 4, dtype=np.float32)
    obj.data.color_attributes[0].data.foreach_get("color", colours)
    check(np.allclose(colours.reshape(-1, 4)[:, :3], want["colors"]),
          "the vertex colours are the terrain's")
    return obj


def apply_material(obj):
    check(bpy.ops.geolume.apply_material(resolution="0") == {"FINISHED"}, "Apply material ran")
    mat = obj.active_material
    images = {n.image.name: n.image for n in mat.node_tree.nodes if n.type == "TEX_IMAGE"}
    check(len(images) == 3, "colour, roughness and detail normal are in the material")
    for image in images.values():
        pixels = np.array(image.pixels[:]).reshape(-1, 4)
        check(image.size[0] == 1024 and pixels[:, :3].std() > 0.001, f"{image.name} loaded")
        colour = image.name.endswith("_color.png")
        check(image.colorspace_settings.name == ("sRGB" if colour else "Non-Color"),
              f"{image.name} is {'colour' if colour else 'non-colour'} data")


def scatter_rocks(obj):
    # Few rocks: a hundredth of the density.
    obj.geolume_scatter.autoDensity = 0.01
    check(bpy.ops.geolume.scatter_rocks(gravel=True) == {"FINISHED"}, "Scatter rocks ran")
    collection = bpy.data.collections[obj.name + " rocks"]
    import geolume_blender.operators as ops
    want = ops.terrain_of(obj).scatter(**ops.scatter_values(obj))["instances"]
    bpy.context.view_layer.update()
    got = [o for o in collection.objects if o.type == "MESH"]
    check(len(got) == len(want["position"]) > 0, f"{len(got)} rocks, as the module places")
    check(all(o.active_material for o in got), "the rocks have their materials")
    positions = np.array([o.matrix_world.translation[:] for o in got])
    local = np.asarray(want["position"]) + np.array(obj.location[:])
    check(np.allclose(np.sort(positions, axis=0), np.sort(local, axis=0), atol=1e-3),
          "the rocks stand where the module puts them")


def export_set(obj):
    # A small set: 1024 texels, no ambient occlusion.
    obj.geolume_terrain.exportRes = "0"
    obj.geolume_terrain.exportAO = False
    folder = os.path.join(OUT, "set")
    check(bpy.ops.geolume.export_texture_set("EXEC_DEFAULT", directory=folder) == {"FINISHED"},
          "Export texture set ran")
    manifest = next(f for f in os.listdir(folder) if f.endswith("_manifest.json"))
    files = json.load(open(os.path.join(folder, manifest)))["files"]
    check(all(os.path.exists(os.path.join(folder, f["path"])) for f in files),
          f"the {len(files)} files of the manifest are there")


def render(path):
    scene = bpy.context.scene
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    scene.collection.objects.link(cam)
    cam.location = (0.0, -1150.0, 620.0)
    cam.rotation_euler = (np.radians(62.0), 0.0, 0.0)
    cam.data.clip_end = 10000.0
    scene.camera = cam
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 4.0
    sun.rotation_euler = (np.radians(50.0), 0.0, np.radians(-40.0))
    scene.collection.objects.link(sun)
    world = scene.world or bpy.data.worlds.new("World")
    scene.world = world
    world.color = (0.45, 0.55, 0.7)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 8
    scene.cycles.use_denoising = False
    scene.render.resolution_x, scene.render.resolution_y = 320, 180
    scene.render.resolution_percentage = 100
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    grey = np.asarray(Image.open(path).convert("L"), dtype=np.float32)
    check(grey.shape == (180, 320) and grey.std() > 8.0, f"the render is not uniform "
          f"(std {grey.std():.1f})")


def save_and_reopen(obj):
    from geolume_blender import settings
    values = settings.values(obj.geolume_terrain, "terrain")
    material = settings.values(obj.geolume_material, "material")
    path, name = os.path.join(OUT, "terrain.blend"), obj.name
    bpy.ops.wm.save_as_mainfile(filepath=path)
    bpy.ops.wm.open_mainfile(filepath=path)
    obj = bpy.data.objects[name]
    check(obj.geolume_is_terrain, "the reopened object is a terrain")
    check(settings.values(obj.geolume_terrain, "terrain") == values,
          "the reopened terrain has the same parameters")
    check(settings.values(obj.geolume_material, "material") == material,
          "the reopened material has the same parameters")
    bpy.context.view_layer.objects.active = obj
    before = vertices(obj.data)
    obj.geolume_terrain.seed = obj.geolume_terrain.seed + 1
    check(bpy.ops.geolume.rebuild() == {"FINISHED"}, "a reopened terrain rebuilds")
    check(not np.array_equal(vertices(obj.data), before), "a new seed moved the vertices")


def main():
    install()
    obj = add_terrain()
    apply_material(obj)
    scatter_rocks(obj)
    export_set(obj)
    render(os.path.join(OUT, "render.png"))
    save_and_reopen(obj)


main()
