// Value noise (lattice values, fade, derivatives) and the warped fractal sum (anti-alias fade,
// slope damping, ridge blend, normalisation).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "solver/kernel_records.h"
#include "solver/noise.h"

namespace {

TEST(ValueNoise, ScaleIsOneUnitAboveTwoToTheMinus23) {
  EXPECT_EQ(std::bit_cast<uint32_t>(trn::kValueScale), 0x34000001u);
}

TEST(ValueNoise, OriginWithSeedZeroIsExactlyMinusOne) {
  const trn::NoiseSample n = trn::valueNoise(0.0f, 0.0f, 0);
  EXPECT_EQ(n.v, -1.0f);
  EXPECT_EQ(n.dx, 0.0f);
  EXPECT_EQ(n.dy, 0.0f);
}

TEST(ValueNoise, LatticePointsGiveCornerValuesAndZeroDerivatives) {
  // Corner values computed by hand from the hash (32-bit wrap-around) for the lattice points
  // next to the origin and for seeds 1 and -3 at the origin.
  struct Case {
    float x, y;
    int seed;
    float want;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0, -0.8402760028839111f},  // h = 374761393
      {0.0f, 1.0f, 0, 0.35657191276550293f},  // h = 668265263
      {1.0f, 1.0f, 0, 0.891801118850708f},    // h = 1043026656
      {0.0f, 0.0f, 1, 0.6500964164733887f},   // h = -2048144777
      {0.0f, 0.0f, -3, 0.82154381275177f},    // h = 3·2048144777
  };
  for (const Case& c : cases) {
    const trn::NoiseSample n = trn::valueNoise(c.x, c.y, c.seed);
    EXPECT_EQ(n.v, c.want) << c.x << "," << c.y << " seed " << c.seed;
    EXPECT_EQ(n.dx, 0.0f);
    EXPECT_EQ(n.dy, 0.0f);
  }
  // Any lattice point, negative ones included: the value is that of the point's own hash.
  for (int iy = -3; iy <= 3; ++iy)
    for (int ix = -3; ix <= 3; ++ix) {
      const uint32_t h = static_cast<uint32_t>(ix) * 374761393u +
                         static_cast<uint32_t>(iy) * 668265263u -
                         static_cast<uint32_t>(17) * 2048144777u;
      const trn::NoiseSample n =
          trn::valueNoise(static_cast<float>(ix), static_cast<float>(iy), 17);
      EXPECT_EQ(n.v, trn::latticeValue(h)) << ix << "," << iy;
      EXPECT_EQ(n.dx, 0.0f);
      EXPECT_EQ(n.dy, 0.0f);
    }
}

TEST(ValueNoise, BitExactOffTheLattice) {
  // Expected bit patterns from a separate single-precision evaluation of the hash, fade and
  // blend, every operation rounded to float in the order written (no fused multiply-adds).
  struct Case {
    float x, y;
    int seed;
    uint32_t v, dx, dy;
  };
  const Case cases[] = {
      {0.37f, -1.25f, 0, 0x3ee46f86, 0xc031a4cf, 0xbcb9b1aa},
      {12.83f, 4.06f, 17, 0x3f089cd2, 0x3f5eb794, 0xbde792f5},
      {-7.5f, 0.999f, -4, 0x3e996a82, 0xbfc0c415, 0x380550e6},
      {1234.56f, -987.6f, 99999, 0x3e847914, 0x402d8f34, 0x3e3efe05},
  };
  for (const Case& c : cases) {
    const trn::NoiseSample n = trn::valueNoise(c.x, c.y, c.seed);
    EXPECT_EQ(std::bit_cast<uint32_t>(n.v), c.v) << c.x << "," << c.y;
    EXPECT_EQ(std::bit_cast<uint32_t>(n.dx), c.dx) << c.x << "," << c.y;
    EXPECT_EQ(std::bit_cast<uint32_t>(n.dy), c.dy) << c.x << "," << c.y;
  }
}

TEST(ValueNoise, CellCentreIsTheMeanOfItsCorners) {
  const float mean = (-1.0f - 0.8402760028839111f + 0.35657191276550293f + 0.891801118850708f) / 4;
  EXPECT_NEAR(trn::valueNoise(0.5f, 0.5f, 0).v, mean, 1e-6f);
}

TEST(ValueNoise, ContinuousAcrossCellEdges) {
  for (float y : {-2.3f, 0.4f, 7.9f}) {
    const float below = trn::valueNoise(std::nextafter(3.0f, 0.0f), y, 5).v;
    const float at = trn::valueNoise(3.0f, y, 5).v;
    EXPECT_NEAR(below, at, 1e-5f);
  }
}

