// What one dab does to one texel: the falloff from the centre (flat top of radius hardness,
// smoothstep rim), the edge noise that frays the rim, and the paint and erase byte updates. Pure
// per-texel functions, shared by the dab loop and its tests.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/closeup_patterns.h"

namespace brush {

// Plain comparisons rather than fminf/fmaxf: those keep NaN rules that cost a library call per
// use, and no value here is NaN.
inline float clampf(float x, float lo, float hi) {
  return x < lo ? lo : (x > hi ? hi : x);
}
inline float minf(float a, float b) {
  return b < a ? b : a;
}
inline float maxf(float a, float b) {
  return a < b ? b : a;
}

// Weight at normalised distance d (0 at the centre, 1 at the rim): 1 inside the hardness
// (clamped to 0..0.98), then a smoothstep down to 0 at the rim.
inline float dabFalloff(float d, float hardness) {
  const float h = clampf(hardness, 0.0f, 0.98f);
  if (d <= h) return 1.0f;
  const float s = 1.0f - (d - h) / (1.0f - h);
  return s * s * (3.0f - 2.0f * s);
}

// Weight w frayed by two octaves of gradient noise at texel (x, y), noise scale k per texel; the
// bite grows with noise (0..1) and towards the rim.
inline float dabEdgeNoise(float w, int x, int y, float k, float d, float noise) {
  const float a =
      mat::gradientNoise2(k * static_cast<float>(x) * 3.1f, k * static_cast<float>(y) * 3.1f);
  const float b = mat::gradientNoise2(k * static_cast<float>(x), k * static_cast<float>(y));
  return w * clampf(1.0f - ((0.25f * a + 0.5f * b + 0.5f) * 1.4f - 0.2f) * noise * (d + 0.35f),
                    0.0f, 1.0f);
}

// The share of a paint or erase dab at weight w and strength s: min(w·s·0.6, 1).
inline float paintShare(float w, float strength) {
  return minf(w * strength * 0.6f, 1.0f);
}

// "Paint layer": byte layer (0..7) of the 8-byte texel moves towards 255 by share a (rounded),
// the other seven fade by the same share (truncated), so the weights stay near a partition.
inline void paintTexel(uint8_t* texel, int layer, float a) {
  // All eight fade first (a loop the compiler can vectorise), then the painted one is set.
  const float old = static_cast<float>(texel[layer]);
  const float keep = 1.0f - a;
  for (int b = 0; b < 8; ++b)
    texel[b] = static_cast<uint8_t>(maxf(static_cast<float>(texel[b]) * keep, 0.0f));
  texel[layer] = static_cast<uint8_t>(minf((255.0f - old) * a + old + 0.5f, 255.0f));
}

// "Erase paint": all eight bytes scale by c = 1 - share, truncated.
inline void eraseTexel(uint8_t* texel, float c) {
  for (int b = 0; b < 8; ++b)
    texel[b] = static_cast<uint8_t>(maxf(static_cast<float>(texel[b]) * c, 0.0f));
}

}  // namespace brush
