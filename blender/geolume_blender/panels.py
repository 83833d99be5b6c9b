"""The "Geolume" sidebar tab: the operators, then one panel per rollout of the terrain and of its
material, with the rollouts' group boxes and labels, in the tables' order."""
import bpy

from . import operators, settings


def rollouts(group):
    """(rollout title, [(group box, [rows])]) in table order."""
    out = {}
    for p in settings.stored(group):
        boxes = out.setdefault(p["rollout"], {})
        boxes.setdefault(p["group"], []).append(p)
    return [(title, list(boxes.items())) for title, boxes in out.items()]


class GEOLUME_PT_main(bpy.types.Panel):
    bl_label = "Geolume"
    bl_idname = "GEOLUME_PT_main"
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Geolume"

    def draw(self, context):
        col = self.layout.column(align=True)
        col.operator(operators.GEOLUME_OT_add_terrain.bl_idname, icon="ADD")
        if operators.active_terrain(context) is None:
            return
        changes = settings.changed(context.active_object)
        col.operator(operators.GEOLUME_OT_rebuild.bl_idname, icon="FILE_REFRESH",
                     depress=any(e in settings.MESH_EFFECTS for e in changes.values()))
        col.operator(operators.GEOLUME_OT_apply_material.bl_idname, icon="MATERIAL")
        col.operator(operators.GEOLUME_OT_scatter_rocks.bl_idname, icon="OUTLINER_OB_POINTCLOUD")
        col.operator(operators.GEOLUME_OT_export_texture_set.bl_idname, icon="EXPORT")


def _panel_class(index, group, title, boxes):
    attr = "geolume_" + group

    def draw(self, context):
        block = getattr(context.active_object, attr)
        for box_title, rows in boxes:
            box = self.layout.box() if box_title else self.layout
            if box_title:
                box.label(text=box_title)
            col = box.column(align=True)
            for p in rows:
                col.prop(block, p["name"], text=settings._label(p))

    label = title if group == "terrain" else f"{group.capitalize()}: {title}"
    return type(f"GEOLUME_PT_{group}_{index}", (bpy.types.Panel,), {
        "bl_label": label,
        "bl_idname": f"GEOLUME_PT_{group}_{index}",
        "bl_space_type": "VIEW_3D",
        "bl_region_type": "UI",
        "bl_category": "Geolume",
        "bl_options": {"DEFAULT_CLOSED"},
        "poll": classmethod(lambda cls, context: operators.active_terrain(context) is not None),
        "draw": draw,
    })


_classes = []


def register():
    _classes[:] = [GEOLUME_PT_main]
    for group in settings.GROUPS:
        for i, (title, boxes) in enumerate(rollouts(group)):
            _classes.append(_panel_class(i, group, title, boxes))
    for c in _classes:
        bpy.utils.register_class(c)


def unregister():
    for c in reversed(_classes):
        bpy.utils.unregister_class(c)
    _classes.clear()
