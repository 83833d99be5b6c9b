// World masks: the fixed-point box blur gives a cell the same bits in any window that holds its
// whole blur window, and the tiles' partials add up to the whole grid's (shared edges counted
// once), so the cavity scale does not depend on the tiling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "terrain/mask_grids.h"
#include "terrain/world_masks.h"

namespace {

std::vector<float> noiseGrid(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-50.0f, 900.0f);
  std::vector<float> v(size_t(n) * n);
  for (float& x : v) x = d(rng);
  return v;
}

std::vector<float> windowOf(const std::vector<float>& g, int n, int x0, int y0, int side) {
  std::vector<float> w(size_t(side) * side);
  for (int y = 0; y < side; ++y)
    std::memcpy(&w[size_t(y) * side], &g[size_t(y0 + y) * n + x0], size_t(side) * 4);
  return w;
}

TEST(WorldMasks, FixedPointBlurDoesNotDependOnTheWindowStart) {
  const int n = 120, r = 4;
  const std::vector<float> g = noiseGrid(n, 3);
  std::vector<float> whole(g.size());
  world::fixedBoxBlur(g.data(), whole.data(), n, r);
  struct Case {
    int x0, y0, side;
  };
  for (const Case& c : {Case{0, 0, 50}, Case{13, 27, 61}, Case{70, 70, 50}, Case{1, 69, 40}}) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0);
    const std::vector<float> w = windowOf(g, n, c.x0, c.y0, c.side);
    std::vector<float> out(w.size());
    world::fixedBoxBlur(w.data(), out.data(), c.side, r);
    int compared = 0;
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x) {
        const int gx = c.x0 + x, gy = c.y0 + y;
        // Inside the window's blur reach, or where its side is the grid's edge.
        const bool inner = (c.x0 == 0 || x >= r) && (c.y0 == 0 || y >= r) &&
                           (c.x0 + c.side == n || x < c.side - r) &&
                           (c.y0 + c.side == n || y < c.side - r);
        if (!inner) continue;
        const float a = out[size_t(y) * c.side + x], b = whole[size_t(gy) * n + gx];
        ASSERT_EQ(std::memcmp(&a, &b, 4), 0) << gx << "," << gy;
        ++compared;
      }
    EXPECT_GT(compared, 1000);
  }
  // The fixed-point means are the double running sums' up to rounding.
  std::vector<float> plain(g.size());
  boxBlur(g.data(), plain.data(), n, r);
  for (size_t i = 0; i < g.size(); ++i) ASSERT_NEAR(whole[i], plain[i], 1e-3f);
}

TEST(WorldMasks, TilePartialsAddUpToTheWholeGrid) {
  // A grid of 2·(T - 1) + 1 as one window, and as four T x T tiles sharing their edges, each
  // seen through a window that holds its cavity reach.
  const int t = 41, n = 2 * (t - 1) + 1, reach = world::cavityReach(n);
  std::vector<float> h = noiseGrid(n, 5), water = noiseGrid(n, 6), change = noiseGrid(n, 7),
                     flow = noiseGrid(n, 8);
  const std::vector<float> river(h.size(), 0.0f);
  auto partial = [&](int x0, int y0, int side, int ox, int oy, int own) {
    const std::vector<float> wh = windowOf(h, n, x0, y0, side),
                             ww = windowOf(water, n, x0, y0, side),
                             wc = windowOf(change, n, x0, y0, side),
                             wr = windowOf(river, n, x0, y0, side),
                             wf = windowOf(flow, n, x0, y0, side);
    world::WindowFields f;
    f.window = {n, x0, y0, side};
    f.height = wh.data();
    f.waterSum = ww.data();
    f.heightChange = wc.data();
    f.riverMask = wr.data();
    f.dropFlow = wf.data();
    return world::partialOf(f, ox - x0, oy - y0, ox - x0 + own, oy - y0 + own);
  };
  const world::Partial all = partial(0, 0, n, 0, 0, n);
  unsigned __int128 sum = 0;
  float lowest = 1e30f, highest = -1e30f, most = 0.0f;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int ox = i * (t - 1), oy = j * (t - 1);
      const int side = t + reach;  // cut at the grid's edge, grown inwards
      const int x0 = i == 0 ? 0 : n - side, y0 = j == 0 ? 0 : n - side;
      const world::Partial p = partial(x0, y0, side, ox, oy, t);
      sum += p.cavityFixed;
      lowest = std::min(lowest, p.lowest);
      highest = std::max(highest, p.highest);
      most = std::max(most, p.waterMax);
    }
  EXPECT_TRUE(sum == all.cavityFixed);
  EXPECT_GT(uint64_t(all.cavityFixed), 0u);
  EXPECT_EQ(lowest, all.lowest);
  EXPECT_EQ(highest, all.highest);
  EXPECT_EQ(most, all.waterMax);
}

}  // namespace
