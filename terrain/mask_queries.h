// The point queries the rest of the plug-in makes on a terrain: the sample of its masks, slope,
// height and paint at (u, v), and its surface normal, from the viewport or the finer render-time
// grids.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "host/geom.h"
#include "solver/sample.h"
#include "solver/scalar.h"
#include "solver/settings.h"
#include "terrain/mask_grids.h"
#include "terrain/paint_layers.h"

// One point of the terrain as the material, the scatter and the export see it.
struct MaskSample {
  float slopeSine = 0.0f;     // sine of the slope angle
  float slopeDegrees = 0.0f;  // 0..90
  float height = 0.0f;        // normalised between the lowest and highest surface point
  float wetness = 0.0f;
  float deposition = 0.0f;
  float river = 0.0f;
  float flow = 0.0f;
  float cavity = 0.0f;
  float ridges = 0.0f;
  float talus = 0.0f;
  float painted[8] = {};  // painted layers 1 to 8, 0..1
};
static_assert(sizeof(MaskSample) == 18 * sizeof(float));

// The grids a query reads (from selectSource). heights is null before the first build.
struct SampleSource {
  const float* heights = nullptr;  // cell units
  size_t heightCount = 0;
  const MaskGrids* masks = nullptr;
  const float* river = nullptr;
  size_t riverCount = 0;
  int n = 0;
  float lowestZ = 0.0f;  // scene units
  float highestZ = 1.0f;
};

// What a terrain publishes for its queries: both results with their masks, height ranges and keys,
// the published size and the painted layers. The terrain fills it from its own fields; every
// pointer stays owned by the terrain and must not change while queries run.
struct TerrainQuery {
  const SolveResult* viewResult = nullptr;
  const MaskGrids* viewMasks = nullptr;
  float lowestZ = 0.0f;
  float highestZ = 1.0f;
  uint64_t viewKey = 0;
  const SolveResult* renderResult = nullptr;
  const MaskGrids* renderMasks = nullptr;
  float renderLowestZ = 0.0f;
  float renderHighestZ = 1.0f;
  uint64_t renderViewKey = 0;
  float size = 1000.0f;
  PaintLayers paint;
};

// The render-detail grids when they are finer than the viewport's, made from the current viewport
// solve and complete; the viewport grids otherwise.
SampleSource selectSource(const TerrainQuery& q);

// Sample of one point from a chosen source; size is the terrain's published size. False, with out
// untouched, when the source is empty or its grids do not match.
inline bool sampleMasks(const SampleSource& s, float size, const PaintLayers& paint, float u,
                        float v, MaskSample& out) {
  const size_t count = static_cast<size_t>(s.n) * static_cast<size_t>(s.n);
  if (s.n <= 1 || s.heights == nullptr || s.heightCount != count || s.masks == nullptr ||
      s.masks->wetness.size() != s.heightCount)
    return false;
  const MaskGrids& m = *s.masks;
  const int n = s.n;
  const float fx = static_cast<float>(n - 1) * u;
  const float fy = static_cast<float>(n - 1) * v;
  const float* h = s.heights;
  const float gx =
      (trn::sampleBilinear(h, n, fx + 1.0f, fy) - trn::sampleBilinear(h, n, fx - 1.0f, fy)) * 0.5f;
  const float gy =
      (trn::sampleBilinear(h, n, fx, fy + 1.0f) - trn::sampleBilinear(h, n, fx, fy - 1.0f)) * 0.5f;
  const float g2 = gx * gx + gy * gy;
  MaskSample r;
  r.slopeSine = sqrtf(g2 / (g2 + 1.0f));
  r.slopeDegrees = atanf(sqrtf(g2)) * 57.29578f;
  const float z = trn::sampleBilinear(h, n, fx, fy) * size / static_cast<float>(n - 1);
  r.height = (z - s.lowestZ) / trn::maxf(s.highestZ - s.lowestZ, 0.000001f);
  r.wetness = trn::sampleBilinear(m.wetness.data(), n, fx, fy);
  if (m.deposition.size() == count)
    r.deposition = trn::sampleBilinear(m.deposition.data(), n, fx, fy);
  if (s.river != nullptr && s.riverCount == count)
    r.river = trn::sampleBilinear(s.river, n, fx, fy);
  if (m.flow.size() == count) r.flow = trn::sampleBilinear(m.flow.data(), n, fx, fy);
  if (m.cavity.size() == count) r.cavity = trn::sampleBilinear(m.cavity.data(), n, fx, fy);
  if (m.ridges.size() == count) r.ridges = trn::sampleBilinear(m.ridges.data(), n, fx, fy);
  if (m.talus.size() == count) r.talus = trn::sampleBilinear(m.talus.data(), n, fx, fy);
  for (int i = 0; i < 8; ++i) r.painted[i] = paintWeight(paint, i, u, v);
  out = r;
  return true;
}

inline bool sampleMasks(const TerrainQuery& q, float u, float v, MaskSample& out) {
  return sampleMasks(selectSource(q), q.size, q.paint, u, v, out);
}

// Unit surface normal at (u, v) in the terrain's local space, from central differences of the
// bilinear heights in cell units; (0, 0, 1) on a grid of n <= 1 or one never built.
inline Point3 gridNormal(const SampleSource& s, float u, float v) {
  const size_t count = static_cast<size_t>(s.n) * static_cast<size_t>(s.n);
  if (s.n <= 1 || s.heights == nullptr || s.heightCount != count) return Point3(0.0f, 0.0f, 1.0f);
  const int n = s.n;
  const float fx = static_cast<float>(n - 1) * u;
  const float fy = static_cast<float>(n - 1) * v;
  const float* h = s.heights;
  const float nx =
      -(trn::sampleBilinear(h, n, fx + 1.0f, fy) - trn::sampleBilinear(h, n, fx - 1.0f, fy)) * 0.5f;
  const float ny =
      -(trn::sampleBilinear(h, n, fx, fy + 1.0f) - trn::sampleBilinear(h, n, fx, fy - 1.0f)) * 0.5f;
  const float len = sqrtf(nx * nx + ny * ny + 1.0f);
  return Point3(nx / len, ny / len, 1.0f / len);
}

inline Point3 gridNormal(const TerrainQuery& q, float u, float v) {
  return gridNormal(selectSource(q), u, v);
}
