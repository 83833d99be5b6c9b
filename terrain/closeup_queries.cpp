// The terrain's close-up queries. The relief is the material's close-up pattern (natural by layer
// weights, or one chosen style) scaled by closeupHeight, plus a displacement map evaluated through
// a bake shade context at its own tile size, centred on mid grey.
#include "terrain/closeup_queries.h"

#include <algorithm>

#include "common/bake_sc.h"
#include "common/class_ids.h"
#include "common/closeup_patterns.h"
#include "common/render_depth.h"
#include "host/core.h"
#include "host/texmap.h"
#include "solver/sample.h"
#include "terrain/terrain_object.h"

mat::DetailWeights detailWeights(const TerrainObject& terrain, float u, float v) {
  mat::DetailWeights d;
  if (const auto* provider = dynamic_cast<const LayerWeightProvider*>(terrain.closeup.detailMap)) {
    mat::LayerWeights lw;
    if (provider->layerWeightsAt(terrain, u, v, lw)) return mat::naturalWeights(lw);
  }
  MaskSample s;
  if (!sampleMasks(terrain.query(), u, v, s)) {
    d.w[mat::kGrass] = 1.0f;
    return d;
  }
  const float rock = mat::smooth((s.slopeDegrees - 30.0f) / 12.0f);
  const float snow = mat::smooth((s.height - (terrain.snowLine - 0.05f)) / 0.1f) * (1.0f - rock);
  const float rest = 1.0f - rock - snow;
  const float riverbed = std::min(s.river, 1.0f) * rest;
  d.w[mat::kRock] = rock;
  d.w[mat::kSnow] = snow;
  d.w[mat::kRiverbed] = riverbed;
  d.w[mat::kGrass] = std::max(rest - riverbed, 0.0f);
  return d;
}

float closeupRelief(const CloseupSettings& c, float size, const mat::DetailWeights& natural,
                    const Point3& normal, float u, float v, float w) {
  mat::DetailWeights weights;
  weights.w[mat::kGrass] = 1.0f;
  if (c.detailStyle == mat::kStyleNatural) weights = natural;
  float nx = 0.0f, ny = 0.0f;
  if (c.detailStyle == mat::kStyleErodedStreaks) {
    nx = normal.x;
    ny = normal.y;
  }
  float px, py;
  mat::closeupPoint(u, v, size, c.detailSeed, c.closeupSize, px, py);
  return mat::closeupPattern(c.detailStyle, weights.w, px, py, c.closeupSize, w, nx, ny) *
         c.closeupHeight;
}

float closeupHeightAt(const TerrainObject& terrain, float u, float v, float w) {
  const CloseupSettings& c = terrain.closeup;
  const float size = terrain.size;
  const float x = (u - 0.5f) * size, y = (v - 0.5f) * size;
  float result = 0.0f;
  if (c.closeupHeight > 0.0f) {
    mat::DetailWeights weights;
    if (c.detailStyle == mat::kStyleNatural) weights = detailWeights(terrain, u, v);
    Point3 n(0.0f, 0.0f, 1.0f);
    if (c.detailStyle == mat::kStyleErodedStreaks) n = gridNormal(terrain.query(), u, v);
    result = closeupRelief(c, size, weights, n, u, v, w);
  }
  if (c.dispMap && c.dispAmount != 0.0f) {
    const SampleSource src = selectSource(terrain.query());
    const size_t cells = static_cast<size_t>(src.n) * static_cast<size_t>(src.n);
    float ground = 0.0f;
    if (src.n >= 2 && src.heights && src.heightCount == cells) {
      const float fn = static_cast<float>(src.n - 1);
      ground = trn::sampleBilinear(src.heights, src.n, fn * u, fn * v) * size / fn;
    }
    const float dw = w / std::max(c.dispTile, 0.0001f);
    BakeSC sc(c.mapTime, Point3(x / c.dispTile, y / c.dispTile, 0.0f), Point3(dw, dw, 0.0f),
              Point3(x, y, ground));
    result += (c.dispMap->EvalMono(sc) - 0.5f) * c.dispAmount;
  }
  return result;
}

float renderCloseupHeightAt(const TerrainObject& terrain, float u, float v) {
  if (!terrain.closeup.closeupOn || terrain.renderViewKey != terrain.viewKey) return 0.0f;
  if (renderDepth() == 0) {
    Interface* ip = GetCOREInterface();
    if (ip->renderState().currentRendererClassId() != kActiveShadeRendererClassId ||
        !ip->IsRenderActive())
      return 0.0f;
  }
  return closeupHeightAt(terrain, u, v, terrain.closeup.closeupSize / 64.0f);
}
