// Detail refinement: the Catmull-Rom sampler, fine cells that coincide with coarse cells, the
// bounds of the bilinear fields, and the fine height change without fine settling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "solver/generation.h"
#include "solver/refine.h"
#include "tests/solver/erosion_fixture.h"

namespace {

using trn::testing::fieldOf;

float bumpy(int x, int y) {
  return std::sin(0.7f * x) * 3.0f + std::cos(1.3f * y) * 2.0f + x;
}

TEST(SampleCubic, ExactAtGridPointsAndLinearOnRamps) {
  const int n = 9;
  const std::vector<float> b = fieldOf(n, bumpy);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      ASSERT_EQ(trn::sampleCubic(b.data(), n, static_cast<float>(x), static_cast<float>(y)),
                b[x + y * n]);
  // Catmull-Rom reproduces linear data between inner points.
  const std::vector<float> ramp = fieldOf(n, [](int x, int y) { return 2.0f * x - 0.5f * y; });
  for (float fx : {1.25f, 3.5f, 6.75f})
    for (float fy : {1.5f, 4.1f})
      EXPECT_NEAR(trn::sampleCubic(ramp.data(), n, fx, fy), 2.0f * fx - 0.5f * fy, 1e-5f);
  // Outside the grid the border repeats.
  EXPECT_EQ(trn::sampleCubic(b.data(), n, -1.0f, 0.0f), b[0]);
  EXPECT_EQ(trn::sampleCubic(b.data(), n, 8.0f, 9.0f), b[8 + 8 * n]);
}

TEST(SampleCubic, AnyCoordinateReadsInsideTheGrid) {
  // The field sits inside a guard of NaN: a read outside the grid would show as a NaN result
  // (or as an address-sanitizer report).
  const int n = 9;
  const std::vector<float> b = fieldOf(n, bumpy);
  std::vector<float> guarded(3 * b.size(), NAN);
  std::copy(b.begin(), b.end(), guarded.begin() + static_cast<long>(b.size()));
  const float* f = guarded.data() + b.size();
  struct Case {
    float fx, fy;
    float want;  // the border cell the coordinate lands on
  };
  const Case cases[] = {{3e38f, 2.0f, b[8 + 2 * n]}, {-3e38f, 5.0f, b[0 + 5 * n]},
                        {4.0f, 3e38f, b[4 + 8 * n]}, {1.0f, -3e38f, b[1]},
                        {2e9f, -2e9f, b[8]},         {-1e6f, 1e6f, b[8 * n]}};
  for (const Case& c : cases)
    EXPECT_EQ(trn::sampleCubic(f, n, c.fx, c.fy), c.want) << c.fx << ", " << c.fy;
  // An infinite or NaN coordinate has no fraction: the sample is NaN, but the reads stay on the
  // grid (which only the sanitizer build can tell apart from a read of the guard).
  for (float v : {NAN, INFINITY, -INFINITY}) {
    EXPECT_TRUE(std::isnan(trn::sampleCubic(f, n, v, 3.0f))) << v;
    EXPECT_TRUE(std::isnan(trn::sampleCubic(f, n, 3.0f, v))) << v;
  }
}

struct Coarse {
  int n;
  std::vector<float> height, water, change, river, flow;
};

Coarse coarseFields(int n) {
  Coarse c{n,
           fieldOf(n, bumpy),
           fieldOf(n, [](int x, int y) { return 0.1f * ((x * y) % 7); }),
           fieldOf(n, [](int x, int y) { return 0.01f * (x - y); }),
           fieldOf(n, [](int x, int) { return x > 6 ? 1.0f : 0.0f; }),
           fieldOf(n, [](int x, int y) { return (x == 4 && y == 4) ? 9.0f : 0.0f; })};
  return c;
}

TEST(Refine, FineCellsOnCoarseCellsTakeTheCoarseValues) {
  // Nc = 17, Nf = 33: ratio 0.5, every even fine cell lies on a coarse cell. (Nf - 1)/40 < 3:
  // no ridged detail, so with detail the fine height is the generated detail plus the base.
  const int nc = 17, nf = 33;
  for (float amount : {0.0f, 1.0f}) {
    SCOPED_TRACE(amount);
    SolveSettings s = trn::testing::defaultSettings(nc);
    s.detailAmount = amount;
    s.detailErosion = 0;
    const trn::GenC gc = makeGenC(s, nc);
    const trn::GenC gf = makeGenC(s, nf);
    const Coarse c = coarseFields(nc);
    const CoarseFields cf{
        nc, c.height.data(), c.water.data(), c.change.data(), c.river.data(), c.flow.data()};
    SolveResult r;
    ASSERT_TRUE(refineCpu(s, gc, cf, nf, r));
    ASSERT_EQ(r.resolution, nf);
    ASSERT_EQ(r.height.size(), static_cast<size_t>(nf) * nf);
    for (int b = 0; b < nc; ++b)
      for (int a = 0; a < nc; ++a) {
        const size_t ci = a + b * nc, fi = 2 * a + 2 * b * nf;
        float expected = c.height[ci] / 0.5f;
        if (amount > 0.0f)
          expected += trn::cellHeight(2 * a, 2 * b, gf) - trn::cellHeight(a, b, gc) / 0.5f;
        ASSERT_FLOAT_EQ(r.height[fi], expected) << a << "," << b;
        ASSERT_EQ(r.waterSum[fi], c.water[ci]);
        ASSERT_EQ(r.riverMask[fi], c.river[ci]);
        ASSERT_EQ(r.dropFlow[fi], c.flow[ci]);
        // Without fine settling the change is exactly the upsampled coarse change.
        ASSERT_EQ(r.heightChange[fi], c.change[ci] / 0.5f);
      }
  }
}

TEST(Refine, BilinearFieldsStayInTheCoarseRange) {
  const int nc = 17, nf = 61;
  SolveSettings s = trn::testing::defaultSettings(nc);
  s.detailErosion = 3;
  const trn::GenC gc = makeGenC(s, nc);
  const Coarse c = coarseFields(nc);
  const CoarseFields cf{
      nc, c.height.data(), c.water.data(), c.change.data(), c.river.data(), c.flow.data()};
  SolveResult r;
  ASSERT_TRUE(refineCpu(s, gc, cf, nf, r));
  const auto [wlo, whi] = std::minmax_element(c.water.begin(), c.water.end());
  for (size_t i = 0; i < r.waterSum.size(); ++i) {
    ASSERT_GE(r.waterSum[i], *wlo);
    ASSERT_LE(r.waterSum[i], *whi);
    ASSERT_GE(r.riverMask[i], 0.0f);
    ASSERT_LE(r.riverMask[i], 1.0f);
  }
  // The bicubic flow may overshoot next to the isolated peak.
  const float lowest = *std::min_element(r.dropFlow.begin(), r.dropFlow.end());
  EXPECT_LT(lowest, 0.0f);
}

}  // namespace
