// Close-up detail patterns: gradient-noise fbm, ridged fbm and two-nearest cell distances built
// into the five per-layer "natural" patterns and five artist-chosen styles. Every pattern is
// anti-aliased by a filter width fw in scene units: octave counts come from the footprint, and
// cell passes, ripples and streaks fade out below it. Pure single-precision functions with
// wrapping 32-bit hashes; the material's shading and the terrain's close-up relief both call them
// (any thread, no state). The formulas are templates in mat::gen over a float or FLanes (texels
// side by side, each lane the float's exact value); the plain-float functions call them.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/lanes.h"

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
// The same for each lane; lanes of 2^23 and more (or NaN) go to floorf.
MAT_LANE_INLINE FLanes floorExact(FLanes x) {
  const FLanes t = __builtin_convertvector(__builtin_convertvector(x, ILanes), FLanes);
  FLanes f = t > x ? t - 1.0f : t;
  const ILanes small = absOf(x) < 8388608.0f;
  if (!allOf(small))
    for (int l = 0; l < kLanes; ++l)
      if (!small[l]) f[l] = floorf(x[l]);
  return f;
}

// Integer lattice coordinate of a whole float as a wrapping 32-bit value.
inline uint32_t latticeOf(float whole) {
  return static_cast<uint32_t>(static_cast<int64_t>(whole));
}
MAT_LANE_INLINE ULanes latticeOf(FLanes whole) {
  // Inside the int32 range the 32-bit conversion gives the same low 32 bits.
  ULanes u = reinterpret_cast<ULanes>(__builtin_convertvector(whole, ILanes));
  const ILanes inRange = absOf(whole) < 2147483648.0f;
  if (!allOf(inRange))
    for (int l = 0; l < kLanes; ++l)
      if (!inRange[l]) u[l] = latticeOf(whole[l]);
  return u;
}

// The lattice cell of (x, y): the floors and their wrapping 32-bit coordinates, as floorExact and
// latticeOf give them.
inline void latticeCell(float x, float y, float& flx, float& fly, uint32_t& ix, uint32_t& iy) {
  flx = floorExact(x);
  fly = floorExact(y);
  ix = latticeOf(flx);
  iy = latticeOf(fly);
}
MAT_LANE_INLINE void latticeCell(FLanes x, FLanes y, FLanes& flx, FLanes& fly, ULanes& ix,
                                 ULanes& iy) {
  if (allOf((absOf(x) < 8388608.0f) & (absOf(y) < 8388608.0f))) {
    // Below 2^23 the truncation is exact; one less where it lies above x gives the floor, whole
    // and inside the int32 range.
    const ILanes tx = __builtin_convertvector(x, ILanes), ty = __builtin_convertvector(y, ILanes);
    const ILanes cx = tx + (__builtin_convertvector(tx, FLanes) > x);
    const ILanes cy = ty + (__builtin_convertvector(ty, FLanes) > y);
    flx = __builtin_convertvector(cx, FLanes);
    fly = __builtin_convertvector(cy, FLanes);
    ix = reinterpret_cast<ULanes>(cx);
    iy = reinterpret_cast<ULanes>(cy);
    return;
  }
  for (int l = 0; l < kLanes; ++l) {
    float fx, fy;
    uint32_t cx, cy;
    latticeCell(x[l], y[l], fx, fy, cx, cy);
    flx[l] = fx;
    fly[l] = fy;
    ix[l] = cx;
    iy[l] = cy;
  }
}

// The eight gradients of the gradient noise: dx + dy, dx - dy, dy - dx, -dx - dy, then the axes
// scaled by 1.41421.
inline constexpr float kGradientX[8] = {1.0f, 1.0f, -1.0f, -1.0f, 1.41421f, -1.41421f, 0.0f, 0.0f};
inline constexpr float kGradientY[8] = {1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.41421f, -1.41421f};

