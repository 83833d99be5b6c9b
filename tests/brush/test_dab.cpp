// The dab: the raise at its centre, the falloff and its hardness clamp, radii below a texel, dabs
// partly or wholly off the terrain, the paint and erase byte arithmetic, Flatten and Smooth
// against surfaces chosen by the test, edge noise, and parallel paint rows equal to serial ones.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush_stamp.h"
#include "brush/dab.h"
#include "brush/dab_texel.h"
#include "brush_fixture.h"

namespace {

using namespace brushtest;
using namespace brush;

constexpr float kSize = 1000.0f;  // a new terrain's published size
constexpr int kS = kSculptResolution;

// Number of sculpt offsets that are not 0.
size_t changedCells(const std::vector<float>& grid) {
  return size_t(std::count_if(grid.begin(), grid.end(), [](float v) { return v != 0.0f; }));
}

TEST(Dab, FirstRaiseMakesTheGridAndRaisesTheCentreByRadiusTimesStrength) {
  struct Case {
    int mode;
    float radiusTexels, strength, hardness;
  };
  const Case cases[] = {
      {kRaise, 12.0f, 0.5f, 0.4f}, {kRaise, 40.0f, 1.0f, 0.0f},  {kLower, 12.0f, 0.25f, 0.9f},
      {kRaise, 0.3f, 1.0f, 0.4f},  {kLower, 200.0f, 0.8f, 1.0f},
  };
  for (const Case& c : cases) {
    TerrainObject t;
    ASSERT_TRUE(t.sculptGrid.empty());
    const float radius = texelRadius(kSize, kS, c.radiusTexels);
    applyDab(t, overTexel(kSize, kS, 512, 300), 0.0f, c.mode, 0, radius, c.strength, c.hardness,
             0.0f);
    ASSERT_EQ(t.sculptGrid.size(), kSculptCells);
    const float step = radius * 0.04f * c.strength * (c.mode == kLower ? -1.0f : 1.0f);
    EXPECT_FLOAT_EQ(t.sculptGrid[sculptIndex(512, 300)], step) << c.radiusTexels;
    // Sculpting makes the paint too, at the resolution paintRes asks for.
    EXPECT_EQ(t.paintResolution, 2048);
  }
}

TEST(Dab, FalloffIsASmoothstepOutsideTheHardnessClampedTo098) {
  // Centre on texel (512, 512), radius 10 texels: texel (512 + k, 512) lies at d = k / 10.
  const float radius = texelRadius(kSize, kS, 10.0f);
  const float step = radius * 0.04f;
  auto dab = [&](float hardness) {
    TerrainObject t;
    applyDab(t, overTexel(kSize, kS, 512, 512), 0.0f, kRaise, 0, radius, 1.0f, hardness, 0.0f);
    return t.sculptGrid;
  };
  const std::vector<float> soft = dab(0.0f);
  for (int k = 0; k <= 10; ++k) {
    const float s = 1.0f - float(k) / 10.0f;
    EXPECT_NEAR(soft[sculptIndex(512 + k, 512)], s * s * (3.0f - 2.0f * s) * step, 1e-5f) << k;
  }
  const std::vector<float> half = dab(0.5f);
  EXPECT_FLOAT_EQ(half[sculptIndex(517, 512)], step);  // d = 0.5 lies inside the hardness
  EXPECT_NEAR(half[sculptIndex(518, 512)], 0.896f * step, 1e-5f);  // s = 0.8
  EXPECT_EQ(dab(1.0f), dab(0.98f));
  EXPECT_NE(dab(0.98f), dab(0.9f));
}

TEST(Dab, ARadiusBelowATexelCountsAsOneTexel) {
  struct Case {
    float x, y;     // centre in sculpt texels
    size_t edited;  // texels closer than one texel
  };
  const Case cases[] = {{512.0f, 512.0f, 1}, {512.5f, 512.0f, 2}, {512.5f, 512.5f, 4}};
  for (const Case& c : cases) {
    TerrainObject t;
    applyDab(t, overTexel(kSize, kS, c.x, c.y), 0.0f, kRaise, 0, 0.01f, 1.0f, 0.4f, 0.0f);
    EXPECT_EQ(changedCells(t.sculptGrid), c.edited) << c.x << ", " << c.y;
  }
}

TEST(Dab, ADabOffTheTerrainEditsOnlyTheTexelsItReaches) {
  // Centre 10 texels beyond the left edge, radius 30: columns 0 .. 19 are reached (20 lies on
  // the rim).
  TerrainObject t;
  const float radius = texelRadius(kSize, kS, 30.0f);
  applyDab(t, overTexel(kSize, kS, -10, 400), 0.0f, kRaise, 0, radius, 1.0f, 0.0f, 0.0f);
  EXPECT_GT(t.sculptGrid[sculptIndex(0, 400)], 0.0f);
  EXPECT_GT(t.sculptGrid[sculptIndex(19, 400)], 0.0f);
  EXPECT_EQ(t.sculptGrid[sculptIndex(21, 400)], 0.0f);

  // Wholly off the terrain: no texel and no revision changes.
  struct Case {
    int mode;
    float x, y;
  };
  const Case off[] = {{kRaise, -60, 400},
                      {kLower, 500, 1100},
                      {kPaintLayer, 2100 * 2, 50},
                      {kErasePaint, -40, -40}};
  for (const Case& c : off) {
    TerrainObject u;
    const int sculpt = u.sculptRevision, paint = u.paintRevision;
    applyDab(u, overTexel(kSize, kS, c.x, c.y), 0.0f, c.mode, 0, radius, 1.0f, 0.4f, 0.0f);
    EXPECT_EQ(u.sculptRevision, sculpt) << c.mode;
    EXPECT_EQ(u.paintRevision, paint) << c.mode;
    EXPECT_EQ(changedCells(u.sculptGrid), 0u);
    EXPECT_TRUE(allZero(u.paintTexels));
  }
}

TEST(Dab, PaintAndEraseByteArithmetic) {
  struct Case {
    const char* what;
    int layer;  // -1 erases
    float share;
    uint8_t before[8], after[8];
  };
  const Case cases[] = {
      {"half share into layer 1", 0, 0.5f, {100, 0, 0, 0, 0, 0, 0, 0}, {178, 0, 0, 0, 0, 0, 0, 0}},
      {"full share into layer 2",
       1,
       1.0f,
       {30, 99, 200, 1, 0, 7, 255, 3},
       {0, 255, 0, 0, 0, 0, 0, 0}},
      {"others fade by the share",
       2,
       0.25f,
       {100, 3, 0, 0, 255, 0, 0, 0},
       {75, 2, 64, 0, 191, 0, 0, 0}},
      {"no share leaves the texel", 4, 0.0f, {9, 8, 7, 6, 5, 4, 3, 2}, {9, 8, 7, 6, 5, 4, 3, 2}},
      {"erase halves rounding down",
       -1,
       0.5f,
       {201, 100, 3, 0, 255, 1, 2, 9},
       {100, 50, 1, 0, 127, 0, 1, 4}},
      {"erase at full share clears",
       -1,
       1.0f,
       {201, 100, 3, 0, 255, 1, 2, 9},
       {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t texel[8];
    std::memcpy(texel, c.before, 8);
    if (c.layer < 0)
      eraseTexel(texel, 1.0f - c.share);
    else
      paintTexel(texel, c.layer, c.share);
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 8), std::vector<uint8_t>(c.after, c.after + 8))
        << c.what;
  }
  EXPECT_FLOAT_EQ(paintShare(0.5f, 1.0f), 0.3f);
  EXPECT_FLOAT_EQ(paintShare(1.0f, 1.0f), 0.6f);
  EXPECT_FLOAT_EQ(paintShare(1.0f, 2.0f), 1.0f);

  // Through a dab: strength 1 paints the centre texel's layer 3 to trunc(255·0.6 + 0.5) = 153
  // and a second dab of layer 1 fades it to trunc(153·0.4) = 61.
  TerrainObject t;
  const int r = 2048;
  const Point3 p = overTexel(kSize, r, 1000, 700);
  const float radius = texelRadius(kSize, r, 8.0f);
  applyDab(t, p, 0.0f, kPaintLayer, 2, radius, 1.0f, 0.5f, 0.0f);
  ASSERT_EQ(t.paintResolution, r);
  EXPECT_EQ(texelOf(t, 1000, 700)[2], 153);
  applyDab(t, p, 0.0f, kPaintLayer, 0, radius, 1.0f, 0.5f, 0.0f);
  EXPECT_EQ(texelOf(t, 1000, 700)[2], 61);
  EXPECT_EQ(texelOf(t, 1000, 700)[0], 153);
  applyDab(t, p, 0.0f, kPaintLayer, 99, radius, 1.0f, 0.5f, 0.0f);  // layer clamped to 7
  EXPECT_EQ(texelOf(t, 1000, 700)[7], 153);
  EXPECT_EQ(t.sculptGrid.size(), 0u);  // painting makes no sculpt grid
}

TEST(Dab, FlattenPullsTowardsTheStartHeight) {
  // Level ground at 2 cells (cell 250 units on a 5 x 5 result: 500 units up).
  struct Case {
    float flatten, strength;
  };
  const Case cases[] = {{700.0f, 1.0f}, {100.0f, 0.5f}, {500.0f, 1.0f}};
  for (const Case& c : cases) {
    TerrainObject t;
    setSurface(t, 5, [](int, int) { return 2.0f; });
    const float radius = texelRadius(kSize, kS, 20.0f);
    applyDab(t, overTexel(kSize, kS, 300, 600), c.flatten, kFlatten, 0, radius, c.strength, 0.2f,
             0.0f);
    const float centre = t.sculptGrid[sculptIndex(300, 600)];
    EXPECT_NEAR(centre, (c.flatten - 500.0f) * 0.3f * c.strength, 1e-3f) << c.flatten;
    // Towards the rim the pull weakens but keeps its direction.
    const float rim = t.sculptGrid[sculptIndex(317, 600)];
    EXPECT_LE(std::fabs(rim), std::fabs(centre));
    EXPECT_GE(rim * centre, 0.0f);
  }
}

TEST(Dab, AFlattenStampPullsASlopeTowardsTheHeightAtItsCentre) {
  // Ground rising along x; the stamp's flatten height is the ground under its centre.
  TerrainObject t;
  setSurface(t, 65, [](int x, int) { return 0.5f * float(x); });
  brushStamp(t, kFlatten, 0, 512.0f / 1023.0f, 0.5f, texelRadius(kSize, kS, 60.0f), 1.0f);
  theHold().clearHistory();
  const float centre = t.sculptGrid[sculptIndex(512, 511)];
  EXPECT_NEAR(centre, 0.0f, 1e-3f);
  for (int k : {10, 25, 40}) {
    const float up = t.sculptGrid[sculptIndex(512 + k, 511)];
    const float down = t.sculptGrid[sculptIndex(512 - k, 511)];
    EXPECT_LT(up, 0.0f) << k;    // higher ground is lowered
    EXPECT_GT(down, 0.0f) << k;  // lower ground is raised
    EXPECT_NEAR(up, -down, 1e-2f * std::fabs(down)) << k;
  }
}

TEST(Dab, SmoothKeepsAPlaneAndLowersAPeak) {
  TerrainObject plane;
  setSurface(plane, 65, [](int x, int y) { return 0.75f * float(x) - 0.4f * float(y) + 3.0f; });
  const float radius = texelRadius(kSize, kS, 100.0f);
  applyDab(plane, overTexel(kSize, kS, 500, 520), 0.0f, kSmooth, 0, radius, 1.0f, 0.4f, 0.0f);
  ASSERT_EQ(plane.sculptGrid.size(), kSculptCells);
  float worst = 0.0f;
  for (float v : plane.sculptGrid) worst = std::max(worst, std::fabs(v));
  EXPECT_LT(worst, 1e-3f);  // heights there are hundreds of units: only rounding is left

  TerrainObject peak;
  setSurface(peak, 65, [](int x, int y) { return x == 32 && y == 32 ? 10.0f : 0.0f; });
  applyDab(peak, overTexel(kSize, kS, 511.5f, 511.5f), 0.0f, kSmooth, 0, radius, 1.0f, 0.4f, 0.0f);
  EXPECT_LT(peak.sculptGrid[sculptIndex(511, 511)], 0.0f);
}

TEST(Dab, EdgeNoiseOnlyBitesAndNoNoiseIsCircular) {
  const float radius = texelRadius(kSize, kS, 40.0f);
  auto dab = [&](float noise) {
    TerrainObject t;
    applyDab(t, overTexel(kSize, kS, 600, 400), 0.0f, kRaise, 0, radius, 1.0f, 0.3f, noise);
    return t.sculptGrid;
  };
  const std::vector<float> plain = dab(0.0f), frayed = dab(1.0f);
  bool bitten = false;
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_LE(frayed[i], plain[i]);
    bitten = bitten || frayed[i] < plain[i];
  }
  EXPECT_TRUE(bitten);
  for (int dy = -40; dy <= 40; dy += 7)
    for (int dx = 0; dx <= 40; dx += 5) {
      const float v = plain[sculptIndex(600 + dx, 400 + dy)];
      EXPECT_EQ(v, plain[sculptIndex(600 - dx, 400 + dy)]);
      EXPECT_EQ(v, plain[sculptIndex(600 + dx, 400 - dy)]);
      EXPECT_EQ(v, plain[sculptIndex(600 + dy, 400 + dx)]);
    }
}

TEST(Dab, ParallelPaintRowsEqualOneThread) {
  struct Case {
    int mode, layer;
    float texels, noise;
  };
  const Case cases[] = {{kPaintLayer, 3, 300.0f, 0.0f},
                        {kPaintLayer, 6, 150.0f, 0.7f},
                        {kErasePaint, 0, 200.0f, 0.4f}};
  const int threads = omp_get_max_threads();
  for (const Case& c : cases) {
    auto paint = [&](int n) {
      omp_set_num_threads(n);
      TerrainObject t;
      const float radius = texelRadius(kSize, 2048, c.texels);
      applyDab(t, overTexel(kSize, 2048, 900, 1100), 0.0f, kPaintLayer, 1, radius * 1.5f, 0.6f,
               0.2f, 0.0f);
      applyDab(t, overTexel(kSize, 2048, 1000, 1000), 0.0f, c.mode, c.layer, radius, 0.8f, 0.3f,
               c.noise);
      return t.paintTexels;
    };
    const std::vector<uint8_t> one = paint(1), many = paint(std::max(threads, 4));
    EXPECT_EQ(one, many) << c.texels;
  }
  omp_set_num_threads(threads);
}

}  // namespace
