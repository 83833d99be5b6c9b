// Mask grids and point queries on small fixtures whose answers follow from the definitions:
// flat ground, a single pit and a single peak, a tilted plane, a cliff foot, painted texels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "terrain/mask_queries.h"

namespace {

SolveResult makeResult(int n, const std::vector<float>& height) {
  SolveResult r;
  r.resolution = n;
  r.height = height;
  const size_t count = static_cast<size_t>(n) * n;
  r.waterSum.assign(count, 0.0f);
  r.heightChange.assign(count, 0.0f);
  r.riverMask.assign(count, 0.0f);
  r.dropFlow.assign(count, 0.0f);
  return r;
}

// Straightforward mean over the cut window, row pass then column pass.
std::vector<float> referenceBlur(const std::vector<float>& src, int n, int r) {
  std::vector<double> tmp(src.size());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double s = 0;
      int c = 0;
      for (int k = std::max(0, x - r); k <= std::min(n - 1, x + r); ++k, ++c) s += src[y * n + k];
      tmp[y * n + x] = s / c;
    }
  std::vector<float> out(src.size());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double s = 0;
      int c = 0;
      for (int k = std::max(0, y - r); k <= std::min(n - 1, y + r); ++k, ++c)
        s += static_cast<float>(tmp[k * n + x]);
      out[y * n + x] = static_cast<float>(s / c);
    }
  return out;
}

TEST(MaskBlurRadius, FollowsGridSize) {
  const struct {
    int n, r;
  } cases[] = {{16, 2}, {512, 2}, {599, 2}, {600, 3}, {800, 4}, {2048, 10}, {4096, 20}};
  for (const auto& c : cases) EXPECT_EQ(maskBlurRadius(c.n), c.r) << "n=" << c.n;
}

TEST(BoxBlur, EqualsMeanOverCutWindow) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-5.0f, 5.0f);
  const struct {
    int n, r;
  } cases[] = {{1, 2}, {5, 1}, {17, 2}, {17, 8}, {70, 3}, {70, 100}, {130, 9}};
  for (const auto& c : cases) {
    std::vector<float> src(static_cast<size_t>(c.n) * c.n);
    for (float& v : src) v = dist(rng);
    const std::vector<float> want = referenceBlur(src, c.n, c.r);
    std::vector<float> got(src.size());
    boxBlur(src.data(), got.data(), c.n, c.r);
    std::vector<float> inPlace = src;
    boxBlur(inPlace.data(), inPlace.data(), c.n, c.r);
    for (size_t i = 0; i < src.size(); ++i) {
      ASSERT_NEAR(got[i], want[i], 1e-5f) << "n=" << c.n << " r=" << c.r << " i=" << i;
      ASSERT_EQ(inPlace[i], got[i]);
    }
  }
}

TEST(BoxBlur, WideWindowGivesGlobalMean) {
  const int n = 9;
  std::vector<float> src(n * n, 0.0f);
  src[40] = 81.0f;
  std::vector<float> out(src.size());
  boxBlur(src.data(), out.data(), n, n);
  for (float v : out) EXPECT_NEAR(v, 1.0f, 1e-6f);
}

TEST(DeriveMaskGrids, FlatGroundHasNoCavityRidgesOrTalus) {
  const int n = 24;
  SolveResult r = makeResult(n, std::vector<float>(n * n, 3.5f));
  r.waterSum[0] = 10.0f;  // largest water
  r.waterSum[1] = 2.0f;
  r.waterSum[2] = -1.0f;      // negative water counts as none
  r.heightChange[5] = -4.0f;  // largest |change|
  r.heightChange[6] = 1.0f;
  const MaskGrids m = deriveMaskGrids(r, 230.0f);
  ASSERT_EQ(m.cavity.size(), static_cast<size_t>(n * n));
  for (int i = 0; i < n * n; ++i) {
    EXPECT_EQ(m.cavity[i], 0.0f);
    EXPECT_EQ(m.ridges[i], 0.0f);
    EXPECT_EQ(m.talus[i], 0.0f);
    EXPECT_EQ(m.flow[i], 0.0f);
  }
  EXPECT_NEAR(m.wetness[0], 1.0f, 1e-6f);
  EXPECT_NEAR(m.wetness[1], std::log(3.0f) / std::log(11.0f), 1e-6f);
  EXPECT_EQ(m.wetness[2], 0.0f);
  EXPECT_EQ(m.wetness[3], 0.0f);
  EXPECT_NEAR(m.deposition[6], 0.25f, 1e-7f);
  EXPECT_EQ(m.deposition[5], 0.0f);
  // cell = 230 / 23 = 10 scene units.
  EXPECT_NEAR(m.lowestZ, 35.0f, 1e-4f);
  EXPECT_NEAR(m.highestZ, 35.0f, 1e-4f);
}

