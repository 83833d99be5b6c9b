// Close-up detail queries of a terrain: the five layer weights that choose the natural relief
// pattern, the close-up height at a point (pattern times closeupHeight, plus an optional
// displacement map), and its guarded form for a render under way. They read the terrain and its
// detail material map only and may be called from worker threads once the rebuild (and the map's
// update) has run on the main thread.
#pragma once

#include "common/layer_weights.h"
#include "host/geom.h"

class TerrainObject;
struct CloseupSettings;

// What the terrain asks of its detail material map: the thirteen layer weights at (u, v) for this
// terrain. The material map implements it; false when it cannot answer.
class LayerWeightProvider {
 public:
  virtual bool layerWeightsAt(const TerrainObject& terrain, float u, float v,
                              mat::LayerWeights& out) const = 0;

 protected:
  ~LayerWeightProvider() = default;
};

// Weights of grass, rock, sand, snow and riverbed at (u, v): the detail material map's when it
// answers (painted layers counted as grass), else the terrain's built-in slope, snow and river
// rules; pure grass when the terrain cannot be sampled.
mat::DetailWeights detailWeights(const TerrainObject& terrain, float u, float v);

// The close-up height in scene units at (u, v) for a footprint w (scene units).
float closeupHeightAt(const TerrainObject& terrain, float u, float v, float w);

// The pattern part of that height (closeupHeight > 0, no displacement map) on a terrain of side
// size, given the point's natural layer weights (read under the natural style only) and grid
// normal (read by the streaks only).
float closeupRelief(const CloseupSettings& c, float size, const mat::DetailWeights& natural,
                    const Point3& normal, float u, float v, float w);

// closeupHeightAt with the footprint closeupSize / 64 while a render made from the current
// viewport solve is under way and close-up detail is on; 0 otherwise.
float renderCloseupHeightAt(const TerrainObject& terrain, float u, float v);