// Gradient g (0..7) dotted with the offset (dx, dy). Each product with 0 or 1 and each sum is
// exact, so the value is the one the written form gives; as table rows, so a corner costs no
// unpredictable branch.
inline float gradientDot(uint32_t g, float dx, float dy) {
  return kGradientX[g] * dx + kGradientY[g] * dy;
}
// The same table entries picked lane by lane: bit 2 chooses the axes, then bit 1 the axis (or the
// sign of x) and bit 0 the sign.
MAT_LANE_INLINE FLanes gradientDot(ULanes g, FLanes dx, FLanes dy) {
#if defined(__GNUC__) && !defined(__clang__)
  // The eight-entry table is one register of lanes: a lane-wise pick from it.
  static_assert(kLanes == 8);
  const FLanes tableX = {kGradientX[0], kGradientX[1], kGradientX[2], kGradientX[3],
                         kGradientX[4], kGradientX[5], kGradientX[6], kGradientX[7]};
  const FLanes tableY = {kGradientY[0], kGradientY[1], kGradientY[2], kGradientY[3],
                         kGradientY[4], kGradientY[5], kGradientY[6], kGradientY[7]};
  const ILanes pick = reinterpret_cast<ILanes>(g);
  return __builtin_shuffle(tableX, pick) * dx + __builtin_shuffle(tableY, pick) * dy;
#else
  const ILanes b0 = (g & 1u) != 0u, b1 = (g & 2u) != 0u, axes = (g & 4u) != 0u;
  const FLanes diagX = b1 ? -1.0f : 1.0f, diagY = b0 ? -1.0f : 1.0f;
  const FLanes axis = b0 ? -1.41421f : 1.41421f;
  const FLanes gx = axes ? (b1 ? splat(0.0f) : axis) : diagX;
  const FLanes gy = axes ? (b1 ? axis : splat(0.0f)) : diagY;
  return gx * dx + gy * dy;
#endif
}

struct CellDistances {
  float f1 = 9.0f;  // nearest feature point
  float f2 = 9.0f;  // second nearest
};

// Natural pattern types, in the order of the material layers.
enum NaturalType : int {
  kGrassPattern = 0,
  kRockPattern,
  kSandPattern,
  kSnowPattern,
  kRiverbedPattern
};

// Detail styles of the terrain's "Detail style" list.
enum DetailStyle : int {
  kStyleNatural = 0,
  kStyleRockyCells = 1,
  kStyleLayeredShale = 2,
  kStyleWindRipples = 3,
  kStyleCrackedGround = 4,
  kStyleErodedStreaks = 5
};

// The octave counts of the patterns under one footprint. They depend only on the pattern size and
// fw, so a grid of texels of one footprint computes them once.
struct PatternOctaves {
  float grass = 0.0f, rockRidged = 0.0f, rockFine = 0.0f, sand = 0.0f, snow = 0.0f,
        riverbed = 0.0f;                                            // natural patterns
  float cells = 0.0f, shale = 0.0f, cracks = 0.0f, streaks = 0.0f;  // the styles' fbm terms
};

// Fills the counts natural pattern type reads.
inline void naturalOctaves(int type, float size, float fw, PatternOctaves& o) {
  switch (type) {
    case kGrassPattern:
      o.grass = octaveCount(size / 3.0f, 2.03f, 8.0f, fw);
      break;
    case kRockPattern:
      o.rockRidged = octaveCount(size, 2.1f, 10.0f, fw);
      o.rockFine = octaveCount(size / 6.0f, 2.03f, 6.0f, fw);
      break;
    case kSandPattern:
      o.sand = octaveCount(0.5f * size, 2.03f, 6.0f, fw);
      break;
    case kSnowPattern:
      o.snow = octaveCount(size / 0.6f, 2.03f, 6.0f, fw);
      break;
    default:
      o.riverbed = octaveCount(0.125f * size, 2.03f, 6.0f, fw);
      break;
  }
}