TEST(DeriveMaskGrids, NoWaterAndNoChangeGiveZeroMasks) {
  const int n = 16;
  const MaskGrids m = deriveMaskGrids(makeResult(n, std::vector<float>(n * n, 0.0f)), 100.0f);
  for (int i = 0; i < n * n; ++i) {
    EXPECT_EQ(m.wetness[i], 0.0f);
    EXPECT_EQ(m.deposition[i], 0.0f);
  }
}

TEST(DeriveMaskGrids, FlowIsCubedLogRatioAndZeroForWrongLength) {
  const int n = 16;
  SolveResult r = makeResult(n, std::vector<float>(n * n, 0.0f));
  r.dropFlow[3] = 99.0f;
  r.dropFlow[4] = 9.0f;
  MaskGrids m = deriveMaskGrids(r, 100.0f);
  EXPECT_NEAR(m.flow[3], 1.0f, 1e-6f);
  EXPECT_NEAR(m.flow[4], 0.125f, 1e-6f);  // (ln 10 / ln 100)³
  EXPECT_EQ(m.flow[5], 0.0f);
  r.dropFlow.resize(10);
  m = deriveMaskGrids(r, 100.0f);
  ASSERT_EQ(m.flow.size(), static_cast<size_t>(n * n));
  for (float f : m.flow) EXPECT_EQ(f, 0.0f);
}

TEST(DeriveMaskGrids, InPlaceEqualsFreshAndEmptiesOnUnusableResult) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(0.0f, 4.0f);
  const auto randomResult = [&](int n) {
    std::vector<float> h(n * n);
    for (float& v : h) v = dist(rng);
    SolveResult r = makeResult(n, h);
    for (size_t i = 0; i < h.size(); ++i) {
      r.waterSum[i] = dist(rng);
      r.heightChange[i] = dist(rng) - 2.0f;
      r.dropFlow[i] = dist(rng);
    }
    return r;
  };
  MaskGrids reused = deriveMaskGrids(randomResult(40), 100.0f);
  const SolveResult small = randomResult(20);
  deriveMaskGrids(small, 50.0f, reused);
  const MaskGrids fresh = deriveMaskGrids(small, 50.0f);
  EXPECT_EQ(reused.wetness, fresh.wetness);
  EXPECT_EQ(reused.deposition, fresh.deposition);
  EXPECT_EQ(reused.flow, fresh.flow);
  EXPECT_EQ(reused.cavity, fresh.cavity);
  EXPECT_EQ(reused.ridges, fresh.ridges);
  EXPECT_EQ(reused.talus, fresh.talus);
  EXPECT_EQ(reused.lowestZ, fresh.lowestZ);
  EXPECT_EQ(reused.highestZ, fresh.highestZ);

  SolveResult broken = small;
  broken.height.resize(10);
  deriveMaskGrids(broken, 50.0f, reused);
  EXPECT_TRUE(reused.wetness.empty());
  EXPECT_TRUE(reused.talus.empty());
  EXPECT_EQ(reused.lowestZ, 0.0f);
  EXPECT_EQ(reused.highestZ, 1.0f);
}

