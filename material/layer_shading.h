// Shading of one terrain point from its layer weights: each visible layer gets a colour (its
// sub-map, or a procedural colour broken up by value noise, with dry grass on high ground and
// strata bands on rock), modulated by the close-up detail pattern; layers are re-weighted by a
// height blend on the detail and map brightness; the mix is darkened where wet and in crevices
// and lightened on ridges. Pure per-point code with no host types: sub-maps are reached through a
// callable the caller passes, so the renderer, viewport texture, export and bake share it.
#pragma once

#include <cmath>

#include "common/closeup_patterns.h"
#include "common/layer_weights.h"
#include "material/layer_weights.h"
#include "terrain/mask_queries.h"

namespace mat {

struct Rgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

inline float meanOf(const Rgb& c) {
  return (c.r + c.g + c.b) / 3.0f;
}

// Per-layer constants, in layer order (grass, rock, sand, snow, riverbed, painted 1 to 8).
inline constexpr float kDetailColourFactor[kLayerCount] = {
    0.25f, 1.0f, 0.12f, 0.35f, 0.15f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
inline constexpr float kRoughnessFactor[kLayerCount] = {
    0.88f, 0.72f, 0.8f, 0.42f, 0.38f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
inline constexpr Rgb kDryGrass{0.36f, 0.31f, 0.17f};
inline constexpr Rgb kStrataTint{0.52f, 0.36f, 0.24f};

// Weights at or below these are skipped: no colour is made for them, and they add nothing.
constexpr float kVisibleWeight = 1e-4f;
constexpr float kMixWeight = 1e-6f;

// What the map's settings give the shading.
struct ShadingRules {
  Rgb colour[kLayerCount];        // swatch colours
  bool hasMap[kLayerCount] = {};  // the layer's look has a sub-map
  float wetDarken = 0.35f, cavityDarken = 0.5f, edgeLighten = 0.3f;
  int strataBands = 40;
  float strataContrast = 0.35f, detailColor = 0.5f, heightBlend = 0.5f;
};

// What the terrain gives it: its size and height parameter (scene units), the strata tilt and
// direction (degrees) and the close-up settings.
struct TerrainLook {
  float size = 1000.0f, height = 250.0f;
  float terraceTilt = 0.0f, terraceDir = 0.0f;
  int detailStyle = 0, detailSeed = 0;
  float closeupSize = 40.0f;
};

// One shading point: terrain coordinates, footprint (scene units), the normal's x and y for the
// streak style, and whether sub-maps are evaluated at all.
struct ShadePoint {
  float u = 0.0f, v = 0.0f;
  float fw = 0.02f;
  float nx = 0.0f, ny = 0.0f;
  bool evalMaps = true;
};

// Footprint of a point from its channel-1 UVW derivative: twice the larger axis in scene units,
// at least 0.02.
inline float filterWidthOf(float size, float du, float dv) {
  const float d = fabsf(du) > fabsf(dv) ? fabsf(du) : fabsf(dv);
  const float fw = 2.0f * size * d;
  return fw > 0.02f ? fw : 0.02f;
}

// The point in pattern space: local scene units shifted by the detail seed.
inline void patternPoint(const TerrainLook& t, float u, float v, float& x, float& y) {
  closeupPoint(u, v, t.size, t.detailSeed, t.closeupSize, x, y);
}

// The "Close-up detail height" output: the relief pattern mapped to 0..1.
inline float closeupOutput(const TerrainLook& t, const ShadePoint& p, const LayerWeights& lw) {
  float x, y;
  patternPoint(t, p.u, p.v, x, y);
  const DetailWeights nw = naturalWeights(lw);
  return clamp01(closeupPattern(t.detailStyle, nw.w, x, y, t.closeupSize, p.fw, p.nx, p.ny) * 0.5f +
                 0.5f);
}

// Procedural colour of layer i (no sub-map): the swatch broken up by two noise scales, plus dry
// grass on high ground (grass) or height bands along the tilted strata planes (rock).
inline Rgb proceduralColour(int i, const ShadingRules& r, const TerrainLook& t, float u, float v,
                            const MaskSample& s) {
  const float fi = static_cast<float>(i);
  const float q1 = breakupFbm(fi * 3.1f + t.size * u / 420.0f, t.size * v / 420.0f);
  const float q2 = breakupFbm(t.size * u / 23.0f, fi * 7.0f + t.size * v / 23.0f);
  const float k = q1 * 0.3f + 0.78f + q2 * 0.14f;
  Rgb c{r.colour[i].r * k, r.colour[i].g * k, r.colour[i].b * k};
  if (i == kGrass) {
    const float d = clamp01((q1 - 0.5f) * 0.6f + s.height * 1.1f - 0.25f);
    const float dk = q2 * 0.3f + 0.8f;
    c = {(1.0f - d) * c.r + d * kDryGrass.r * dk, (1.0f - d) * c.g + d * kDryGrass.g * dk,
         (1.0f - d) * c.b + d * kDryGrass.b * dk};
  } else if (i == kRock) {
    const float dir = t.terraceDir * 0.0174533f;
    const float b = s.height + tanf(t.terraceTilt * 0.0174533f) * t.size /
                                   (t.height > 1.0f ? t.height : 1.0f) *
                                   (sinf(dir) * (v - 0.5f) + cosf(dir) * (u - 0.5f));
    const float p = static_cast<float>(r.strataBands) * b * 6.2831853f + (q2 - 0.5f) * 3.0f;
    const float a = sinf(0.37f * p + 1.3f) * sinf(p) * 0.5f + 0.5f;
    const float kc = r.strataContrast;
    const float scale = 2.0f * kc * a + (1.0f - kc);
    const float tint = 0.25f * kc * a;
    const float wet2 = s.wetness * s.wetness * 1.4f;
    const float w = 1.0f - (wet2 < 1.0f ? wet2 : 1.0f) * 0.45f;
    c = {(scale * c.r * (1.0f - tint) + tint * kStrataTint.r) * w,
         (scale * c.g * (1.0f - tint) + tint * kStrataTint.g) * w,
         (scale * c.b * (1.0f - tint) + tint * kStrataTint.b) * w};
  }
  return c;
}

// The detail value W of layer i: its natural pattern (painted layers use the rock pattern) or the
// terrain's chosen style.
inline float detailValue(int i, const TerrainLook& t, const ShadePoint& p) {
  float x, y;
  patternPoint(t, p.u, p.v, x, y);
  if (t.detailStyle == kStyleNatural)
    return naturalPattern(i < kMaterialLayerCount ? i : kRockPattern, x, y, t.closeupSize, p.fw);
  return stylePattern(t.detailStyle, x, y, t.closeupSize, p.fw, p.nx, p.ny);
}

// Re-weights the visible layers by their heights: only layers scoring within depth D of the best
// survive, the best with at least D; the survivors are normalised.
inline void applyHeightBlend(LayerWeights& lw, const float layerHeight[kLayerCount], float blend) {
  if (!(blend > 0.0f)) return;
  const float depth = 0.36f - blend * 0.31f;
  const float lift = blend * 0.7f;
  float score[kLayerCount] = {};
  float best = -1e9f;
  for (int i = 0; i < kLayerCount; ++i) {
    if (!(lw.w[i] > kVisibleWeight)) continue;
    score[i] = (layerHeight[i] - 0.5f) * lift + lw.w[i];
    if (score[i] > best) best = score[i];
  }
  float sum = 0.0f;
  for (int i = 0; i < kLayerCount; ++i) {
    if (lw.w[i] > kVisibleWeight) {
      const float w = score[i] - (best - depth);
      lw.w[i] = w > 0.0f ? w : 0.0f;
    } else {
      lw.w[i] = 0.0f;
    }
    sum += lw.w[i];
  }
  if (sum > 0.0f)
    for (float& w : lw.w) w /= sum;
}

// Roughness of the blended layers: brighter layers are smoother, wet ground is smoother still,
// crevices rougher. One grey value in 0..1.
inline float roughnessOf(const LayerWeights& lw, const Rgb colour[kLayerCount],
                         const MaskSample& s) {
  float sum = 0.0f;
  for (int i = 0; i < kLayerCount; ++i)
    if (lw.w[i] > kMixWeight)
      sum += ((1.0f - meanOf(colour[i])) * 0.2f + 0.9f) * lw.w[i] * kRoughnessFactor[i];
  const float wet = s.wetness * 1.2f < 1.0f ? s.wetness * 1.2f : 1.0f;
  const float r = (1.0f - wet * 0.35f) * sum + s.cavity * 0.08f;
  return r < 1.0f ? r : 1.0f;
}

// The mixed colour with wet and crevice darkening and the edge highlight (a blend to white).
// Not clamped.
inline Rgb finishColour(const LayerWeights& lw, const Rgb colour[kLayerCount],
                        const ShadingRules& r, const MaskSample& s) {
  Rgb c;
  for (int i = 0; i < kLayerCount; ++i)
    if (lw.w[i] > kMixWeight) {
      c.r += lw.w[i] * colour[i].r;
      c.g += lw.w[i] * colour[i].g;
      c.b += lw.w[i] * colour[i].b;
    }
  const float m = 1.0f - r.wetDarken * 0.6f * s.wetness * (1.0f - lw.w[kSnow]);
  const float n = 1.0f - r.cavityDarken * 0.7f * s.cavity;
  const float e = r.edgeLighten * 0.35f * s.ridges;
  auto lift = [m, n, e](float x) {
    const float d = m * n * x;
    return (1.0f - d) * e + d;
  };
  return {lift(c.r), lift(c.g), lift(c.b)};
}

// The full evaluation of a point: the colour, or with roughness set the roughness as grey.
// sampleMap(i) gives the colour of layer i's sub-map; it is called only for layers that have one
// when the point evaluates maps.
template <class SampleMap>
inline Rgb shadeLayers(const ShadingRules& r, const TerrainLook& t, const ShadePoint& p,
                       LayerWeights lw, const MaskSample& s, bool roughness,
                       SampleMap&& sampleMap) {
  Rgb colour[kLayerCount];
  float layerHeight[kLayerCount] = {};
  for (int i = 0; i < kLayerCount; ++i) {
    if (!(lw.w[i] > kVisibleWeight)) continue;
    Rgb c = r.hasMap[i] && p.evalMaps ? sampleMap(i) : proceduralColour(i, r, t, p.u, p.v, s);
    const float w = detailValue(i, t, p);
    if (r.detailColor > 0.0f) {
      const float k = r.detailColor * 0.3f * kDetailColourFactor[i] * w + 1.0f;
      const float m = k > 0.2f ? k : 0.2f;
      c = {c.r * m, c.g * m, c.b * m};
    }
    layerHeight[i] = w * 0.3f + 0.5f;
    if (r.hasMap[i]) layerHeight[i] += (meanOf(c) - 0.5f) * 0.5f;
    colour[i] = c;
  }
  applyHeightBlend(lw, layerHeight, r.heightBlend);
  if (roughness) {
    const float g = roughnessOf(lw, colour, s);
    return {g, g, g};
  }
  return finishColour(lw, colour, r, s);
}

}  // namespace mat
