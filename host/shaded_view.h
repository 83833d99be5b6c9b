// What a shaded viewport shows of a node's material: the map in the material's first map slot
// (a physical material's base colour), drawn as the texture of the map's active texture handle.
// Main thread only, like every viewport drawing.
#pragma once

#include "host/api.h"
#include "host/interval.h"
#include "host/tex_handle.h"

class INode;

// The picture the viewports show on node at t, or null when its material has no map or the map
// draws no texture. It stays valid until the map releases its handle. With handle, that handle
// is stored too: a drawing that kept the texture shows the same handle, a new one another.
GEOLUME_HOST_API const ViewportDib* shownTexture(INode* node, TimeValue t,
                                                 TexHandle* handle = nullptr);
