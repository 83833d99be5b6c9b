// Close-up detail patterns: gradient-noise fbm, ridged fbm and two-nearest cell distances built
// into the five per-layer "natural" patterns and five artist-chosen styles. Every pattern is
// anti-aliased by a filter width fw in scene units: octave counts come from the footprint, and
// cell passes, ripples and streaks fade out below it. Pure single-precision functions with
// wrapping 32-bit hashes; the material's shading and the terrain's close-up relief both call them
// (any thread, no state).
#pragma once

#include <cmath>
#include <cstdint>

namespace mat {

inline float clamp01(float t) {
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Hermite smoothstep of a value clamped to 0..1.
inline float smooth(float t) {
  const float c = clamp01(t);
  return c * c * (3.0f - 2.0f * c);
}

// 1 up to half the footprint ratio r, 0 from r = 1 on, linear between.
inline float fade(float r) {
  if (r <= 0.5f) return 1.0f;
  if (r >= 1.0f) return 0.0f;
  return 2.0f - 2.0f * r;
}

// Octaves worth summing for a pattern whose first octave has feature size k (scene units) and
// lacunarity lac under a footprint fw: fractional, 0..maxOctaves; the maximum without a footprint.
inline float octaveCount(float k, float lac, float maxOctaves, float fw) {
  if (fw <= 0.0f) return maxOctaves;
  const float q = logf(k / fw) / logf(lac) + 1.0f;
  if (q < 0.0f) return 0.0f;
  return q < maxOctaves ? q : maxOctaves;
}

// floor(x), exactly as floorf gives it, without a library call for the values noise sees (every
// float of magnitude 2^23 or more is already whole).
inline float floorExact(float x) {
  if (!(fabsf(x) < 8388608.0f)) return floorf(x);
  const float t = static_cast<float>(static_cast<int32_t>(x));
  return t > x ? t - 1.0f : t;
}

// Integer lattice coordinate of a whole float as a wrapping 32-bit value.
inline uint32_t latticeOf(float whole) {
  return static_cast<uint32_t>(static_cast<int64_t>(whole));
}

// Gradient noise on the unit lattice, one of eight gradients per corner, quintic fade; roughly
// -0.9..0.9.
inline float gradientNoise2(float x, float y) {
  const float flx = floorExact(x), fly = floorExact(y);
  const float fx = x - flx, fy = y - fly;
  const uint32_t ix = latticeOf(flx), iy = latticeOf(fly);
  // The eight gradients (dx + dy, dx - dy, dy - dx, -dx - dy, then the axes scaled by 1.41421)
  // as table rows, so a corner costs no unpredictable branch; each product with 0 or 1 and each
  // sum is exact, so the value is the one the written form gives.
  static constexpr float kGx[8] = {1.0f, 1.0f, -1.0f, -1.0f, 1.41421f, -1.41421f, 0.0f, 0.0f};
  static constexpr float kGy[8] = {1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.41421f, -1.41421f};
  auto corner = [](uint32_t cx, uint32_t cy, float dx, float dy) {
    uint32_t h = cx * 374761393u + cy * 668265263u;
    h = h ^ (h >> 13);
    h = h * 1274126177u;
    const uint32_t g = (h ^ (h >> 16)) & 7u;
    return kGx[g] * dx + kGy[g] * dy;
  };
  const float n00 = corner(ix, iy, fx, fy);
  const float n01 = corner(ix, iy + 1u, fx, fy - 1.0f);
  const float n10 = corner(ix + 1u, iy, fx - 1.0f, fy);
  const float n11 = corner(ix + 1u, iy + 1u, fx - 1.0f, fy - 1.0f);
  const float sx = ((6.0f * fx - 15.0f) * fx + 10.0f) * fx * fx * fx;
  const float sy = ((6.0f * fy - 15.0f) * fy + 10.0f) * fy * fy * fy;
  const float a = n00 + (n10 - n00) * sx;
  const float b = n01 + (n11 - n01) * sx;
  return (a + (b - a) * sy) * 0.9f;
}

// Fractal sum of c octaves (c may be fractional: the last octave is weighted by its fraction),
// lacunarity 2.03, amplitude ratio gain.
inline float detailFbm(float x, float y, float c, float gain) {
  float sum = 0.0f, amplitude = 0.5f;
  for (float k = 0.0f; c > k; k += 1.0f) {
    const float part = c - k < 1.0f ? c - k : 1.0f;
    sum += gradientNoise2(x, y) * part * amplitude;
    x = 2.03f * x + 17.3f;
    y = 2.03f * y - 9.1f;
    amplitude *= gain;
  }
  return sum;
}

// Ridged fractal of c octaves: sharp crests, each octave weighted by the one before it.
inline float ridgedFbm(float x, float y, float c) {
  float sum = 0.0f, amplitude = 0.5f, previous = 1.0f;
  for (float k = 0.0f; c > k; k += 1.0f) {
    const float r = 1.0f - fabsf(gradientNoise2(x, y));
    const float s = r * r * previous;
    const float part = c - k < 1.0f ? c - k : 1.0f;
    sum += part * amplitude * (s - 0.35f);
    previous = 1.6f * s < 1.0f ? 1.6f * s : 1.0f;
    amplitude *= 0.52f;
    x = 2.1f * x + 31.7f;
    y = 2.1f * y - 4.3f;
  }
  return sum;
}

struct CellDistances {
  float f1 = 9.0f;  // nearest feature point
  float f2 = 9.0f;  // second nearest
};

// Distances from (x, y) to the two nearest of the feature points of the 3 x 3 unit cells around
// it, one hashed point per cell.
inline CellDistances cellDistances(float x, float y, int seed) {
  CellDistances d;
  const float flx = floorExact(x), fly = floorExact(y);
  const uint32_t ix = latticeOf(flx), iy = latticeOf(fly);
  for (int oy = -1; oy <= 1; ++oy)
    for (int ox = -1; ox <= 1; ++ox) {
      const uint32_t cx = ix + static_cast<uint32_t>(ox), cy = iy + static_cast<uint32_t>(oy);
      const uint32_t k =
          cy * 668265263u + cx * 374761393u - static_cast<uint32_t>(seed) * 2048144777u;
      const uint32_t m = (k ^ (k >> 13)) * 1274126177u;
      const float px =
          (flx + static_cast<float>(ox)) + static_cast<float>((m ^ (m >> 16)) & 0xFFFFu) / 65536.0f;
      const float py = (fly + static_cast<float>(oy)) + static_cast<float>(m >> 16) / 65536.0f;
      const float dx = x - px, dy = y - py;
      const float dist = sqrtf(dx * dx + dy * dy);
      if (dist < d.f1) {
        d.f2 = d.f1;
        d.f1 = dist;
      } else if (dist < d.f2) {
        d.f2 = dist;
      }
    }
  return d;
}

// Natural pattern types, in the order of the material layers.
enum NaturalType : int {
  kGrassPattern = 0,
  kRockPattern,
  kSandPattern,
  kSnowPattern,
  kRiverbedPattern
};

// The pattern of one material layer at (x, y) scene units, feature size size, footprint fw.
inline float naturalPattern(int type, float x, float y, float size, float fw) {
  const float X = x / size, Y = y / size;
  switch (type) {
    case kGrassPattern:
      return detailFbm(3.0f * X, 3.0f * Y, octaveCount(size / 3.0f, 2.03f, 8.0f, fw), 0.5f) * 1.6f;
    case kRockPattern: {
      float v = ridgedFbm(X, Y, octaveCount(size, 2.1f, 10.0f, fw)) * 1.8f;
      const float fine = octaveCount(size / 6.0f, 2.03f, 6.0f, fw);
      if (fine > 0.0f) v += detailFbm(6.0f * X, 6.0f * Y, fine, 0.6f) * 0.5f;
      return v;
    }
    case kSandPattern: {
      // Ripples only while the footprint resolves them, faded over its last octave.
      float ripple = 0.0f;
      if (fw < 0.11f * size) {
        const float e = detailFbm(0.5f * X, 0.5f * Y, 2.0f, 0.5f);
        ripple = sinf((0.6f * Y + 0.8f * X) * 57.0f + e * 7.0f);
        if (!(fw < 0.055f * size)) ripple *= 2.0f - 2.0f * fw / (0.11f * size);
      }
      return detailFbm(2.0f * X, 2.0f * Y, octaveCount(0.5f * size, 2.03f, 6.0f, fw), 0.5f) * 0.8f +
             ripple * 0.5f;
    }
    case kSnowPattern:
      return detailFbm(0.6f * X, 0.6f * Y, octaveCount(size / 0.6f, 2.03f, 6.0f, fw), 0.42f) * 1.8f;
    default:
      return detailFbm(8.0f * X, 8.0f * Y, octaveCount(0.125f * size, 2.03f, 6.0f, fw), 0.6f) *
             1.6f;
  }
}

// Detail styles of the terrain's "Detail style" list.
enum DetailStyle : int {
  kStyleNatural = 0,
  kStyleRockyCells = 1,
  kStyleLayeredShale = 2,
  kStyleWindRipples = 3,
  kStyleCrackedGround = 4,
  kStyleErodedStreaks = 5
};

// Style 1: up to three passes of cell plates with dark joints, each a third the scale.
inline float rockyCells(float X, float Y, float size, float fw) {
  float sum = 0.0f, m = 0.5f, a = 1.0f;
  for (int seed = 17; seed < 110; seed += 31) {
    const float r = fw / (m * size);
    if (r >= 1.0f) break;
    const float t = r <= 0.5f ? 1.0f : 2.0f - 2.0f * r;
    const CellDistances d = cellDistances(X / m, Y / m, seed);
    sum += (smooth(clamp01((d.f2 - d.f1) / 0.12f)) * (1.0f - smooth(clamp01(d.f1 / 0.85f))) * 2.0f -
            1.0f) *
           t * a;
    m *= 0.33f;
    a *= 0.45f;
  }
  return detailFbm(8.0f * X, 8.0f * Y, octaveCount(0.125f * size, 2.03f, 4.0f, fw), 0.5f) * 0.4f +
         sum * 0.8f;
}

// Style 2: two saw-tooth layer passes along a noisy slanted direction.
inline float layeredShale(float X, float Y, float size, float fw) {
  const float m = detailFbm(0.7f * X, 0.7f * Y, 3.0f, 0.5f);
  float sum = 0.0f, o = 0.125f, a = 1.0f;
  for (int pass = 0; pass < 2; ++pass) {
    const float r = fw / (o * size);
    if (r >= 1.0f) break;
    const float t = r <= 0.5f ? 1.0f : 2.0f - 2.0f * r;
    const float w = (0.35f * Y + X + 0.9f * m) / o;
    const float f = w - floorExact(w);
    const float saw = f < 0.8f ? f / 0.8f : (1.0f - f) / 0.2f;
    sum += t * a * (2.0f * saw - 1.0f);
    o *= 0.31f;
    a *= 0.4f;
  }
  return detailFbm(6.0f * X, 6.0f * Y, octaveCount(size / 6.0f, 2.03f, 4.0f, fw), 0.5f) * 0.3f +
         sum * 0.85f;
}

// Style 3: asymmetric ripples of period 0.06 size over a broad swell that is never faded.
inline float windRipples(float X, float Y, float size, float fw) {
  const float m = detailFbm(0.5f * X, 0.5f * Y, 2.0f, 0.5f);
  const float q = fade(fw / (0.06f * size));
  const float r = sinf((0.55f * Y + 0.83f * X) * (1.0f / 0.06f) * 6.2831853f + 9.0f * m);
  const float shape = r > 0.0f ? 0.4f * r * r + 0.6f * r : 0.9f * r;
  return sinf((0.6f * X - 0.8f * Y) * 2.4f + 3.0f * m) * 0.5f + q * shape * 0.6f;
}

// Style 4: deep cracks along cell borders, slightly domed plates.
inline float crackedGround(float X, float Y, float size, float fw) {
  const CellDistances d = cellDistances(5.0f * X, 5.0f * Y, 91);
  const float q = fade(fw / (0.2f * size));
  const float c = clamp01((d.f2 - d.f1) / 0.07f);
  const float e = clamp01(d.f1 / 0.7f);
  return detailFbm(12.0f * X, 12.0f * Y, octaveCount(size / 12.0f, 2.03f, 3.0f, fw), 0.5f) * 0.2f +
         ((1.0f - smooth(e)) * 0.25f - (1.0f - smooth(c))) * q;
}

// Style 5: ridged streaks running downhill, stretched 20 : 2.5 across and along the slope, only
// where the ground is steep enough.
inline float erodedStreaks(float X, float Y, float size, float fw, float nx, float ny) {
  const float len = sqrtf(nx * nx + ny * ny);
  float dx = 1.0f, dy = 0.0f;
  if (len > 1e-4f) {
    dx = nx / len;
    dy = ny / len;
  }
  const float q = fade(fw / (0.05f * size));
  const float streak = ridgedFbm((dx * Y - dy * X) * 20.0f, (dy * Y + dx * X) * 2.5f, 3.0f);
  const float s = clamp01((len - 0.05f) / 0.29999998f);
  return detailFbm(3.0f * X, 3.0f * Y, octaveCount(size / 3.0f, 2.03f, 4.0f, fw), 0.5f) * 0.35f +
         q * streak * 1.6f * smooth(s);
}

// Styles 1 to 5 at (x, y) scene units; (nx, ny) the terrain normal's x and y (style 5 only).
// 0 for any other style.
inline float stylePattern(int style, float x, float y, float size, float fw, float nx, float ny) {
  const float X = x / size, Y = y / size;
  switch (style) {
    case kStyleRockyCells:
      return rockyCells(X, Y, size, fw);
    case kStyleLayeredShale:
      return layeredShale(X, Y, size, fw);
    case kStyleWindRipples:
      return windRipples(X, Y, size, fw);
    case kStyleCrackedGround:
      return crackedGround(X, Y, size, fw);
    case kStyleErodedStreaks:
      return erodedStreaks(X, Y, size, fw, nx, ny);
    default:
      return 0.0f;
  }
}

// The pattern-space point of terrain coordinates (u, v) on a terrain of side size: local scene
// units, shifted by the detail seed so each seed shows another stretch of the patterns.
inline void closeupPoint(float u, float v, float size, int seed, float closeupSize, float& x,
                         float& y) {
  x = (u - 0.5f) * size + static_cast<float>(seed) * closeupSize * 13.17f;
  y = (v - 0.5f) * size + static_cast<float>(seed) * closeupSize * 7.31f;
}

// How strongly each natural pattern shows in the close-up relief, in layer order.
inline constexpr float kNaturalPatternFactor[5] = {0.25f, 1.0f, 0.12f, 0.35f, 0.15f};

// The close-up relief (before closeupHeight): a chosen style at half strength, or for style 0 the
// natural patterns mixed by the five layer weights (grass, rock, sand, snow, riverbed).
inline float closeupPattern(int style, const float weights[5], float x, float y, float size,
                            float fw, float nx, float ny) {
  if (style != kStyleNatural) return stylePattern(style, x, y, size, fw, nx, ny) * 0.5f;
  float sum = 0.0f;
  for (int type = 0; type < 5; ++type)
    if (weights[type] > 0.001f)
      sum += naturalPattern(type, x, y, size, fw) * weights[type] * kNaturalPatternFactor[type];
  return sum;
}

}  // namespace mat
