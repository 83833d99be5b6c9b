// Conversion to a triangle object. During a render (render notifications counted, or the
// interactive renderer that only reports itself as active) the renderer gets the render-time
// mesh built for no camera (TerrainNullView). That interactive renderer, when it converts the
// terrain from its own module, gets an empty object instead: it takes the terrain through
// GetRenderMesh with its camera. Every other case is the viewport mesh.
#include <memory>
#include <new>

#include "common/class_ids.h"
#include "common/module_handle.h"
#include "common/render_depth.h"
#include "common/trace_log.h"
#include "host/class_directory.h"
#include "host/core.h"
#include "host/triobj.h"
#include "terrain/terrain_null_view.h"
#include "terrain/terrain_object.h"

namespace {

// Whether code at address belongs to the module of the current renderer.
bool inRendererModule(const Class_ID& renderer, const void* address) {
  ClassDesc2* desc = theClassDirectory().find(kRendererClassId, renderer);
  void* module = desc ? desc->HInstance() : nullptr;
  return module != nullptr && moduleOfAddress(address) == module;
}

}  // namespace

Object* TerrainObject::ConvertToType(TimeValue t, const Class_ID& type) {
  const void* caller = __builtin_return_address(0);
  Interface* ip = GetCOREInterface();
  const bool toTri = type == triObjectClassID;
  const bool active = ip->IsRenderActive();
  if (!toTri)
    traceLine("terrain ConvertToType(other)");
  else
    traceLine(active ? "terrain ConvertToType(tri) renderActive=1"
                     : "terrain ConvertToType(tri) renderActive=0");

  const Class_ID renderer = ip->renderState().currentRendererClassId();
  const bool activeShade = renderer == kActiveShadeRendererClassId;
  if (toTri && (renderDepth() > 0 || (activeShade && active))) {
    if (activeShade && inRendererModule(renderer, caller)) {
      traceLine("  -> empty, for GetRenderMesh with the camera");
      return CreateNewTriObject();
    }
    TerrainNullView nullView;
    bool needDelete = false;
    if (Mesh* mesh = GetRenderMesh(t, nullptr, nullView, needDelete)) {
      std::unique_ptr<Mesh> owned(needDelete ? mesh : nullptr);
      std::unique_ptr<TriObject> tri(CreateNewTriObject());
      try {
        tri->mesh = *mesh;
        return tri.release();
      } catch (const std::bad_alloc&) {
        // No room for the copy: the viewport mesh below.
      }
    }
  }
  return SimpleObject2::ConvertToType(t, type);
}