// A single cell of depth 1 (pit) or height 1 (peak) in flat ground, far from the border. With
// r = 2 one blur pass spreads it over 5 x 5 cells and two passes give the tent kernel
// w(dx)·w(dy)/625, w(d) = 5 - |d|. The blurred field sums to the same total, so the positive
// and negative parts of d = B - h are both 1 - 1/25 = 0.96 and S = 1.92.
TEST(DeriveMaskGrids, SinglePitAndPeak) {
  const int n = 32, px = 14, py = 17;
  const float v = 0.5f * n * n / 1.92f;
  for (const float sign : {-1.0f, 1.0f}) {
    std::vector<float> h(n * n, 0.0f);
    h[px + py * n] = sign;
    const MaskGrids m = deriveMaskGrids(makeResult(n, h), 310.0f);
    const std::vector<float>& centre = sign < 0 ? m.cavity : m.ridges;
    const std::vector<float>& around = sign < 0 ? m.ridges : m.cavity;
    const std::vector<float>& none = sign < 0 ? m.cavity : m.ridges;
    EXPECT_EQ(centre[px + py * n], 1.0f);
    EXPECT_EQ(around[px + py * n], 0.0f);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int dx = std::abs(x - px), dy = std::abs(y - py);
        if (dx == 0 && dy == 0) continue;
        const float w = dx <= 4 && dy <= 4 ? (5.0f - dx) * (5.0f - dy) / 625.0f : 0.0f;
        EXPECT_NEAR(around[x + y * n], std::min(w * v, 1.0f), 1e-4f) << x << "," << y;
        EXPECT_EQ(none[x + y * n], 0.0f);
      }
  }
}

// Flat ground for x < 12, a 45° ramp beyond: the ramp's own slope tangent 1 gives a = 1 and no
// talus; the flat foot within 3r = 6 cells of the ramp sees the blurred slope and gets talus.
TEST(DeriveMaskGrids, TalusAtTheFootOfSteepGround) {
  const int n = 40;
  std::vector<float> h(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) h[x + y * n] = x < 12 ? 0.0f : static_cast<float>(x - 11);
  std::vector<float> slope(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float gx = (h[std::min(x + 1, n - 1) + y * n] - h[std::max(x - 1, 0) + y * n]) * 0.5f;
      slope[x + y * n] = std::fabs(gx);
    }
  const std::vector<float> sb = referenceBlur(slope, n, 6);
  const MaskGrids m = deriveMaskGrids(makeResult(n, h), 100.0f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float s = slope[x + y * n];
      const float a = std::min(s / 0.7f, 1.0f);
      const float want = std::max(std::min(sb[x + y * n] / 1.2f, 1.0f) - 0.8f * a, 0.0f) * (1 - a);
      ASSERT_NEAR(m.talus[x + y * n], want, 1e-5f) << x << "," << y;
    }
  const int row = 20 * n;
  EXPECT_GT(m.talus[10 + row], 0.1f);  // the foot
  EXPECT_EQ(m.talus[2 + row], 0.0f);   // beyond the blur's reach
  EXPECT_EQ(m.talus[25 + row], 0.0f);  // on the ramp
}

// Query fixture: a tilted plane h = a·x (cell units) with published masks and a size.
struct PlaneTerrain {
  int n = 11;
  float a = 0.5f;
  float size = 200.0f;
  SolveResult view;
  MaskGrids masks;
  std::vector<uint8_t> paint;
  TerrainQuery q;

  PlaneTerrain() {
    std::vector<float> h(n * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) h[x + y * n] = a * x;
    view = makeResult(n, h);
    for (int i = 0; i < n * n; ++i) view.riverMask[i] = (i % n) / 10.0f;
    masks = deriveMaskGrids(view, size);
    q.viewResult = &view;
    q.viewMasks = &masks;
    q.lowestZ = masks.lowestZ;
    q.highestZ = masks.highestZ;
    q.viewKey = 42;
    q.size = size;
  }
};