TEST(ValueNoise, DerivativesMatchFiniteDifferences) {
  const float h = 1e-3f;
  int checked = 0;
  for (float y = -3.7f; y < 4.0f; y += 0.77f)
    for (float x = -5.1f; x < 5.0f; x += 0.93f) {
      const trn::NoiseSample n = trn::valueNoise(x, y, 42);
      const double ddx =
          (trn::valueNoise(x + h, y, 42).v - trn::valueNoise(x - h, y, 42).v) / (2.0 * h);
      const double ddy =
          (trn::valueNoise(x, y + h, 42).v - trn::valueNoise(x, y - h, 42).v) / (2.0 * h);
      EXPECT_NEAR(n.dx, ddx, 5e-3) << x << "," << y;
      EXPECT_NEAR(n.dy, ddy, 5e-3) << x << "," << y;
      EXPECT_GE(n.v, -1.0f);
      EXPECT_LE(n.v, 1.0f + 1e-6f);
      ++checked;
    }
  EXPECT_GT(checked, 50);
}

// A record for warpedFbm with everything but the listed fields neutral.
trn::GenC fbmRecord(float freq, int octaves, float ridge, float warp, int seed = 3) {
  trn::GenC g{};
  g.seed = seed;
  g.octaves = octaves;
  g.freq = freq;
  g.ridge = ridge;
  g.warp = warp;
  return g;
}

TEST(WarpedFbm, FeatureBelowTwoCellsFadesEverythingOut) {
  // freq above 0.5 noise units per cell: the first octave's wavelength is under two cells.
  for (float freq : {0.51f, 1.0f, 40.0f})
    for (float ridge : {0.0f, 0.3f, 1.0f}) {
      const float want = 0.5f + (0.0f - 0.5f) * ridge;
      EXPECT_FLOAT_EQ(trn::warpedFbm(12.3f, -4.5f, fbmRecord(freq, 10, ridge, 0.35f)), want)
          << "freq " << freq << " ridge " << ridge;
    }
}

TEST(WarpedFbm, OneFullOctaveIsTheDampedNoise) {
  // freq 0.1: wavelength 10 cells, fade 1. Without warp the single octave samples (x, y).
  const float x = 2.37f, y = -1.61f;
  const trn::NoiseSample t = trn::valueNoise(x, y, 3);
  const float s = 0.5f * t.v / ((t.dx * t.dx + t.dy * t.dy) * 0.3f + 1.0f);
  const float smooth = std::clamp(s / 0.5f * 0.5f + 0.5f, 0.0f, 1.0f);
  const float v = 1.0f - std::fabs(t.v);
  const float ridged = std::clamp(1.25f * 0.5f * v * v, 0.0f, 1.0f);
  EXPECT_NEAR(trn::warpedFbm(x, y, fbmRecord(0.1f, 1, 0.0f, 0.0f)), smooth, 1e-6f);
  EXPECT_NEAR(trn::warpedFbm(x, y, fbmRecord(0.1f, 1, 1.0f, 0.0f)), ridged, 1e-6f);
}

TEST(WarpedFbm, PartialFadeScalesTheOctaveAndItsSlope) {
  // freq 1/3: wavelength 3 cells, fade o = (3 - 2)·0.5 = 0.5.
  const float x = 0.83f, y = 5.29f, o = 0.5f;
  const trn::NoiseSample t = trn::valueNoise(x, y, 3);
  const float dx = o * t.dx, dy = o * t.dy;
  const float s = o * 0.5f * t.v / ((dx * dx + dy * dy) * 0.3f + 1.0f);
  const float smooth = std::clamp(s / 0.5f * 0.5f + 0.5f, 0.0f, 1.0f);
  EXPECT_NEAR(trn::warpedFbm(x, y, fbmRecord(1.0f / 3.0f, 1, 0.0f, 0.0f)), smooth, 1e-6f);
}

TEST(WarpedFbm, RidgeBlendsLinearlyBetweenSmoothAndRidged) {
  for (float x : {-7.1f, 0.2f, 3.3f, 11.8f}) {
    const float y = 0.37f * x - 2.0f;
    const float smooth = trn::warpedFbm(x, y, fbmRecord(0.01f, 8, 0.0f, 0.35f));
    const float ridged = trn::warpedFbm(x, y, fbmRecord(0.01f, 8, 1.0f, 0.35f));
    EXPECT_NE(smooth, ridged);
    for (float r : {0.25f, 0.5f, 0.85f})
      EXPECT_NEAR(trn::warpedFbm(x, y, fbmRecord(0.01f, 8, r, 0.35f)),
                  smooth + (ridged - smooth) * r, 1e-6f);
  }
}

