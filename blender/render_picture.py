"""The README's picture, rendered by Blender through the add-on: a terrain added, its material
applied and its rocks scattered with the add-on's operators, then a small Cycles render.
Run: blender -b --factory-startup --python render_picture.py -- ZIP OUT.png"""
import math
import sys

import bpy

ZIP, OUT = sys.argv[sys.argv.index("--") + 1:][:2]
bpy.ops.preferences.addon_install(filepath=ZIP, overwrite=True)
bpy.ops.preferences.addon_enable(module="geolume_blender")
for o in list(bpy.data.objects):
    bpy.data.objects.remove(o)

bpy.ops.geolume.add_terrain(resolution=256)
terrain = bpy.context.active_object
terrain.geolume_terrain.seed = 7
terrain.geolume_terrain.height = 380.0
bpy.ops.geolume.rebuild()
bpy.ops.geolume.apply_material(resolution="1")
terrain.geolume_scatter.autoDensity = 0.2
bpy.ops.geolume.scatter_rocks()

scene = bpy.context.scene
cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
scene.collection.objects.link(cam)
cam.location = (-560.0, -640.0, 330.0)
cam.rotation_euler = (math.radians(70.0), 0.0, math.radians(-41.0))
cam.data.lens = 30.0
cam.data.clip_end = 10000.0
scene.camera = cam
sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
sun.data.energy = 4.5
sun.data.angle = math.radians(2.0)
sun.rotation_euler = (math.radians(68.0), 0.0, math.radians(-150.0))
scene.collection.objects.link(sun)
scene.world = bpy.data.worlds.new("Sky")
scene.world.color = (0.38, 0.48, 0.62)
scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 48
scene.cycles.use_denoising = False
scene.render.resolution_x, scene.render.resolution_y = 320, 180
scene.render.resolution_percentage = 100
scene.render.image_settings.compression = 100
scene.render.filepath = OUT
bpy.ops.render.render(write_still=True)
