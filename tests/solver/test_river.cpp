// River carving: the bed only descends along the spline (and is the running minimum of the
// generated surface less the depth), samples outside the grid take the border's bed, and the
// carve writes the channel, the bank weights and the mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "solver/generation.h"
#include "solver/river.h"
#include "tests/solver/erosion_fixture.h"

namespace {

using trn::testing::TestGrid;

TEST(RiverPolyline, FewerThanTwoSamplesGiveNoRiver) {
  const trn::GenC g = makeGenC(SolveSettings{}, 32);
  EXPECT_TRUE(buildRiverPolyline({}, g).empty());
  EXPECT_TRUE(buildRiverPolyline({3.0f, 4.0f}, g).empty());
  EXPECT_TRUE(buildRiverPolyline({3.0f, 4.0f, 5.0f}, g).empty());
  EXPECT_EQ(buildRiverPolyline({3.0f, 4.0f, 5.0f, 6.0f}, g).size(), 6u);
}

TEST(RiverPolyline, BedIsTheRunningMinimumOfTheSurfaceLessTheDepth) {
  struct Case {
    const char* name;
    float depth;
  };
  for (const Case c : {Case{"depth 12", 12.0f}, Case{"depth 0", 0.0f}}) {
    SCOPED_TRACE(c.name);
    SolveSettings s = trn::testing::defaultSettings(64);
    s.riverDepth = c.depth;
    const trn::GenC g = makeGenC(s, 64);
    // A wavy path across the grid, partly outside it.
    std::vector<float> samples;
    for (int i = 0; i <= 256; ++i) {
      const float t = i / 256.0f;
      samples.push_back(-4.0f + 72.0f * t);
      samples.push_back(32.0f + 20.0f * std::sin(9.0f * t));
    }
    const std::vector<float> p = buildRiverPolyline(samples, g);
    ASSERT_EQ(p.size(), 257u * 3);
    float running = 1e30f;
    bool rose = false;
    for (int k = 0; k <= 256; ++k) {
      const float x = samples[2 * k], y = samples[2 * k + 1];
      EXPECT_EQ(p[3 * k], x);
      EXPECT_EQ(p[3 * k + 1], y);
      const int cx = std::clamp(static_cast<int>(x + 0.5f), 0, 63);
      const int cy = std::clamp(static_cast<int>(y + 0.5f), 0, 63);
      const float here = trn::cellHeight(cx, cy, g) - g.riverDepthCells;
      if (k > 0 && here > running) rose = true;
      running = std::min(running, here);
      ASSERT_EQ(p[3 * k + 2], running) << k;
      if (k > 0) {
        ASSERT_LE(p[3 * k + 2], p[3 * k - 1]);
      }
    }
    EXPECT_TRUE(rose);  // the path crosses rising ground, so the bed really was held level
  }
}

TEST(RiverPolyline, UphillSplineKeepsTheBedOfItsStart) {
  SolveSettings s = trn::testing::defaultSettings(32);
  s.type = 4;  // volcano: the ground rises towards the centre
  const trn::GenC g = makeGenC(s, 32);
  const std::vector<float> p = buildRiverPolyline({0.0f, 0.0f, 10.0f, 10.0f, 15.5f, 15.5f}, g);
  ASSERT_EQ(p.size(), 9u);
  const float start = trn::cellHeight(0, 0, g) - g.riverDepthCells;
  EXPECT_EQ(p[2], start);
  EXPECT_EQ(p[5], start);
  EXPECT_EQ(p[8], start);
}

TEST(RiverCarve, ChannelBanksAndMask) {
  // Flat ground at 5, a straight river along y = 10 with its bed at 3 and half-width 2 cells.
  const int n = 32;
  TestGrid t(n);
  t.fill(t.g.height, [](int, int) { return 5.0f; });
  std::vector<float> points = {-5.0f, 10.0f, 3.0f, 40.0f, 10.0f, 3.0f};
  t.g.riverPoints = points.data();
  t.g.riverCount = 2;
  trn::GenC g{};
  g.riverHalfWidth = 2.0f;
  runRiver(t.g, g, trn::EroC{});
  struct Row {
    int y;
    float mask, height;
  };
  // dist 0 and dist = hw: channel; dist 2·hw: mask 0.5 and halfway down; dist 3·hw: untouched.
  for (const Row r : {Row{10, 1.0f, 3.0f}, Row{12, 1.0f, 3.0f}, Row{8, 1.0f, 3.0f},
                      Row{14, 0.5f, 4.0f}, Row{16, 0.0f, 5.0f}, Row{30, 0.0f, 5.0f}}) {
    SCOPED_TRACE(r.y);
    for (int x = 0; x < n; ++x) {
      ASSERT_FLOAT_EQ(t.at(t.g.riverMask, x, r.y), r.mask);
      ASSERT_FLOAT_EQ(t.at(t.g.height, x, r.y), r.height);
    }
  }
  const float m13 = t.at(t.g.riverMask, 5, 13);
  EXPECT_GT(m13, 0.5f);
  EXPECT_LT(m13, 1.0f);
}

TEST(RiverCarve, GroundBelowTheBedAndNoRiver) {
  const int n = 16;
  TestGrid t(n);
  t.fill(t.g.height, [](int x, int) { return static_cast<float>(x); });
  const std::vector<float> before = t.copy(t.g.height);
  trn::GenC g{};
  g.riverHalfWidth = 0.1f;  // below half a cell: the channel is still half a cell wide
  // No polyline: mask 0, no change.
  runRiver(t.g, g, trn::EroC{});
  EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
  for (size_t i = 0; i < t.cells(); ++i) ASSERT_EQ(t.g.riverMask[i], 0.0f);
  // A river along x = 8 with its bed at 100, above all ground: the ground stays, the mask is 1
  // in the half-cell channel.
  std::vector<float> points = {8.0f, -1.0f, 100.0f, 8.0f, 20.0f, 100.0f};
  t.g.riverPoints = points.data();
  t.g.riverCount = 2;
  runRiver(t.g, g, trn::EroC{});
  EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
  EXPECT_EQ(t.at(t.g.riverMask, 8, 5), 1.0f);
  EXPECT_EQ(t.at(t.g.riverMask, 9, 5), 0.5f);  // dist 1 = 2·hw
  EXPECT_EQ(t.at(t.g.riverMask, 10, 5), 0.0f);
}

TEST(RiverCarve, ChannelJustOutsideTheGridCutsTheBorder) {
  const int n = 16;
  SolveSettings s = trn::testing::defaultSettings(n);
  const trn::GenC g0 = makeGenC(s, n);
  TestGrid t(n);
  trn::testing::generate(t, g0);
  // Samples one cell beyond the y = 0 edge: the bed comes from the border cells.
  std::vector<float> samples = {0.0f, -1.0f, 15.0f, -1.0f};
  std::vector<float> p = buildRiverPolyline(samples, g0);
  ASSERT_EQ(p[2], trn::cellHeight(0, 0, g0) - g0.riverDepthCells);
  t.g.riverPoints = p.data();
  t.g.riverCount = 2;
  trn::GenC g = g0;
  g.riverHalfWidth = 1.0f;
  runRiver(t.g, g, trn::EroC{});
  EXPECT_EQ(t.at(t.g.riverMask, 4, 0), 1.0f);  // dist 1 = hw
  EXPECT_GT(t.at(t.g.riverMask, 4, 1), 0.0f);  // dist 2 < 3·hw: bank
  EXPECT_EQ(t.at(t.g.riverMask, 4, 2), 0.0f);  // dist 3 = 3·hw
}

TEST(RiverCarve, CpuPassMatchesThePerCellFunction) {
  // The CPU pass runs the segment search across whole rows; it must give riverCell's values.
  for (int n : {17, 48}) {
    SCOPED_TRACE(n);
    SolveSettings s = trn::testing::defaultSettings(n);
    s.riverWidth = 60.0f;
    const trn::GenC g = makeGenC(s, n);
    std::vector<float> samples;
    for (int i = 0; i <= 256; ++i) {
      samples.push_back(-3.0f + (n + 6.0f) * i / 256.0f);
      samples.push_back(n * 0.5f + n * 0.3f * std::sin(i * 0.07f));
    }
    std::vector<float> p = buildRiverPolyline(samples, g);
    TestGrid fast(n), plain(n);
    trn::testing::generate(fast, g);
    plain.assign(fast);
    fast.g.riverPoints = plain.g.riverPoints = p.data();
    fast.g.riverCount = plain.g.riverCount = static_cast<int>(p.size() / 3);
    runRiver(fast.g, g, trn::EroC{});
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) trn::riverCell(x, y, plain.g, g, trn::EroC{});
    EXPECT_TRUE(trn::testing::sameBits(fast.g.height, plain.g.height, fast.cells()));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.riverMask, plain.g.riverMask, fast.cells()));
    EXPECT_GT(trn::testing::fieldSum(fast.g.riverMask, fast.cells()), 2.0 * n);
  }
}

}  // namespace
