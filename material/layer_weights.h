// Automatic layer weights: the material's rules turn one mask sample into weights of the five
// material layers and the eight painted layers. Rules are laid in a fixed order, each covering the
// layers before it by its own weight, and their edges are broken up by a value-noise fbm with a
// 37-unit base period so they do not follow contour lines. Pure per-point code; the map calls it
// from any thread. The formulas are templates in mat::gen over a float or FLanes (a mask sample
// record with the fields of MaskSample); the plain-float functions call them.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/closeup_patterns.h"
#include "common/lanes.h"
#include "common/layer_weights.h"
#include "terrain/mask_queries.h"

namespace mat {

// The "Rules" of the material as the weights read them, and which painted layers have a look of
// their own (the others lend their weight to rock, grass, sand and snow).
struct LayerRules {
  float rockStart = 30.0f, rockEnd = 42.0f;  // degrees
  float sandAmount = 1.0f;
  float snowLine = 0.72f, snowFeather = 0.06f, snowSlope = 50.0f;
  float noiseBreak = 0.5f;
  float flowAmount = 1.0f;
  bool ownLook[kPaintedLayerCount] = {false, false, false, false, true, true, true, true};
};

// Where painted layer i (0..7) goes when it has no look of its own.
inline constexpr int kPaintedStandIn[4] = {kRock, kGrass, kSand, kSnow};

// k / 16777215 for k below 2^24, as the division rounds it: the value of a 24-bit corner hash.
inline float unitOf24(uint32_t k) {
  return smallToFloat(k) / 16777215.0f;
}
// Without a division: k·2^-24 is exact, and the quotient k·2^-24·(1 + 2^-24 + 2^-48 + ...) lies
// more than half and less than one unit in the last place above it, so it rounds to the next float
// up (0 stays 0). Checked for every k by the tests.
MAT_LANE_INLINE FLanes unitOf24(ULanes k) {
  const FLanes t = smallToFloat(k) * 5.9604644775390625e-8f;
  return reinterpret_cast<FLanes>(reinterpret_cast<ILanes>(t) - (k != 0u));
}

namespace gen {

template <class F>
MAT_LANE_INLINE F valueNoise2(F x, F y) {
  using U = typename LaneTypes<F>::U;
  F flx, fly;
  U ix, iy;
  latticeCell(x, y, flx, fly, ix, iy);
  const F fx = x - flx, fy = y - fly;
  const U e = iy * 668265263u + ix * 374761393u;
  auto corner = [e](uint32_t d) MAT_ALWAYS_INLINE {
    U h = (e + d) ^ ((e + d) >> 13);
    h = h * 1274126177u;
    return unitOf24((h ^ (h >> 16)) & 0xFFFFFFu);
  };
  const F c00 = corner(0u), c10 = corner(374761393u);
  const F c01 = corner(668265263u), c11 = corner(1043026656u);
  const F sx = (3.0f - 2.0f * fx) * fx * fx;
  const F sy = (3.0f - 2.0f * fy) * fy * fy;
  const F a = c00 + (c10 - c00) * sx;
  const F b = c01 + (c11 - c01) * sx;
  return a + (b - a) * sy;
}

template <class F>
MAT_LANE_INLINE F breakupFbm(F x, F y) {
  return valueNoise2(2.3f * x, 2.3f * y) * 0.3f + valueNoise2(x, y) * 0.5f +
         valueNoise2(5.1f * x, 5.1f * y) * 0.2f;
}

template <class F>
MAT_LANE_INLINE F smooth01(F t) {
  const F c = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return c * c * (3.0f - 2.0f * c);
}

template <class F>
MAT_LANE_INLINE F ramp(float a, float b, F t) {
  if (a < b) return smooth01((t - a) / (b - a));
  return t >= a ? 1.0f : 0.0f;
}

// A lane whose w is not above 0 keeps its weights.
template <class W, class F>
MAT_LANE_INLINE void layOver(W& lw, int k, F w) {
  w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
  const auto on = w > 0.0f;
  if (!anyOf(on)) return;
  for (F& x : lw.w) x = on ? x * (1.0f - w) : x;
  lw.w[k] = on ? lw.w[k] + w : lw.w[k];
}

template <class F, class M>
MAT_LANE_INLINE typename LayerWeightsFor<F>::type layerWeightsOf(const LayerRules& r, const M& s,
                                                                 float size, F u, F v) {
  const F g = (breakupFbm(size * u / 37.0f, size * v / 37.0f) - 0.5f) * 2.0f * r.noiseBreak;
  typename LayerWeightsFor<F>::type lw;
  lw.w[kGrass] = F{} + 1.0f;
  const F dep4 = s.deposition * 4.0f < 1.0f ? s.deposition * 4.0f : 1.0f;
  layOver(lw, kSand, dep4 * (g * 0.3f) + s.deposition * r.sandAmount * 3.0f);
  layOver(lw, kRock, ramp(r.rockStart, r.rockEnd, s.slopeDegrees + g * 8.0f));
  layOver(lw, kSand,
          smooth01((r.flowAmount * s.flow + g * 0.05f - 0.08f) / 0.37f) *
              ((1.0f - s.ridges) * 0.4f + 0.6f));
  layOver(
      lw, kSnow,
      ramp(r.snowLine - r.snowFeather, r.snowLine + r.snowFeather, s.height + r.snowFeather * g) *
          (1.0f - ramp(r.snowSlope - 5.0f, r.snowSlope + 5.0f, s.slopeDegrees)));
  layOver(lw, kRiverbed, s.river);
  for (int i = 0; i < kPaintedLayerCount; ++i)
    layOver(lw, r.ownLook[i] || i >= 4 ? kPainted1 + i : kPaintedStandIn[i], s.painted[i]);
  return lw;
}

}  // namespace gen

// Smoothly interpolated lattice value noise in 0..1.
inline float valueNoise2(float x, float y) {
  return gen::valueNoise2(x, y);
}

// Three octaves of value noise (frequencies 1, 2.3 and 5.1), 0..1.
inline float breakupFbm(float x, float y) {
  return gen::breakupFbm(x, y);
}

inline float smooth01(float t) {
  return gen::smooth01(t);
}

// Smooth 0 -> 1 between a and b; a hard step at a when a >= b.
inline float ramp(float a, float b, float t) {
  return gen::ramp(a, b, t);
}

// Lays weight w (clamped to 0..1) over layer k: every weight shrinks by 1 - w, then k gains w.
inline void layOver(LayerWeights& lw, int k, float w) {
  gen::layOver(lw, k, w);
}

// Weights of the point (u, v) with sample s on a terrain of side size (scene units).
inline LayerWeights layerWeightsOf(const LayerRules& r, const MaskSample& s, float size, float u,
                                   float v) {
  return gen::layerWeightsOf(r, s, size, u, v);
}

}  // namespace mat