// Fills the count style reads (styles 1, 2, 4 and 5 have one).
inline void styleOctaves(int style, float size, float fw, PatternOctaves& o) {
  switch (style) {
    case kStyleRockyCells:
      o.cells = octaveCount(0.125f * size, 2.03f, 4.0f, fw);
      break;
    case kStyleLayeredShale:
      o.shale = octaveCount(size / 6.0f, 2.03f, 4.0f, fw);
      break;
    case kStyleCrackedGround:
      o.cracks = octaveCount(size / 12.0f, 2.03f, 3.0f, fw);
      break;
    case kStyleErodedStreaks:
      o.streaks = octaveCount(size / 3.0f, 2.03f, 4.0f, fw);
      break;
    default:
      break;
  }
}

// Every count, for a pass over many points of one footprint.
inline PatternOctaves patternOctaves(float size, float fw) {
  PatternOctaves o;
  for (int type = kGrassPattern; type <= kRiverbedPattern; ++type)
    naturalOctaves(type, size, fw, o);
  for (int style = kStyleRockyCells; style <= kStyleErodedStreaks; ++style)
    styleOctaves(style, size, fw, o);
  return o;
}

namespace gen {

template <class F>
MAT_LANE_INLINE F clamp01(F t) {
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

template <class F>
MAT_LANE_INLINE F smooth(F t) {
  const F c = clamp01(t);
  return c * c * (3.0f - 2.0f * c);
}

template <class F>
MAT_LANE_INLINE F gradientNoise2(F x, F y) {
  using U = typename LaneTypes<F>::U;
  F flx, fly;
  U ix, iy;
  latticeCell(x, y, flx, fly, ix, iy);
  const F fx = x - flx, fy = y - fly;
  // Corner hash cx * 374761393 + cy * 668265263, the products of the next corners by one addition
  // each (wrapping arithmetic distributes).
  const U hx0 = ix * 374761393u, hy0 = iy * 668265263u;
  const U hx1 = hx0 + 374761393u, hy1 = hy0 + 668265263u;
  auto corner = [](U h, F dx, F dy) MAT_ALWAYS_INLINE {
    h = h ^ (h >> 13);
    h = h * 1274126177u;
    const U g = (h ^ (h >> 16)) & 7u;
    return gradientDot(g, dx, dy);
  };
  const F n00 = corner(hx0 + hy0, fx, fy);
  const F n01 = corner(hx0 + hy1, fx, fy - 1.0f);
  const F n10 = corner(hx1 + hy0, fx - 1.0f, fy);
  const F n11 = corner(hx1 + hy1, fx - 1.0f, fy - 1.0f);
  const F sx = ((6.0f * fx - 15.0f) * fx + 10.0f) * fx * fx * fx;
  const F sy = ((6.0f * fy - 15.0f) * fy + 10.0f) * fy * fy * fy;
  const F a = n00 + (n10 - n00) * sx;
  const F b = n01 + (n11 - n01) * sx;
  return (a + (b - a) * sy) * 0.9f;
}

template <class F>
MAT_LANE_INLINE F detailFbm(F x, F y, float c, float gain) {
  F sum{};
  float amplitude = 0.5f;
  for (float k = 0.0f; c > k; k += 1.0f) {
    const float part = c - k < 1.0f ? c - k : 1.0f;
    sum += gradientNoise2(x, y) * part * amplitude;
    x = 2.03f * x + 17.3f;
    y = 2.03f * y - 9.1f;
    amplitude *= gain;
  }
  return sum;
}

template <class F>
MAT_LANE_INLINE F ridgedFbm(F x, F y, float c) {
  F sum{}, previous = F{} + 1.0f;
  float amplitude = 0.5f;
  for (float k = 0.0f; c > k; k += 1.0f) {
    const F r = 1.0f - absOf(gradientNoise2(x, y));
    const F s = r * r * previous;
    const float part = c - k < 1.0f ? c - k : 1.0f;
    sum += part * amplitude * (s - 0.35f);
    previous = 1.6f * s < 1.0f ? 1.6f * s : 1.0f;
    amplitude *= 0.52f;
    x = 2.1f * x + 31.7f;
    y = 2.1f * y - 4.3f;
  }
  return sum;
}

template <class F>
MAT_LANE_INLINE void cellDistances(F x, F y, int seed, F& f1, F& f2) {
  using U = typename LaneTypes<F>::U;
  f1 = F{} + 9.0f;
  f2 = F{} + 9.0f;
  F flx, fly;
  U ix, iy;
  latticeCell(x, y, flx, fly, ix, iy);
  // The cell hash cy * 668265263 + cx * 374761393 - seed * 2048144777 from the centre cell's
  // products, one addition a neighbour (wrapping arithmetic distributes).
  const U hx = ix * 374761393u, hy = iy * 668265263u;
  const uint32_t hs = static_cast<uint32_t>(seed) * 2048144777u;
  for (int oy = -1; oy <= 1; ++oy)
    for (int ox = -1; ox <= 1; ++ox) {
      const U k = (hy + static_cast<uint32_t>(oy) * 668265263u) +
                  (hx + static_cast<uint32_t>(ox) * 374761393u) - hs;
      const U m = (k ^ (k >> 13)) * 1274126177u;
      const F px =
          (flx + static_cast<float>(ox)) + smallToFloat((m ^ (m >> 16)) & 0xFFFFu) / 65536.0f;
      const F py = (fly + static_cast<float>(oy)) + smallToFloat(m >> 16) / 65536.0f;
      const F dx = x - px, dy = y - py;
      const F dist = sqrtOf(dx * dx + dy * dy);
      const auto nearest = dist < f1, second = dist < f2;
      f2 = nearest ? f1 : (second ? dist : f2);
      f1 = nearest ? dist : f1;
    }
}

// Natural pattern type at (x, y) scene units with the counts o (naturalOctaves of the type).
// live: the lanes whose value is used (library calls are made for those only).
template <class F, class M>
MAT_LANE_INLINE F naturalPattern(int type, F x, F y, float size, float fw, const PatternOctaves& o,
                                 M live) {
  const F X = x / size, Y = y / size;
  switch (type) {
    case kGrassPattern:
      return detailFbm(3.0f * X, 3.0f * Y, o.grass, 0.5f) * 1.6f;
    case kRockPattern: {
      F v = ridgedFbm(X, Y, o.rockRidged) * 1.8f;
      if (o.rockFine > 0.0f) v += detailFbm(6.0f * X, 6.0f * Y, o.rockFine, 0.6f) * 0.5f;
      return v;
    }
    case kSandPattern: {
      // Ripples only while the footprint resolves them, faded over its last octave.
      F ripple{};
      if (fw < 0.11f * size) {
        const F e = detailFbm(0.5f * X, 0.5f * Y, 2.0f, 0.5f);
        ripple = liveLanes(live, sinf, (0.6f * Y + 0.8f * X) * 57.0f + e * 7.0f);
        if (!(fw < 0.055f * size)) ripple *= 2.0f - 2.0f * fw / (0.11f * size);
      }
      return detailFbm(2.0f * X, 2.0f * Y, o.sand, 0.5f) * 0.8f + ripple * 0.5f;
    }
    case kSnowPattern:
      return detailFbm(0.6f * X, 0.6f * Y, o.snow, 0.42f) * 1.8f;
    default:
      return detailFbm(8.0f * X, 8.0f * Y, o.riverbed, 0.6f) * 1.6f;
  }
}

template <class F>
MAT_LANE_INLINE F rockyCells(F X, F Y, float size, float fw, const PatternOctaves& o) {
  F sum{};
  float m = 0.5f, a = 1.0f;
  for (int seed = 17; seed < 110; seed += 31) {
    const float r = fw / (m * size);
    if (r >= 1.0f) break;
    const float t = r <= 0.5f ? 1.0f : 2.0f - 2.0f * r;
    F f1, f2;
    cellDistances(X / m, Y / m, seed, f1, f2);
    sum +=
        (smooth(clamp01((f2 - f1) / 0.12f)) * (1.0f - smooth(clamp01(f1 / 0.85f))) * 2.0f - 1.0f) *
        t * a;
    m *= 0.33f;
    a *= 0.45f;
  }
  return detailFbm(8.0f * X, 8.0f * Y, o.cells, 0.5f) * 0.4f + sum * 0.8f;
}

template <class F>
MAT_LANE_INLINE F layeredShale(F X, F Y, float size, float fw, const PatternOctaves& o) {
  const F m = detailFbm(0.7f * X, 0.7f * Y, 3.0f, 0.5f);
  F sum{};
  float s = 0.125f, a = 1.0f;
  for (int pass = 0; pass < 2; ++pass) {
    const float r = fw / (s * size);
    if (r >= 1.0f) break;
    const float t = r <= 0.5f ? 1.0f : 2.0f - 2.0f * r;
    const F w = (0.35f * Y + X + 0.9f * m) / s;
    const F f = w - floorExact(w);
    const F saw = f < 0.8f ? f / 0.8f : (1.0f - f) / 0.2f;
    sum += t * a * (2.0f * saw - 1.0f);
    s *= 0.31f;
    a *= 0.4f;
  }
  return detailFbm(6.0f * X, 6.0f * Y, o.shale, 0.5f) * 0.3f + sum * 0.85f;
}

template <class F, class M>
MAT_LANE_INLINE F windRipples(F X, F Y, float size, float fw, M live) {
  const F m = detailFbm(0.5f * X, 0.5f * Y, 2.0f, 0.5f);
  const float q = fade(fw / (0.06f * size));
  const F r =
      liveLanes(live, sinf, (0.55f * Y + 0.83f * X) * (1.0f / 0.06f) * 6.2831853f + 9.0f * m);
  const F shape = r > 0.0f ? 0.4f * r * r + 0.6f * r : 0.9f * r;
  return liveLanes(live, sinf, (0.6f * X - 0.8f * Y) * 2.4f + 3.0f * m) * 0.5f + q * shape * 0.6f;
}

template <class F>
MAT_LANE_INLINE F crackedGround(F X, F Y, float size, float fw, const PatternOctaves& o) {
  F f1, f2;
  cellDistances(5.0f * X, 5.0f * Y, 91, f1, f2);
  const float q = fade(fw / (0.2f * size));
  const F c = clamp01((f2 - f1) / 0.07f);
  const F e = clamp01(f1 / 0.7f);
  return detailFbm(12.0f * X, 12.0f * Y, o.cracks, 0.5f) * 0.2f +
         ((1.0f - smooth(e)) * 0.25f - (1.0f - smooth(c))) * q;
}

template <class F>
MAT_LANE_INLINE F erodedStreaks(F X, F Y, float size, float fw, F nx, F ny,
                                const PatternOctaves& o) {
  const F len = sqrtOf(nx * nx + ny * ny);
  const auto sloped = len > 1e-4f;
  const F dx = sloped ? nx / len : 1.0f;
  const F dy = sloped ? ny / len : 0.0f;
  const float q = fade(fw / (0.05f * size));
  const F streak = ridgedFbm((dx * Y - dy * X) * 20.0f, (dy * Y + dx * X) * 2.5f, 3.0f);
  const F s = clamp01((len - 0.05f) / 0.29999998f);
  return detailFbm(3.0f * X, 3.0f * Y, o.streaks, 0.5f) * 0.35f + q * streak * 1.6f * smooth(s);
}

// Style 1 to 5 at (x, y) scene units with the counts o (styleOctaves of the style); 0 for any
// other style.
template <class F, class M>
MAT_LANE_INLINE F stylePattern(int style, F x, F y, float size, float fw, F nx, F ny,
                               const PatternOctaves& o, M live) {
  const F X = x / size, Y = y / size;
  switch (style) {
    case kStyleRockyCells:
      return rockyCells(X, Y, size, fw, o);
    case kStyleLayeredShale:
      return layeredShale(X, Y, size, fw, o);
    case kStyleWindRipples:
      return windRipples(X, Y, size, fw, live);
    case kStyleCrackedGround:
      return crackedGround(X, Y, size, fw, o);
    case kStyleErodedStreaks:
      return erodedStreaks(X, Y, size, fw, nx, ny, o);
    default:
      return F{};
  }
}

template <class F>
MAT_LANE_INLINE void closeupPoint(F u, F v, float size, int seed, float closeupSize, F& x, F& y) {
  x = (u - 0.5f) * size + static_cast<float>(seed) * closeupSize * 13.17f;
  y = (v - 0.5f) * size + static_cast<float>(seed) * closeupSize * 7.31f;
}

}  // namespace gen

// Gradient noise on the unit lattice, one of eight gradients per corner, quintic fade; roughly
// -0.9..0.9.
inline float gradientNoise2(float x, float y) {
  return gen::gradientNoise2(x, y);
}

// Fractal sum of c octaves (c may be fractional: the last octave is weighted by its fraction),
// lacunarity 2.03, amplitude ratio gain.
inline float detailFbm(float x, float y, float c, float gain) {
  return gen::detailFbm(x, y, c, gain);
}

// Ridged fractal of c octaves: sharp crests, each octave weighted by the one before it.
inline float ridgedFbm(float x, float y, float c) {
  return gen::ridgedFbm(x, y, c);
}

// Distances from (x, y) to the two nearest of the feature points of the 3 x 3 unit cells around
// it, one hashed point per cell.
inline CellDistances cellDistances(float x, float y, int seed) {
  CellDistances d;
  gen::cellDistances(x, y, seed, d.f1, d.f2);
  return d;
}

// The pattern of one material layer at (x, y) scene units, feature size size, footprint fw.
inline float naturalPattern(int type, float x, float y, float size, float fw) {
  PatternOctaves o;
  naturalOctaves(type, size, fw, o);
  return gen::naturalPattern(type, x, y, size, fw, o, true);
}

// Style 1: up to three passes of cell plates with dark joints, each a third the scale.
inline float rockyCells(float X, float Y, float size, float fw) {
  PatternOctaves o;
  styleOctaves(kStyleRockyCells, size, fw, o);
  return gen::rockyCells(X, Y, size, fw, o);
}

// Style 2: two saw-tooth layer passes along a noisy slanted direction.
inline float layeredShale(float X, float Y, float size, float fw) {
  PatternOctaves o;
  styleOctaves(kStyleLayeredShale, size, fw, o);
  return gen::layeredShale(X, Y, size, fw, o);
}

// Style 3: asymmetric ripples of period 0.06 size over a broad swell that is never faded.
inline float windRipples(float X, float Y, float size, float fw) {
  return gen::windRipples(X, Y, size, fw, true);
}

// Style 4: deep cracks along cell borders, slightly domed plates.
inline float crackedGround(float X, float Y, float size, float fw) {
  PatternOctaves o;
  styleOctaves(kStyleCrackedGround, size, fw, o);
  return gen::crackedGround(X, Y, size, fw, o);
}

// Style 5: ridged streaks running downhill, stretched 20 : 2.5 across and along the slope, only
// where the ground is steep enough.
inline float erodedStreaks(float X, float Y, float size, float fw, float nx, float ny) {
  PatternOctaves o;
  styleOctaves(kStyleErodedStreaks, size, fw, o);
  return gen::erodedStreaks(X, Y, size, fw, nx, ny, o);
}

// Styles 1 to 5 at (x, y) scene units; (nx, ny) the terrain normal's x and y (style 5 only).
// 0 for any other style.
inline float stylePattern(int style, float x, float y, float size, float fw, float nx, float ny) {
  PatternOctaves o;
  styleOctaves(style, size, fw, o);
  return gen::stylePattern(style, x, y, size, fw, nx, ny, o, true);
}

// The pattern-space point of terrain coordinates (u, v) on a terrain of side size: local scene
// units, shifted by the detail seed so each seed shows another stretch of the patterns.
inline void closeupPoint(float u, float v, float size, int seed, float closeupSize, float& x,
                         float& y) {
  gen::closeupPoint(u, v, size, seed, closeupSize, x, y);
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
