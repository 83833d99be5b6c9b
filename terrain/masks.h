// Mask grids of a solve result and the point queries the rest of the plug-in makes on a terrain.
// Wetness, deposition and flow are normalised solver fields; cavity and ridges compare the heights
// with a twice box-blurred copy; talus marks gentle cells at the foot of blurred steep ground.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/geom.h"
#include "solver/sample.h"
#include "solver/scalar.h"
#include "solver/settings.h"

// Six n x n grids in 0..1, row-major like the solve grid, and the result's surface height range in
// scene units.
struct MaskGrids {
  std::vector<float> wetness;
  std::vector<float> deposition;
  std::vector<float> flow;
  std::vector<float> cavity;
  std::vector<float> ridges;
  std::vector<float> talus;
  float lowestZ = 0.0f;
  float highestZ = 1.0f;
};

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

// The terrain's painted layers: resolution x resolution texels of 8 bytes, one per layer.
// texels is null when the terrain has no paint.
struct PaintLayers {
  const uint8_t* texels = nullptr;
  int resolution = 0;
};

// A terrain's paint array as queries read it; none when it is empty or does not hold R·R·8 bytes.
PaintLayers paintLayersOf(const std::vector<uint8_t>& texels, int resolution);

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

// Per-cell parts of the masks, shared with the terrain mesh.

// Central-difference gradient of an n x n height grid in cell units, neighbours clamped to the
// grid, so an edge cell takes half the one-sided difference.
inline void cellGradient(const float* h, int n, int x, int y, float& gx, float& gy) {
  const int xl = x > 0 ? x - 1 : 0, xr = x + 1 < n ? x + 1 : n - 1;
  const int yl = y > 0 ? y - 1 : 0, yr = y + 1 < n ? y + 1 : n - 1;
  const size_t row = static_cast<size_t>(y) * n;
  gx = (h[row + xr] - h[row + xl]) * 0.5f;
  gy = (h[static_cast<size_t>(yr) * n + x] - h[static_cast<size_t>(yl) * n + x]) * 0.5f;
}

// logMax = ln(1 + max(largest, 1e-6)).
inline float logMask(float value, float logMax) {
  return logf(1.0f + trn::maxf(value, 0.0f)) / logMax;
}

// Gentle ground (slope tangent s) beside steep ground (blurred slope tangent sb).
inline float talusMask(float s, float sb) {
  const float a = trn::minf(s / 0.7f, 1.0f);
  return trn::maxf(trn::minf(sb / 1.2f, 1.0f) - 0.8f * a, 0.0f) * (1.0f - a);
}

// Lowest and highest value of n floats (0 and 0 for none).
void heightRange(const float* h, size_t count, float& lowest, float& highest);

// ln(1 + max(w, 0)) / ln(1 + max(W, 1e-6)) per cell, W the largest value (at least 0).
void fillWetness(const float* waterSum, size_t count, float* out);
// max(change, 0) / max(1e-6, largest |change|) per cell.
void fillDeposition(const float* heightChange, size_t count, float* out);

// All six masks of a result of resolution N on a terrain of side size (scene units). A result
// of fewer than two cells per side, or whose heights do not hold N² values, gives empty grids
// (queries on them fail) and the range 0..1.
MaskGrids deriveMaskGrids(const SolveResult& result, float size);
// The same into out, reusing its storage (a rebuild in place does not allocate the grids again).
void deriveMaskGrids(const SolveResult& result, float size, MaskGrids& out);

// Separable box filter of radius r on an n x n grid: each output is the mean of the inputs within
// r cells along the row, then along the column, the window cut at the grid edge. src and dst may
// be the same array. scratch, when given, holds n·n floats and is used for the horizontal pass.
void boxBlur(const float* src, float* dst, int n, int r, float* scratch = nullptr);

// Blur radius of the cavity, ridge and talus masks for a grid of n per side.
inline int maskBlurRadius(int n) {
  const int r = n / 200;
  return r >= 3 ? r : 2;
}

// The render-detail grids when they are finer than the viewport's, made from the current viewport
// solve and complete; the viewport grids otherwise.
SampleSource selectSource(const TerrainQuery& q);

// Bilinear weight 0..1 of painted layer (0..7) at (u, v); 0 without paint.
inline float paintWeight(const PaintLayers& paint, int layer, float u, float v) {
  if (paint.texels == nullptr || paint.resolution <= 0) return 0.0f;
  const int r = paint.resolution;
  const float tx = trn::clampf(u, 0.0f, 1.0f) * static_cast<float>(r - 1);
  const float ty = trn::clampf(v, 0.0f, 1.0f) * static_cast<float>(r - 1);
  const int x0 = static_cast<int>(tx);
  const int y0 = static_cast<int>(ty);
  const int x1 = x0 + 1 < r ? x0 + 1 : x0;
  const int y1 = y0 + 1 < r ? y0 + 1 : y0;
  const float fx = tx - static_cast<float>(x0);
  const float fy = ty - static_cast<float>(y0);
  const uint8_t* row0 = paint.texels + static_cast<size_t>(y0) * r * 8 + layer;
  const uint8_t* row1 = paint.texels + static_cast<size_t>(y1) * r * 8 + layer;
  const float a00 = row0[x0 * 8], a10 = row0[x1 * 8];
  const float a01 = row1[x0 * 8], a11 = row1[x1 * 8];
  const float a = a00 + (a10 - a00) * fx;
  const float b = a01 + (a11 - a01) * fx;
  return (a + (b - a) * fy) / 255.0f;
}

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
