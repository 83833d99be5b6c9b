// Close-up patterns: octave counts from the footprint, fractional octaves, the distant view where
// everything but the broad ripple swell vanishes, the streak style on flat ground, style 0 as the
// weighted sum of the natural patterns, and the noise primitives' own properties.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/closeup_patterns.h"

namespace {

using namespace mat;

TEST(OctaveCount, FollowsTheFootprint) {
  const struct {
    float k, lac, max, fw, want;
  } cases[] = {
      {40.0f, 2.03f, 8.0f, 0.0f, 8.0f},   // no footprint: the maximum
      {40.0f, 2.03f, 8.0f, -1.0f, 8.0f},  //
      {40.0f, 2.0f, 8.0f, 40.0f, 1.0f},   // footprint of the first octave: one octave
      {40.0f, 2.0f, 8.0f, 10.0f, 3.0f},   // two halvings more
      {40.0f, 2.0f, 8.0f, 20.0f * std::sqrt(2.0f), 1.5f},
      {40.0f, 2.0f, 8.0f, 80.0f, 0.0f},    // exactly one octave too coarse
      {40.0f, 2.0f, 8.0f, 1000.0f, 0.0f},  // far below zero clamps to none
      {40.0f, 2.0f, 3.0f, 0.001f, 3.0f},   // capped at the maximum
  };
  for (const auto& c : cases)
    EXPECT_NEAR(octaveCount(c.k, c.lac, c.max, c.fw), c.want, 1e-5f)
        << "k=" << c.k << " fw=" << c.fw;
}

TEST(FloorExact, EqualsFloorf) {
  const float cases[] = {0.0f,       -0.0f,    0.5f,   -0.5f,   1.0f,       -1.0f,
                         2.999999f,  -2.0001f, 1e-30f, -1e-30f, 8388607.5f, -8388607.5f,
                         8388608.0f, -9e9f,    3e38f,  -3e38f,  123456.78f, -0.99999994f};
  for (float x : cases) EXPECT_EQ(floorExact(x), std::floor(x)) << x;
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> pos(-1e6f, 1e6f);
  for (int i = 0; i < 100000; ++i) {
    const float x = pos(rng);
    ASSERT_EQ(floorExact(x), std::floor(x)) << x;
  }
}

TEST(Fbm, FractionalOctaveIsWeightedByItsFraction) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-50.0f, 50.0f);
  for (int i = 0; i < 50; ++i) {
    const float x = pos(rng), y = pos(rng);
    for (float c : {0.25f, 1.5f, 2.75f}) {
      const float lo = std::floor(c);
      const float frac = c - lo;
      EXPECT_NEAR(detailFbm(x, y, c, 0.5f) - detailFbm(x, y, lo, 0.5f),
                  frac * (detailFbm(x, y, lo + 1.0f, 0.5f) - detailFbm(x, y, lo, 0.5f)), 1e-5f);
      EXPECT_NEAR(ridgedFbm(x, y, c) - ridgedFbm(x, y, lo),
                  frac * (ridgedFbm(x, y, lo + 1.0f) - ridgedFbm(x, y, lo)), 1e-5f);
    }
    EXPECT_EQ(detailFbm(x, y, 0.0f, 0.5f), 0.0f);
    EXPECT_EQ(ridgedFbm(x, y, 0.0f), 0.0f);
  }
}

TEST(GradientNoise, VanishesOnTheLatticeAndStaysInRange) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-1000.0f, 1000.0f);
  float lo = 1.0f, hi = -1.0f;
  for (int i = 0; i < 20000; ++i) {
    const float v = gradientNoise2(pos(rng), pos(rng));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -0.91f);
  EXPECT_LE(hi, 0.91f);
  EXPECT_LT(lo, -0.3f);  // it does vary
  EXPECT_GT(hi, 0.3f);
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y) EXPECT_EQ(gradientNoise2(float(x), float(y)), 0.0f);
}

TEST(CellDistances, NearestTwoOfTheHashedPoints) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
  for (int i = 0; i < 2000; ++i) {
    const float x = pos(rng), y = pos(rng);
    const CellDistances d = cellDistances(x, y, 17);
    EXPECT_LE(d.f1, d.f2);
    EXPECT_LE(d.f1, std::sqrt(2.0f));  // the point's own cell holds a feature point
    EXPECT_GE(d.f1, 0.0f);
  }
  // Another seed moves the feature points.
  int moved = 0;
  for (int i = 0; i < 100; ++i) {
    const float x = pos(rng), y = pos(rng);
    moved += cellDistances(x, y, 17).f1 != cellDistances(x, y, 48).f1;
  }
  EXPECT_GT(moved, 90);
}

