// What one dab does to one texel: the falloff from the centre (flat top of radius hardness,
// smoothstep rim), the edge noise that frays the rim, and the paint and erase byte updates. Pure
// per-texel functions, shared by the dab loop and its tests.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/closeup_patterns.h"

namespace brush {

inline float clampf(float x, float lo, float hi) {
  return x < lo ? lo : (x > hi ? hi : x);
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

// "Paint layer": byte layer (0..7) of the 8-byte texel moves towards 255 by a = min(w·s·0.6, 1)
// (rounded), the other seven fade by the same share (truncated).
inline void paintTexel(uint8_t* texel, int layer, float w, float strength) {
  const float a = fminf(w * strength * 0.6f, 1.0f);
  for (int b = 0; b < 8; ++b) {
    const float old = static_cast<float>(texel[b]);
    texel[b] = b == layer ? static_cast<uint8_t>(fminf((255.0f - old) * a + old + 0.5f, 255.0f))
                          : static_cast<uint8_t>(fmaxf(old * (1.0f - a), 0.0f));
  }
}

// "Erase paint": all eight bytes scale by 1 - min(w·s·0.6, 1), truncated.
inline void eraseTexel(uint8_t* texel, float w, float strength) {
  const float c = 1.0f - fminf(w * strength * 0.6f, 1.0f);
  for (int b = 0; b < 8; ++b)
    texel[b] = static_cast<uint8_t>(fmaxf(static_cast<float>(texel[b]) * c, 0.0f));
}

}  // namespace brush
