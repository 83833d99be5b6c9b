"""Orvashel Geolume in Blender: procedural eroded terrain from the geolume Python module.

A "Geolume" tab in the 3D view's sidebar with panels that follow the terrain's and its
material's rollouts, and the operators Add terrain, Rebuild, Apply material, Scatter rocks and
Export texture set. Settings live on the object, so a saved .blend reopens with them; one scene
unit is one metre."""

bl_info = {
    "name": "Orvashel Geolume",
    "author": "Orvashel",
    "version": (0, 1, 0),
    "blender": (3, 4, 0),
    "location": "3D View > Sidebar > Geolume",
    "description": "Procedural eroded terrain with a layered material, rocks and texture sets",
    "category": "Add Mesh",
}

import os
import sys

# The add-on carries the module and the plug-in in lib/ beside this file.
_LIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib")
if os.path.isdir(_LIB) and _LIB not in sys.path:
    sys.path.insert(0, _LIB)

from . import operators, panels, settings  # noqa: E402


def register():
    settings.register()
    operators.register()
    panels.register()


def unregister():
    panels.unregister()
    operators.unregister()
    settings.unregister()
