// Landform shapes and the shaping curves of generation: six base shapes built from the fractal
// sum and value noise, then height curve, tilted uneven terraces, plateau cut and island
// falloff; plus the strata hardness factor that scales hydraulic dissolving by height band.
#pragma once

#include <cmath>

#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/noise.h"
#include "solver/scalar.h"

namespace trn {

// Landform types (values of GenC::type); any other value behaves as kAlpine.
constexpr int kAlpine = 0;
constexpr int kRollingHills = 1;
constexpr int kDesertDunes = 2;
constexpr int kCanyonMesa = 3;
constexpr int kVolcano = 4;
constexpr int kPlains = 5;

// Value of the value noise at (x, y) for the record's seed plus a fixed offset k.
TRN_HD inline float seededNoise(float x, float y, const GenC& g, int k) {
  return valueNoise(x, y, offsetSeed(g.seed, k)).v;
}

// Base shape of a cell: u, v are the normalised grid coordinates 0..1, px, py the noise
// coordinates. Nominally 0..1. The fractal sum always fades by g.freq, whatever the scale of
// the coordinates passed to it.
TRN_HD inline float landformHeight(int type, float u, float v, float px, float py, const GenC& g) {
  switch (type) {
    case kRollingHills: {
      GenC c = g;
      c.octaves = g.octaves < 6 ? g.octaves : 6;
      c.ridge = 0.0f;
      const float h = warpedFbm(0.7f * px, 0.7f * py, c);
      return 0.6f * h * h * (3.0f - 2.0f * h) + 0.15f;
    }
    case kDesertDunes: {
      // Crest lines roughly along y, one per 1/2.6 noise units in x, bent by two noises;
      // each period rises slowly over three quarters and drops on a steep lee face.
      const float gd = seededNoise(0.6f * px, 0.6f * py, g, 7) * 1.4f + 2.6f * px +
                       0.35f * seededNoise(1.7f * px, 1.7f * py, g, 8);
      const float f = gd - floorf(gd);
      const float l = f < 0.75f ? f / 0.75f : (1.0f - f) * 4.0f;
      const float c = seededNoise(0.25f * px, 0.25f * py, g, 9) * 0.5f + 0.5f;
      return 0.4f * l * l * (0.4f * c + 0.6f) + (0.35f * c + 0.15f);
    }
    case kCanyonMesa: {
      GenC r = g;
      r.ridge = 0.85f;
      const float c = warpedFbm(px, py, r);
      const float t = clampf((c - 0.38f) / 0.13999999f, 0.0f, 1.0f);
      return 0.65f * smoothstep(t) + 0.25f + 0.1f * c;
    }
    case kVolcano: {
      const float f = seededNoise(0.8f * px, 0.8f * py, g, 3);
      const float ax = (u - 0.5f) * 2.0f;
      const float ay = (v - 0.5f) * 2.0f;
      const float d = sqrtf(ax * ax + ay * ay) + 0.12f * f;
      const float l = powf(clampf(1.0f - 1.15f * d, 0.0f, 1.0f), 1.6f);
      const float m = clampf((0.16f - d) / 0.099999994f, 0.0f, 1.0f);
      GenC r = g;
      r.ridge = 0.6f;
      return 0.15f * warpedFbm(px, py, r) + 0.85f * l - 0.28f * smoothstep(m);
    }
    case kPlains: {
      GenC r = g;
      r.ridge = 0.0f;
      return 0.2f * warpedFbm(0.5f * px, 0.5f * py, r) + 0.1f;
    }
    default:
      return warpedFbm(px, py, g);
  }
}

// value^heightCurve; a curve of exactly 1 leaves the value untouched.
TRN_HD inline float applyHeightCurve(float value, const GenC& g) {
  return g.heightCurve != 1.0f ? powf(value, g.heightCurve) : value;
}

// Terrace bands on planes tilted by (tiltX, tiltY) and made uneven by a noise; sharpness
// flattens each band into a shelf with a steep riser. No-op when terraces <= 0.
TRN_HD inline float applyTerraces(float value, float u, float v, float px, float py,
                                  const GenC& g) {
  if (g.terraces <= 0) return value;
  const float m = static_cast<float>(g.terraces);
  const float r =
      seededNoise(0.7f * px + 3.3f, 0.7f * py - 1.7f, g, 55) * g.terraceNoise * 0.6f / m;
  const float t = (v - 0.5f) * g.tiltY + (u - 0.5f) * g.tiltX;
  const float q = (t + value + r) * m;
  const float k = floorf(q);
  const float f = q - k;
  const float p = 12.0f * g.terraceSharp + 1.0f;
  const float s = f < 0.5f ? 0.5f * powf(2.0f * f, p) : 1.0f - 0.5f * powf(2.0f * (1.0f - f), p);
  return (k + s) / m - t - r;
}

// Cuts values above 1 - plateau to a nearly flat table. No-op when plateau <= 0.
TRN_HD inline float applyPlateau(float value, const GenC& g) {
  if (!(g.plateau > 0.0f)) return value;
  const float top = 1.0f - g.plateau;
  return value > top ? top + (value - top) * 0.08f : value;
}

// Drops the value towards the border, from a blend of square and round distance to the
// centre; island 1 starts the falloff at the centre. No-op when island <= 0.
TRN_HD inline float applyIsland(float value, float u, float v, const GenC& g) {
  if (!(g.island > 0.0f)) return value;
  const float ax = (u - 0.5f) * 2.0f;
  const float ay = (v - 0.5f) * 2.0f;
  const float d = 0.6f * maxf(fabsf(ax), fabsf(ay)) + 0.4f * sqrtf(ax * ax + ay * ay);
  const float start = 1.0f - g.island;
  // An island so small that 1 - island rounds to 1 leaves a band of zero width: 0 / 0 on its
  // edge counts as its start (no falloff), never as NaN.
  const float q = (d - start) / (1.0f - start);
  const float t = q >= 0.0f ? minf(q, 1.0f) : 0.0f;
  return value * (1.0f - smoothstep(t));
}

// Strata hardness factor s(h) for a current height h in cell units: scales the dissolving rate
// of hydraulic erosion. 1 when the bands are off (strataFreq 0).
TRN_HD inline float strataFactor(float h, const EroC& e) {
  if (!(e.strataFreq > 0.0f)) return 1.0f;
  return 1.0f - (sinf(e.strataFreq * h) * 0.5f + 0.5f) * e.strataHardness;
}

}  // namespace trn