TEST(SampleMasks, SlopeUsesHalfDifferencesAtTheBorder) {
  PlaneTerrain t;
  const struct {
    float u;
    float grad;
  } cases[] = {{0.0f, t.a * 0.5f}, {0.5f, t.a}, {0.35f, t.a}, {1.0f, t.a * 0.5f}};
  for (const auto& c : cases) {
    MaskSample s;
    ASSERT_TRUE(sampleMasks(t.q, c.u, 0.3f, s));
    const float m = c.grad * c.grad;
    EXPECT_NEAR(s.slopeSine, std::sqrt(m / (m + 1)), 1e-6f) << c.u;
    EXPECT_NEAR(s.slopeDegrees, std::atan(c.grad) * 57.29578f, 1e-4f) << c.u;
    // Heights run 0 .. a·(n - 1) cells, so the normalised height is u itself.
    EXPECT_NEAR(s.height, c.u, 1e-5f) << c.u;
    EXPECT_NEAR(s.river, c.u, 1e-5f) << c.u;
    for (float p : s.painted) EXPECT_EQ(p, 0.0f);
  }
}

TEST(SampleMasks, FailsWithoutMatchingGridsAndLeavesTheRecord) {
  MaskSample keep;
  keep.wetness = 0.75f;
  TerrainQuery never;
  MaskSample s = keep;
  EXPECT_FALSE(sampleMasks(never, 0.5f, 0.5f, s));
  EXPECT_EQ(s.wetness, 0.75f);

  PlaneTerrain t;
  t.masks.wetness.resize(5);
  s = keep;
  EXPECT_FALSE(sampleMasks(t.q, 0.5f, 0.5f, s));
  EXPECT_EQ(s.wetness, 0.75f);

  PlaneTerrain tiny;
  tiny.view.resolution = 1;
  tiny.view.height.assign(1, 0.0f);
  tiny.masks.wetness.assign(1, 0.0f);
  EXPECT_FALSE(sampleMasks(tiny.q, 0.5f, 0.5f, s));
}

TEST(SampleMasks, MissingFlowGridReadsZero) {
  PlaneTerrain t;
  t.view.dropFlow.assign(t.n * t.n, 5.0f);
  t.view.dropFlow[3] = 50.0f;
  t.masks = deriveMaskGrids(t.view, t.size);
  MaskSample s;
  ASSERT_TRUE(sampleMasks(t.q, 0.0f, 0.5f, s));
  EXPECT_GT(s.flow, 0.0f);
  t.view.dropFlow.resize(7);
  t.masks = deriveMaskGrids(t.view, t.size);
  ASSERT_TRUE(sampleMasks(t.q, 0.0f, 0.5f, s));
  EXPECT_EQ(s.flow, 0.0f);
}

TEST(SelectSource, RenderGridsOnlyWhenFinerCurrentAndComplete) {
  PlaneTerrain t;
  SolveResult render = makeResult(21, std::vector<float>(21 * 21, 1.0f));
  MaskGrids renderMasks = deriveMaskGrids(render, t.size);
  t.q.renderResult = &render;
  t.q.renderMasks = &renderMasks;
  t.q.renderLowestZ = 7.0f;
  t.q.renderHighestZ = 9.0f;

  t.q.renderViewKey = t.q.viewKey;
  SampleSource s = selectSource(t.q);
  EXPECT_EQ(s.n, 21);
  EXPECT_EQ(s.heights, render.height.data());
  EXPECT_EQ(s.masks, &renderMasks);
  EXPECT_EQ(s.lowestZ, 7.0f);

  t.q.renderViewKey = t.q.viewKey ^ 1;  // made from an older viewport solve
  s = selectSource(t.q);
  EXPECT_EQ(s.n, t.n);
  EXPECT_EQ(s.masks, &t.masks);
  EXPECT_EQ(s.lowestZ, t.q.lowestZ);

  t.q.renderViewKey = t.q.viewKey;
  renderMasks.wetness.clear();  // incomplete
  EXPECT_EQ(selectSource(t.q).n, t.n);

  SolveResult coarse = makeResult(t.n, t.view.height);
  MaskGrids coarseMasks = deriveMaskGrids(coarse, t.size);
  t.q.renderResult = &coarse;
  t.q.renderMasks = &coarseMasks;
  EXPECT_EQ(selectSource(t.q).heights, t.view.height.data());  // not finer
}

