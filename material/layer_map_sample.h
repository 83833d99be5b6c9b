// A layer's sub-map sampled on the terrain: tiled planar over (u, v), or triplanar (top, facing X,
// facing Y, blended by the fourth powers of the normal) so that maps do not stretch down cliffs.
// Called from render and pass threads; the sub-map must have been updated.
#pragma once

#include "host/geom.h"
#include "host/shade_context.h"
#include "terrain/mask_queries.h"

class Texmap;

// The sub-map's colour for the point (u, v) of a terrain of side size (scene units) with tile
// size tile; duvw is the point's channel-1 UVW derivative; source gives the normal and height for
// the triplanar projections.
AColor sampleLayerMap(Texmap* map, float tile, ShadeContext& sc, float u, float v,
                      const Point3& duvw, const SampleSource& source, float size, bool triplanar);
