// The terrain's triangle mesh: one vertex per grid cell, two faces per grid square, an optional
// closed base (walls and a fan bottom, material id 1), and mapping channels that carry UVs, masks,
// snow, painted weights and a preview colour for renderers outside the plug-in.
#pragma once

#include "host/mesh.h"
#include "solver/scalar.h"
#include "solver/settings.h"
#include "terrain/mask_queries.h"

// Mapping channels of the terrain mesh.
constexpr int kChannelColour = 0;   // preview colour (r, g, b)
constexpr int kChannelUv = 1;       // (u, v, 0); cap faces (-1, -1, 0)
constexpr int kChannelSurface = 2;  // (slope sine, normalised height, wetness)
constexpr int kChannelWater = 3;    // (deposition, river, snow)
constexpr int kChannelPaintA = 4;   // (painted 1, painted 2, painted 3)
constexpr int kChannelPaintB = 5;   // (painted 4, 0, 0)
constexpr int kTerrainChannels = 6;

// Material id of the cap's walls and bottom (the top is 0).
constexpr uint16_t kCapMaterial = 1;

// Which channels a mesh of n vertices per side carries when the viewport grid is viewportN:
// all six for a viewport mesh, no colour on finer render grids, only UVs above 2048.
inline bool terrainChannelListed(int channel, int n, int viewportN) {
  if (n <= viewportN) return channel >= 0 && channel < kTerrainChannels;
  if (n <= 2048) return channel >= 1 && channel < kTerrainChannels;
  return channel == kChannelUv;
}

// Per-vertex inputs shared by every vertex of one build.
struct TerrainVertexInput {
  const float* height = nullptr;      // n x n, cell units
  const float* wetness = nullptr;     // n x n, 0..1
  const float* deposition = nullptr;  // n x n, 0..1
  const float* river = nullptr;       // n x n, or null for none
  int n = 0;
  float lowest = 0.0f;  // cell units
  float range = 1.0f;   // highest - lowest, at least 1e-6
  float snowLine = 0.72f;
  PaintLayers paint;
  bool shading = true;  // slope, height, snow and colour wanted (channel 0 or 2 listed)
};

struct TerrainVertexValues {
  float colour[3];
  float surface[3];
  float water[3];
  float paintA[3];
  float paintB[3];
};

namespace terrain_colour {
constexpr float kGrass[3] = {0.22f, 0.30f, 0.12f};
constexpr float kRock[3] = {0.36f, 0.33f, 0.30f};
constexpr float kSand[3] = {0.48f, 0.40f, 0.30f};
constexpr float kSnow[3] = {0.92f, 0.93f, 0.96f};
constexpr float kWater[3] = {0.12f, 0.22f, 0.26f};
constexpr float kSoil[3] = {0.30f, 0.26f, 0.22f};
}  // namespace terrain_colour

inline void blendColour(float* c, const float* target, float w) {
  for (int k = 0; k < 3; ++k) c[k] = c[k] + (target[k] - c[k]) * w;
}

// Channel values of grid vertex (j, i) at terrain coordinates (u, v).
inline void terrainVertexValues(const TerrainVertexInput& in, int j, int i, float u, float v,
                                TerrainVertexValues& out) {
  using namespace terrain_colour;
  const size_t k = static_cast<size_t>(i) * in.n + j;
  float sn = 0.0f, hn = 0.0f;
  if (in.shading) {
    float gx, gy;
    cellGradient(in.height, in.n, j, i, gx, gy);
    const float g2 = gx * gx + gy * gy;
    sn = sqrtf(g2) / sqrtf(g2 + 1.0f);
    hn = (in.height[k] - in.lowest) / in.range;
  }
  const float lo = in.snowLine - 0.05f;
  const float hi = in.snowLine + 0.05f;
  const float s = trn::clampf((hn - lo) / (hi - lo), 0.0f, 1.0f);
  const float t = trn::clampf((sn - 0.55f) * 4.0f, 0.0f, 1.0f);
  const float snow = (1.0f - trn::smoothstep(t)) * trn::smoothstep(s);
  float p[4];
  for (int l = 0; l < 4; ++l) p[l] = paintWeight(in.paint, l, u, v);
  const float dep = in.deposition[k];
  const float riv = in.river ? in.river[k] : 0.0f;

  out.surface[0] = sn;
  out.surface[1] = hn;
  out.surface[2] = in.wetness[k];
  out.water[0] = dep;
  out.water[1] = riv;
  out.water[2] = snow;
  out.paintA[0] = p[0];
  out.paintA[1] = p[1];
  out.paintA[2] = p[2];
  out.paintB[0] = p[3];
  out.paintB[1] = 0.0f;
  out.paintB[2] = 0.0f;

  // 0.25000003 is 0.6 - 0.35 in single precision.
  const float rockW = trn::smoothstep(trn::clampf((sn - 0.35f) / 0.25000003f, 0.0f, 1.0f));
  float* c = out.colour;
  for (int l = 0; l < 3; ++l) c[l] = kGrass[l] + rockW * (kRock[l] - kGrass[l]);
  blendColour(c, kSand, trn::minf(dep * 1.5f, 1.0f));
  blendColour(c, kSnow, snow);
  blendColour(c, kWater, trn::minf(riv, 1.0f));
  blendColour(c, kRock, p[0]);
  blendColour(c, kGrass, p[1]);
  blendColour(c, kSand, p[2]);
  blendColour(c, kSnow, p[3]);
}

// Vertex and face counts of a terrain mesh of n x n grid vertices.
inline int terrainMeshVertexCount(int n, bool cap) {
  return n * n + (cap ? 4 * n - 3 : 0);
}
inline int terrainMeshFaceCount(int n, bool cap) {
  return 2 * (n - 1) * (n - 1) + (cap ? 3 * (4 * n - 4) : 0);
}

// Replaces mesh with the terrain mesh of result (resolution N, heights in cell units of N).
// settings supplies size and the viewport resolution (which decides the channel list). xs and ys,
// when given, are the N local x positions of the columns and the N local y positions of the rows;
// otherwise the grid is uniform over size. masks, when given and of N x N, supplies wetness and
// deposition of this same result instead of computing them again. A result of fewer than two
// cells per side, or whose heights do not hold N² values, leaves an empty mesh.
void buildTerrainMesh(Mesh& mesh, const SolveResult& result, const SolveSettings& settings,
                      bool cap, float capDepth, float snowLine, const PaintLayers& paint,
                      const float* xs = nullptr, const float* ys = nullptr,
                      const MaskGrids* masks = nullptr);
