// Hashed 2-D value noise with a quintic fade and analytic derivatives, and the domain-warped
// fractal sum built from it: a smooth sum whose octaves are damped on steep accumulated
// slopes, blended with a ridged sum; octaves finer than two grid cells fade out.
#pragma once

#include <cmath>
#include <cstdint>

#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/scalar.h"

namespace trn {

// Lattice step constants of the hash and the seed multiplier.
constexpr uint32_t kHashX = 374761393u;
constexpr uint32_t kHashY = 668265263u;
constexpr uint32_t kHashSeed = 2048144777u;
constexpr uint32_t kHashMix = 1274126177u;
// One unit above 2^-23 (bit pattern 0x34000001): maps a 24-bit hash to 0..2.
constexpr float kValueScale = 0x1.000002p-23f;

struct NoiseSample {
  float v;   // value, -1 .. about +1
  float dx;  // dv/dx
  float dy;  // dv/dy
};

// Corner value of lattice hash k: -1 .. about +1.
TRN_HD inline float latticeValue(uint32_t k) {
  const uint32_t w = (k ^ (k >> 13)) * kHashMix;
  return static_cast<float>((w ^ (w >> 16)) & 0xFFFFFFu) * kValueScale - 1.0f;
}

// A seed plus a fixed offset, wrapping in 32 bits like the hash it feeds (any int seed is
// valid, including ones near the ends of the range).
TRN_HD inline int offsetSeed(int seed, int k) {
  return static_cast<int>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(k));
}

// An already floored value as an int; saturates instead of overflowing for huge coordinates.
TRN_HD inline int flooredToInt(float f) {
  if (!(f > -2147483648.0f)) return static_cast<int>(-2147483647 - 1);
  if (f >= 2147483648.0f) return 2147483647;
  return static_cast<int>(f);
}

// Value noise at noise-space point (x, y) for integer seed s, with its partial derivatives.
TRN_HD inline NoiseSample valueNoise(float x, float y, int s) {
  const float flx = floorf(x);
  const float fly = floorf(y);
  const uint32_t ix = static_cast<uint32_t>(flooredToInt(flx));
  const uint32_t iy = static_cast<uint32_t>(flooredToInt(fly));
  const float fx = x - flx;
  const float fy = y - fly;
  const uint32_t h = ix * kHashX + iy * kHashY - static_cast<uint32_t>(s) * kHashSeed;
  const float c00 = latticeValue(h);
  const float c10 = latticeValue(h + kHashX);
  const float c01 = latticeValue(h + kHashY);
  const float c11 = latticeValue(h + (kHashX + kHashY));
  const float ux = fx * fx * fx * (fx * (6.0f * fx - 15.0f) + 10.0f);
  const float uy = fy * fy * fy * (fy * (6.0f * fy - 15.0f) + 10.0f);
  const float dux = 30.0f * fx * fx * (fx - 1.0f) * (fx - 1.0f);
  const float duy = 30.0f * fy * fy * (fy - 1.0f) * (fy - 1.0f);
  const float k = c00 - c10 - c01 + c11;
  NoiseSample r;
  r.v = c00 + (c10 - c00) * ux + (c01 - c00) * uy + k * ux * uy;
  r.dx = dux * ((c10 - c00) + k * uy);
  r.dy = duy * ((c01 - c00) + k * ux);
  return r;
}

// Domain-warped fractal sum at noise-space point (x, y). Uses g.seed, g.octaves, g.freq (noise
// units per cell, for the anti-alias fade), g.ridge and g.warp. Nominally 0..1.
TRN_HD inline float warpedFbm(float x, float y, const GenC& g) {
  const float a = valueNoise(x * 0.5f + 11.3f, y * 0.5f + 7.1f, offsetSeed(g.seed, 101)).v;
  const float b = valueNoise(x * 0.5f - 5.7f, y * 0.5f + 19.9f, offsetSeed(g.seed, 202)).v;
  const float wx = x + g.warp * a;
  const float wy = y + g.warp * b;

  float norm = 1.0f;
  for (int i = 0; i < g.octaves; ++i) norm *= 0.5f;

  float f = 1.0f, m = 0.5f, r = 1.0f;
  float dx = 0.0f, dy = 0.0f, smoothSum = 0.0f, ridgedSum = 0.0f;
  for (int i = 0; i < g.octaves; ++i) {
    // Fade: 0 at a wavelength of two cells, 1 from four cells on.
    const float o = clampf((1.0f / maxf(1e-9f, f * g.freq) - 2.0f) * 0.5f, 0.0f, 1.0f);
    if (!(o > 0.0f)) break;
    const NoiseSample t = valueNoise(f * wx, f * wy, offsetSeed(g.seed, 31 * i));
    dx += o * t.dx;
    dy += o * t.dy;
    smoothSum += o * m * t.v / ((dx * dx + dy * dy) * 0.3f + 1.0f);
    const float v = 1.0f - fabsf(t.v);
    ridgedSum += o * m * (v * v * r);
    r = clampf(2.0f * v * v * r, 0.0f, 1.0f);
    f *= 2.01f;
    m *= 0.5f;
  }
  const float smooth = clampf(smoothSum / (1.0f - norm) * 0.5f + 0.5f, 0.0f, 1.0f);
  const float ridged = clampf(1.25f * ridgedSum, 0.0f, 1.0f);
  return smooth + (ridged - smooth) * g.ridge;
}

}  // namespace trn
