// Render-time conversion: the render depth or the interactive renderer's active flag decides; the
// renderer's module is found from its class descriptor's module handle.
#include "terrain/render_conversion.h"

#include <memory>
#include <new>

#include "common/class_ids.h"
#include "common/module_handle.h"
#include "common/render_depth.h"
#include "host/allocation_note.h"
#include "host/class_directory.h"
#include "host/core.h"
#include "host/triobj.h"
#include "terrain/terrain_null_view.h"

namespace {

// Whether code at address belongs to the module of the current renderer.
bool inRendererModule(const Class_ID& renderer, const void* address) {
  ClassDesc2* desc = theClassDirectory().find(kRendererClassId, renderer);
  void* module = desc ? desc->HInstance() : nullptr;
  return module != nullptr && moduleOfAddress(address) == module;
}

enum class RenderConversion {
  kViewport,   // not inside a render, or not to a triangle object: the viewport conversion
  kEmpty,      // the interactive renderer's own module asks: a new, empty triangle object
  kRenderMesh  // a triangle object of the render mesh for no camera
};

// caller is the return address of the code that asked for the conversion.
RenderConversion renderConversionFor(const Class_ID& type, const void* caller) {
  Interface* ip = GetCOREInterface();
  const Class_ID renderer = ip->renderState().currentRendererClassId();
  const bool activeShade = renderer == kActiveShadeRendererClassId;
  if (type != triObjectClassID || !(renderDepth() > 0 || (activeShade && ip->IsRenderActive())))
    return RenderConversion::kViewport;
  return activeShade && inRendererModule(renderer, caller) ? RenderConversion::kEmpty
                                                           : RenderConversion::kRenderMesh;
}

}  // namespace

Object* renderTimeTriObject(GeomObject& obj, TimeValue t, const Class_ID& type, const void* caller,
                            void (*onEmpty)()) {
  switch (renderConversionFor(type, caller)) {
    case RenderConversion::kViewport:
      return nullptr;
    case RenderConversion::kEmpty:
      if (onEmpty) onEmpty();
      return CreateNewTriObject();
    case RenderConversion::kRenderMesh:
      break;
  }
  TerrainNullView nullView;
  bool needDelete = false;
  Mesh* mesh = obj.GetRenderMesh(t, nullptr, nullView, needDelete);
  if (!mesh) return nullptr;
  std::unique_ptr<Mesh> owned(needDelete ? mesh : nullptr);
  try {
    std::unique_ptr<TriObject> tri(CreateNewTriObject());
    tri->mesh = *mesh;
    return tri.release();
  } catch (const std::bad_alloc&) {
    host::noteAllocationFailure("the copy of a render mesh");
    return nullptr;
  }
}
