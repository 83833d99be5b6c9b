// The texture of a node in shaded viewports, through the map's texture-handle cache.
#include "host/shaded_view.h"

#include "host/node.h"
#include "host/texmap.h"

const ViewportDib* shownTexture(INode* node, TimeValue t, TexHandle* handle) {
  Mtl* mtl = node ? node->GetMtl() : nullptr;
  Texmap* map = mtl && mtl->NumSubTexmaps() > 0 ? mtl->GetSubTexmap(0) : nullptr;
  if (handle) *handle = 0;
  if (!map) return nullptr;
  static TexHandleMaker maker;
  map->ActivateTexDisplay(true);
  const TexHandle shown = map->GetActiveTexHandle(t, maker);
  if (handle) *handle = shown;
  return theTexHandles().find(shown);
}