TEST(NaturalPattern, NoFootprintUsesTheMaximumOctaves) {
  // fw = 0 and a footprint far below every feature give the same (maximum) octave counts;
  // a footprint a few octaves coarse does not.
  const float size = 40.0f;
  for (int type = 0; type < 5; ++type)
    for (float x : {3.7f, -120.4f, 801.25f}) {
      const float y = x * 0.61f + 5.0f;
      EXPECT_EQ(naturalPattern(type, x, y, size, 0.0f), naturalPattern(type, x, y, size, 1e-6f))
          << type;
      EXPECT_NE(naturalPattern(type, x, y, size, 0.0f), naturalPattern(type, x, y, size, 2.0f))
          << type;
    }
  for (int style = 1; style <= 5; ++style) {
    const float x = 13.3f, y = -7.9f;
    EXPECT_EQ(stylePattern(style, x, y, size, 0.0f, 0.3f, 0.2f),
              stylePattern(style, x, y, size, 1e-7f, 0.3f, 0.2f))
        << style;
  }
}

TEST(Patterns, DistantViewLeavesOnlyTheRippleSwell) {
  const float size = 40.0f;
  const float fw = 3.41f * size;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-5000.0f, 5000.0f);
  for (int i = 0; i < 200; ++i) {
    const float x = pos(rng), y = pos(rng);
    for (int type = 0; type < 5; ++type) EXPECT_EQ(naturalPattern(type, x, y, size, fw), 0.0f);
    for (int style : {1, 2, 4, 5}) EXPECT_EQ(stylePattern(style, x, y, size, fw, 0.5f, 0.1f), 0.0f);
    const float X = x / size, Y = y / size;
    const float m = detailFbm(0.5f * X, 0.5f * Y, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(stylePattern(3, x, y, size, fw, 0.0f, 0.0f),
                    std::sin((0.6f * X - 0.8f * Y) * 2.4f + 3.0f * m) * 0.5f);
  }
}

TEST(Patterns, StreaksOnFlatGroundKeepOnlyTheFbm) {
  const float size = 40.0f, fw = 0.5f;
  int differs = 0;
  for (float x : {1.0f, 17.5f, -230.0f, 999.0f}) {
    const float y = 0.37f * x - 3.0f;
    const float X = x / size, Y = y / size;
    const float fbm =
        detailFbm(3.0f * X, 3.0f * Y, octaveCount(size / 3.0f, 2.03f, 4.0f, fw), 0.5f) * 0.35f;
    EXPECT_FLOAT_EQ(stylePattern(5, x, y, size, fw, 0.0f, 0.0f), fbm);
    differs += stylePattern(5, x, y, size, fw, 0.6f, 0.2f) != fbm;  // on a slope streaks show
  }
  EXPECT_GT(differs, 0);
}

TEST(Patterns, UnknownStylesGiveZero) {
  for (int style : {-1, 0, 6, 99})
    EXPECT_EQ(stylePattern(style, 10.0f, 20.0f, 40.0f, 0.1f, 0, 0), 0.0f);
}

TEST(CloseupPattern, StyleZeroMixesNaturalPatternsByWeight) {
  const float size = 40.0f, fw = 0.3f, x = 12.5f, y = -44.0f;
  const struct {
    float w[5];
  } cases[] = {{{1, 0, 0, 0, 0}},
               {{0, 1, 0, 0, 0}},
               {{0.2f, 0.3f, 0.1f, 0.25f, 0.15f}},
               {{0.0009f, 0.9991f, 0, 0, 0}},  // a weight of at most 0.001 does not count
               {{0, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    float want = 0.0f;
    for (int t = 0; t < 5; ++t)
      if (c.w[t] > 0.001f)
        want += naturalPattern(t, x, y, size, fw) * c.w[t] * kNaturalPatternFactor[t];
    EXPECT_FLOAT_EQ(closeupPattern(0, c.w, x, y, size, fw, 0, 0), want);
  }
  const float w[5] = {1, 0, 0, 0, 0};
  for (int style = 1; style <= 5; ++style)
    EXPECT_FLOAT_EQ(closeupPattern(style, w, x, y, size, fw, 0.2f, 0.4f),
                    stylePattern(style, x, y, size, fw, 0.2f, 0.4f) * 0.5f);
}

TEST(CloseupPattern, FadesAsTheFootprintGrows) {
  // The mean magnitude of every pattern falls as the footprint coarsens: finer octaves drop out.
  const float size = 40.0f;
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> pos(-2000.0f, 2000.0f);
  for (int style = 0; style <= 5; ++style) {
    if (style == 3) continue;  // the ripple swell is never faded
    const float w[5] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    double fine = 0, coarse = 0;
    for (int i = 0; i < 500; ++i) {
      const float x = pos(rng), y = pos(rng);
      fine += std::fabs(closeupPattern(style, w, x, y, size, 0.05f, 0.4f, 0.3f));
      coarse += std::fabs(closeupPattern(style, w, x, y, size, 60.0f, 0.4f, 0.3f));
    }
    EXPECT_GT(fine, coarse) << style;
  }
}

}  // namespace