TEST(GridNormal, TiltedPlaneAndDegenerateGrid) {
  PlaneTerrain t;
  const Point3 in = gridNormal(t.q, 0.5f, 0.5f);
  const float len = std::sqrt(t.a * t.a + 1.0f);
  EXPECT_NEAR(in.x, -t.a / len, 1e-6f);
  EXPECT_NEAR(in.y, 0.0f, 1e-6f);
  EXPECT_NEAR(in.z, 1.0f / len, 1e-6f);
  const Point3 edge = gridNormal(t.q, 1.0f, 0.0f);
  const float elen = std::sqrt(t.a * t.a * 0.25f + 1.0f);
  EXPECT_NEAR(edge.x, -0.5f * t.a / elen, 1e-6f);
  EXPECT_NEAR(edge.z, 1.0f / elen, 1e-6f);
  EXPECT_EQ(gridNormal(TerrainQuery{}, 0.5f, 0.5f), Point3(0, 0, 1));
  t.view.resolution = 1;
  t.view.height.assign(1, 3.0f);
  EXPECT_EQ(gridNormal(t.q, 0.5f, 0.5f), Point3(0, 0, 1));
}

TEST(PaintWeight, BilinearOverTexelsWithClampedCoordinates) {
  const int r = 3;
  std::vector<uint8_t> texels(r * r * 8, 0);
  // Layer 2 rises along x: 0, 51, 255 in every row; layer 7 is 255 only in texel (2, 2).
  for (int y = 0; y < r; ++y) {
    const uint8_t row[3] = {0, 51, 255};
    for (int x = 0; x < r; ++x) texels[(x + y * r) * 8 + 2] = row[x];
  }
  texels[(2 + 2 * r) * 8 + 7] = 255;
  const PaintLayers p = paintLayersOf(texels, r);
  ASSERT_NE(p.texels, nullptr);
  const struct {
    int layer;
    float u, v, want;
  } cases[] = {
      {2, 0.0f, 0.0f, 0.0f},  {2, 0.5f, 0.3f, 0.2f}, {2, 0.25f, 0.9f, 0.1f},
      {2, 0.75f, 0.0f, 0.6f}, {2, 1.0f, 1.0f, 1.0f}, {2, 1.7f, 0.5f, 1.0f},
      {2, -3.0f, 0.5f, 0.0f}, {7, 1.0f, 1.0f, 1.0f}, {7, 0.75f, 0.75f, 0.25f},
      {7, 0.5f, 0.5f, 0.0f},  {0, 0.6f, 0.6f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(paintWeight(p, c.layer, c.u, c.v), c.want, 1e-6f)
        << c.layer << " " << c.u << " " << c.v;
  EXPECT_EQ(paintWeight(PaintLayers{}, 2, 0.5f, 0.5f), 0.0f);
  // An array that does not hold R·R·8 bytes counts as no paint.
  texels.pop_back();
  EXPECT_EQ(paintLayersOf(texels, r).texels, nullptr);
}

TEST(SampleMasks, CarriesAllEightPaintedLayers) {
  PlaneTerrain t;
  const int r = 2;
  t.paint.assign(r * r * 8, 0);
  for (int l = 0; l < 8; ++l)
    for (int i = 0; i < r * r; ++i) t.paint[i * 8 + l] = static_cast<uint8_t>(l * 30);
  t.q.paint = paintLayersOf(t.paint, r);
  MaskSample s;
  ASSERT_TRUE(sampleMasks(t.q, 0.2f, 0.9f, s));
  for (int l = 0; l < 8; ++l) EXPECT_NEAR(s.painted[l], l * 30 / 255.0f, 1e-6f);
}

}  // namespace