TEST(WarpedFbm, NormalisationCountsOctavesTheFadeSkipped) {
  // freq 0.2: octave 0 (wavelength 5) and octave 1 (2.49 cells) run, octave 2 is faded out.
  // Both records run the same two octaves, so the smooth sums agree after undoing each
  // record's own normalisation 1 - 0.5^octaves.
  for (float x : {1.3f, -2.9f, 6.1f}) {
    const float a = trn::warpedFbm(x, 0.5f, fbmRecord(0.2f, 2, 0.0f, 0.2f)) - 0.5f;
    const float b = trn::warpedFbm(x, 0.5f, fbmRecord(0.2f, 14, 0.0f, 0.2f)) - 0.5f;
    EXPECT_NEAR(a * 0.75f, b * (1.0f - std::ldexp(1.0f, -14)), 1e-6f) << x;
    EXPECT_NE(a, b);
    // The ridged sum has no normalisation: identical.
    EXPECT_EQ(trn::warpedFbm(x, 0.5f, fbmRecord(0.2f, 2, 1.0f, 0.2f)),
              trn::warpedFbm(x, 0.5f, fbmRecord(0.2f, 14, 1.0f, 0.2f)));
  }
}

TEST(WarpedFbm, WarpMovesTheSamplePoint) {
  const trn::GenC still = fbmRecord(0.1f, 1, 0.0f, 0.0f);
  const trn::GenC warped = fbmRecord(0.1f, 1, 0.0f, 1.5f);
  // With warp the single octave samples (x + 1.5·a, y + 1.5·b).
  const float x = 4.4f, y = 1.9f;
  const float a = trn::valueNoise(x * 0.5f + 11.3f, y * 0.5f + 7.1f, 3 + 101).v;
  const float b = trn::valueNoise(x * 0.5f - 5.7f, y * 0.5f + 19.9f, 3 + 202).v;
  EXPECT_NEAR(trn::warpedFbm(x, y, warped), trn::warpedFbm(x + 1.5f * a, y + 1.5f * b, still),
              1e-6f);
}

TEST(WarpedFbm, BitExactAgainstASinglePrecisionEvaluation) {
  // Expected bit patterns from a separate evaluation of the warp, fade, slope damping, ridged
  // sum and blend in float, operation by operation in the order written.
  struct Case {
    float x, y;
    int seed, octaves;
    float freq, ridge, warp;
    uint32_t want;
  };
  const Case cases[] = {
      {3.7f, -2.2f, 1, 10, 0.002f, 0.5f, 0.35f, 0x3ecac6c9},
      {-15.3f, 8.8f, 42, 14, 0.0007f, 0.0f, 2.0f, 0x3eb241f6},
      {0.61f, 0.13f, 7, 4, 0.01f, 1.0f, 0.8f, 0x3e50ee46},
      {101.1f, -55.5f, 99999, 12, 0.03f, 0.3f, 1.1f, 0x3f0118e7},
  };
  for (const Case& c : cases) {
    const float v = trn::warpedFbm(c.x, c.y, fbmRecord(c.freq, c.octaves, c.ridge, c.warp, c.seed));
    EXPECT_EQ(std::bit_cast<uint32_t>(v), c.want) << c.x << "," << c.y << " seed " << c.seed;
  }
}

TEST(WarpedFbm, SeedOffsetsWrapAtTheEndOfTheIntRange) {
  // Seed 2^31 - 1: the warp noises use seed + 101 and seed + 202 wrapped to 32 bits, octave 0
  // the seed itself. One full octave (freq 0.1), no ridge.
  const int seed = 2147483647;
  const float x = 1.9f, y = -3.4f, warp = 1.5f;
  const float a = trn::valueNoise(x * 0.5f + 11.3f, y * 0.5f + 7.1f, -2147483647 + 99).v;
  const float b = trn::valueNoise(x * 0.5f - 5.7f, y * 0.5f + 19.9f, -2147483647 + 200).v;
  const trn::NoiseSample t = trn::valueNoise(x + warp * a, y + warp * b, seed);
  const float s = 0.5f * t.v / ((t.dx * t.dx + t.dy * t.dy) * 0.3f + 1.0f);
  const float smooth = std::clamp(s / 0.5f * 0.5f + 0.5f, 0.0f, 1.0f);
  EXPECT_NEAR(trn::warpedFbm(x, y, fbmRecord(0.1f, 1, 0.0f, warp, seed)), smooth, 1e-6f);
}

TEST(WarpedFbm, StaysInZeroToOneAcrossSeeds) {
  for (int seed : {0, 1, -5, 99999})
    for (float x = -20.0f; x < 20.0f; x += 1.37f) {
      const float v = trn::warpedFbm(x, 0.61f * x, fbmRecord(0.004f, 14, 0.5f, 2.0f, seed));
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
}

}  // namespace
