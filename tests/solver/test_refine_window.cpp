// Refinement of a window of the fine grid: every cell at least 2·detailErosion inside the
// window's sides that are not grid edges equals the whole-grid refinement's cell byte for byte,
// wherever the window lies (corners, edges, the middle) and with ridged detail on or off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/generation.h"
#include "solver/refine.h"
#include "tests/solver/erosion_fixture.h"

namespace {

using trn::testing::fieldOf;

bool sameBits(float a, float b) {
  return trn::testing::sameBits(&a, &b, 1);
}

TEST(RefineWindow, InnerCellsEqualTheWholeGridsByteForByte) {
  const int nc = 25, nf = 129;  // (nf - 1)/40 >= 3: ridged detail where the coarse grid is steep
  // Steep enough in places for the ridged octaves and the fine settling to move material.
  const std::vector<float> h =
      fieldOf(nc, [](int x, int y) { return 6.0f * std::sin(0.9f * x) * std::cos(0.5f * y); });
  const std::vector<float> w = fieldOf(nc, [](int x, int y) { return 0.1f * ((x + y) % 5); });
  const std::vector<float> c = fieldOf(nc, [](int x, int y) { return 0.02f * (x - y); });
  const std::vector<float> r = fieldOf(nc, [](int x, int) { return x > 12 ? 1.0f : 0.0f; });
  const std::vector<float> f = fieldOf(nc, [](int x, int y) { return float((x * y) % 3); });
  const CoarseFields cf{nc, h.data(), w.data(), c.data(), r.data(), f.data()};
  struct Case {
    int x0, y0, side, erosion;
    float amount;
  };
  const Case cases[] = {{0, 0, 60, 5, 1.0f},    // a corner: two sides are grid edges
                        {69, 0, 60, 5, 1.0f},   // the +X corner of the first row
                        {30, 40, 50, 4, 1.0f},  // the middle: every side is a cut
                        {0, 50, 40, 0, 1.0f},   // no settling: every cell equals
                        {40, 69, 60, 7, 0.0f},  // no generated detail
                        {0, 0, 129, 3, 1.0f}};  // the whole grid as a window
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.x0 << "," << k.y0 << " side " << k.side);
    SolveSettings s = trn::testing::defaultSettings(nc);
    s.detailErosion = k.erosion;
    s.detailAmount = k.amount;
    s.talus = 0.2f;
    const trn::GenC gc = makeGenC(s, nc);
    SolveResult whole, part, unsettled;
    ASSERT_TRUE(refineCpu(s, gc, cf, nf, whole));
    ASSERT_TRUE(refineWindowCpu(s, gc, cf, {nf, k.x0, k.y0, k.side}, part));
    ASSERT_EQ(part.resolution, k.side);
    SolveSettings still = s;
    still.detailErosion = 0;
    ASSERT_TRUE(refineCpu(still, gc, cf, nf, unsettled));
    const int reach = 2 * k.erosion;
    int compared = 0, moved = 0;
    for (int y = 0; y < k.side; ++y)
      for (int x = 0; x < k.side; ++x) {
        const int gx = k.x0 + x, gy = k.y0 + y;
        const bool inner = (k.x0 == 0 || x >= reach) && (k.y0 == 0 || y >= reach) &&
                           (k.x0 + k.side == nf || x < k.side - reach) &&
                           (k.y0 + k.side == nf || y < k.side - reach);
        if (!inner) continue;
        const size_t wi = size_t(gx) + size_t(gy) * nf, pi = size_t(x) + size_t(y) * k.side;
        ASSERT_TRUE(sameBits(part.height[pi], whole.height[wi])) << gx << "," << gy;
        ASSERT_TRUE(sameBits(part.heightChange[pi], whole.heightChange[wi])) << gx << "," << gy;
        ASSERT_TRUE(sameBits(part.waterSum[pi], whole.waterSum[wi]));
        ASSERT_TRUE(sameBits(part.riverMask[pi], whole.riverMask[wi]));
        ASSERT_TRUE(sameBits(part.dropFlow[pi], whole.dropFlow[wi]));
        ++compared;
        moved += whole.height[wi] != unsettled.height[wi];
      }
    EXPECT_GT(compared, (k.side - 2 * reach) * (k.side - 2 * reach) / 2);
    // The fine settling moved material in the compared cells, so the reach mattered.
    EXPECT_EQ(moved > 0, k.erosion > 0);
  }
}

TEST(RefineWindow, ACutSideDiffersWhereTheSettlingReaches) {
  // The converse: next to a cut side, within the settling's reach, the window is not the grid
  // (so the halo a world plans is needed).
  const int nc = 25, nf = 129;
  const std::vector<float> h =
      fieldOf(nc, [](int x, int y) { return 9.0f * std::sin(1.1f * x + 0.4f * y); });
  const std::vector<float> z(size_t(nc) * nc, 0.0f);
  const CoarseFields cf{nc, h.data(), z.data(), z.data(), z.data(), z.data()};
  SolveSettings s = trn::testing::defaultSettings(nc);
  s.detailErosion = 6;
  s.talus = 0.1f;
  const trn::GenC gc = makeGenC(s, nc);
  SolveResult whole, part;
  ASSERT_TRUE(refineCpu(s, gc, cf, nf, whole));
  ASSERT_TRUE(refineWindowCpu(s, gc, cf, {nf, 40, 40, 40}, part));
  int differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 2; ++x)
      differ += part.height[x + y * 40] != whole.height[(40 + x) + (40 + y) * nf];
  EXPECT_GT(differ, 0);
}

}  // namespace
