// Pipe-model hydraulic erosion: what the first iteration does, conservation of water at the
// border, the switches that must leave the ground alone, the halfway limits of one erode step,
// and the vectorised CPU passes against the plain per-cell functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "solver/hydraulic.h"
#include "tests/solver/erosion_fixture.h"
#include "tests/solver/settings_fixture.h"

namespace {

using trn::testing::TestGrid;

// One iteration through the kernels' per-cell functions, cell by cell in a plain loop.
void referenceIteration(trn::Grid& g, const trn::GenC& gc, const trn::EroC& e) {
  const int n = g.n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::fluxCell(x, y, g, gc, e);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::waterCell(x, y, g, gc, e);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::erodeCell(x, y, g, gc, e);
  std::swap(g.height, g.heightAlt);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::advectCell(x, y, g, gc, e);
}

TEST(Hydraulic, FirstIterationOnlyRains) {
  const int n = 24;
  SolveSettings s = trn::testing::defaultSettings(n);
  const trn::GenC gc = makeGenC(s, n);
  trn::EroC e = makeEroC(s, gc);
  e.riverRain = s.rain * 60.0f;  // as with a river: extra rain in proportion to coverage
  TestGrid t(n);
  trn::testing::generate(t, gc);
  t.fill(t.g.riverMask, [&](int x, int) { return x < 8 ? 0.0f : (x < 16 ? 0.5f : 1.0f); });
  const std::vector<float> before = t.copy(t.g.height);

  runHydraulicIteration(t.g, gc, e);

  EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float mask = t.at(t.g.riverMask, x, y);
      const float rain = e.dt * (e.rainRate + e.riverRain * mask);
      ASSERT_EQ(t.at(t.g.water, x, y), rain) << x << "," << y;
      ASSERT_EQ(t.at(t.g.waterSum, x, y), rain);
      ASSERT_EQ(t.at(t.g.sediment, x, y), 0.0f);
      ASSERT_EQ(t.at(t.g.fluxXNeg, x, y), 0.0f);
      ASSERT_EQ(t.at(t.g.fluxYPos, x, y), 0.0f);
    }
}

TEST(Hydraulic, WaterNeverLeavesThroughTheBorder) {
  // A bowl tilted towards the x = 0 edge, no evaporation: every drop of rain stays in the grid.
  const int n = 20, iters = 40;
  SolveSettings s = trn::testing::defaultSettings(n);
  s.evaporation = 0.0f;
  const trn::GenC gc = makeGenC(s, n);
  const trn::EroC e = makeEroC(s, gc);
  TestGrid t(n);
  t.fill(t.g.height, [](int x, int y) { return 0.5f * x + 0.02f * (y - 10) * (y - 10); });
  for (int k = 0; k < iters; ++k) {
    runHydraulicIteration(t.g, gc, e);
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(t.at(t.g.fluxXNeg, 0, j), 0.0f);
      ASSERT_EQ(t.at(t.g.fluxXPos, n - 1, j), 0.0f);
      ASSERT_EQ(t.at(t.g.fluxYNeg, j, 0), 0.0f);
      ASSERT_EQ(t.at(t.g.fluxYPos, j, n - 1), 0.0f);
    }
  }
  const double rained = static_cast<double>(e.dt * e.rainRate) * iters * n * n;
  const double water = trn::testing::fieldSum(t.g.water, t.cells());
  EXPECT_NEAR(water, rained, rained * 1e-4);
  // The water really moved: it gathered towards the low edge.
  EXPECT_GT(t.at(t.g.water, 0, 10), 4.0f * t.at(t.g.water, n - 1, 10));
}

TEST(Hydraulic, SwitchesThatLeaveTheGroundAlone) {
  struct Case {
    const char* name;
    float rain, capacity;
  };
  for (const Case c : {Case{"capacity 0", 0.05f, 0.0f}, Case{"rain 0", 0.0f, 0.8f}}) {
    SCOPED_TRACE(c.name);
    const int n = 24;
    SolveSettings s = trn::testing::defaultSettings(n);
    s.rain = c.rain;
    s.capacity = c.capacity;
    const trn::GenC gc = makeGenC(s, n);
    const trn::EroC e = makeEroC(s, gc);
    TestGrid t(n);
    trn::testing::generate(t, gc);
    const std::vector<float> before = t.copy(t.g.height);
    for (int k = 0; k < 12; ++k) runHydraulicIteration(t.g, gc, e);
    EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
    for (size_t i = 0; i < t.cells(); ++i) ASSERT_EQ(t.g.sediment[i], 0.0f);
    if (c.rain == 0.0f) {
      for (size_t i = 0; i < t.cells(); ++i) ASSERT_EQ(t.g.waterSum[i], 0.0f);
    }
  }
}

TEST(Hydraulic, FlatGroundOnlyAccumulatesWater) {
  // Evaporation 0.5 keeps 75 % of the water per iteration before the rain.
  const int n = 16;
  SolveSettings s = trn::testing::defaultSettings(n);
  s.evaporation = 0.5f;
  const trn::GenC gc = makeGenC(s, n);
  const trn::EroC e = makeEroC(s, gc);
  TestGrid t(n);
  t.fill(t.g.height, [](int, int) { return 7.0f; });
  float expected = 0.0f;
  const float rain = e.dt * e.rainRate;
  for (int k = 0; k < 6; ++k) {
    runHydraulicIteration(t.g, gc, e);
    expected = 0.75f * expected + rain;
    for (size_t i = 0; i < t.cells(); ++i) {
      ASSERT_EQ(t.g.height[i], 7.0f);
      ASSERT_EQ(t.g.velX[i], 0.0f);
      ASSERT_EQ(t.g.velY[i], 0.0f);
      ASSERT_FLOAT_EQ(t.g.water[i], expected);
    }
  }
}

// Erode step of the middle cell of a 3 x 3 grid with the given middle and edge-neighbour
// heights, water, speed and suspended sediment. Returns (new height, new sediment).
std::pair<float, float> erodeMiddle(float h, float l, float r, float top, float bottom, float speed,
                                    float sediment, trn::EroC e) {
  TestGrid t(3);
  t.fill(t.g.height, [](int, int) { return 0.0f; });
  t.at(t.g.height, 1, 1) = h;
  t.at(t.g.height, 0, 1) = l;
  t.at(t.g.height, 2, 1) = r;
  t.at(t.g.height, 1, 0) = top;
  t.at(t.g.height, 1, 2) = bottom;
  t.at(t.g.waterAlt, 1, 1) = 2.0f;
  t.at(t.g.velX, 1, 1) = speed;
  t.at(t.g.sediment, 1, 1) = sediment;
  trn::erodeCell(1, 1, t.g, trn::GenC{}, e);
  return {t.at(t.g.heightAlt, 1, 1), t.at(t.g.sedimentAlt, 1, 1)};
}

TEST(Hydraulic, OneErodeStepGoesAtMostHalfway) {
  trn::EroC e = makeEroC(SolveSettings{}, makeGenC(SolveSettings{}, 3));
  e.capacity = 1000.0f;
  e.erodeRate = 1.0f;
  e.depositRate = 1.0f;
  // A spike far under capacity is cut only halfway down to its lowest neighbour (1).
  auto [h1, s1] = erodeMiddle(10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 0.0f, e);
  EXPECT_FLOAT_EQ(h1, 5.5f);
  EXPECT_FLOAT_EQ(s1, 4.5f);
  // A pit with a big load is filled only halfway up to its highest neighbour (4).
  auto [h2, s2] = erodeMiddle(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 100.0f, e);
  EXPECT_FLOAT_EQ(h2, 2.0f);
  EXPECT_FLOAT_EQ(s2, 98.0f);
  // A cell above all its neighbours receives nothing, however much is suspended.
  auto [h3, s3] = erodeMiddle(10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 100.0f, e);
  EXPECT_EQ(h3, 10.0f);
  EXPECT_EQ(s3, 100.0f);
  // Below the limits the rates decide: deposit (s - C)·depositRate.
  e.depositRate = 0.25f;
  auto [h4, s4] = erodeMiddle(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 2.0f, e);
  EXPECT_FLOAT_EQ(h4, 0.5f);
  EXPECT_FLOAT_EQ(s4, 1.5f);
}

TEST(Hydraulic, HardStrataStopDissolving) {
  trn::EroC e = makeEroC(SolveSettings{}, makeGenC(SolveSettings{}, 3));
  e.capacity = 1000.0f;
  e.erodeRate = 1.0f;
  e.strataHardness = 1.0f;
  // sin(strataFreq·h) = 1 at h = π/2 for strataFreq 1: the factor is 0 there.
  e.strataFreq = 1.0f;
  const float h = 1.5707964f;
  auto [hard, sHard] = erodeMiddle(h, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, e);
  EXPECT_NEAR(hard, h, 1e-6f);
  e.strataFreq = 0.0f;
  auto [soft, sSoft] = erodeMiddle(h, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, e);
  EXPECT_FLOAT_EQ(soft, h * 0.5f);
  EXPECT_FLOAT_EQ(sSoft, h * 0.5f);
}

TEST(Hydraulic, CpuPassesMatchThePerCellFunctions) {
  // The CPU passes use vectorised interior variants; they must give the kernels' values bit for
  // bit, with and without strata bands and river rain, on odd and even sizes and iteration
  // counts, all iterations in one call, on one thread and on teams (threads 0: as set).
  struct Case {
    int n, strata, iters;
    bool river;
    int threads;
  };
  for (const Case c :
       {Case{37, 0, 25, false, 0}, Case{40, 5, 25, true, 0}, Case{16, 0, 3, true, 0},
        Case{150, 0, 6, true, 5}, Case{131, 5, 7, false, 16}, Case{129, 0, 4, true, 1}}) {
    SCOPED_TRACE(c.n);
    const trn::testing::ThreadCount threads(c.threads > 0 ? c.threads : omp_get_max_threads());
    SolveSettings s = trn::testing::defaultSettings(c.n);
    s.rain = 0.05f;
    s.strata = c.strata;
    s.strataHardness = 0.7f;
    const trn::GenC gc = makeGenC(s, c.n);
    trn::EroC e = makeEroC(s, gc);
    if (c.river) e.riverRain = s.rain * 60.0f;
    TestGrid fast(c.n), plain(c.n);
    trn::testing::generate(fast, gc);
    fast.fill(fast.g.riverMask, [&](int x, int y) { return (x + y) % 5 == 0 ? 1.0f : 0.0f; });
    plain.assign(fast);
    runHydraulicIterations(fast.g, gc, e, c.iters, nullptr);
    for (int k = 0; k < c.iters; ++k) referenceIteration(plain.g, gc, e);
    const size_t cells = fast.cells();
    EXPECT_TRUE(trn::testing::sameBits(fast.g.height, plain.g.height, cells));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.water, plain.g.water, cells));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.sediment, plain.g.sediment, cells));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.waterSum, plain.g.waterSum, cells));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.fluxXPos, plain.g.fluxXPos, cells));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.velY, plain.g.velY, cells));
    // And the terrain did erode.
    EXPECT_GT(trn::testing::fieldSum(fast.g.sediment, cells), 0.0);
  }
}

TEST(Hydraulic, CpuPassesMatchThePerCellFunctionsWhereVelocitiesAreNoNumbers) {
  // An infinite flux gives fluxes and velocities that are no number: advection's back-trace leaves
  // the 3 x 3 block and samples sedimentAlt wherever the clamp puts it, also in rows of other
  // bands. The iterations must still give the plain per-cell values there (NaN where they give
  // NaN), on one thread and on a team, with the cells next to band edges and inside bands.
  // The first iteration makes the velocities that are no number; with a second one after it,
  // that first one is not the last.
  const int n = 150;
  for (const auto& [threadCount, iters] : {std::pair{1, 1}, {5, 1}, {1, 2}, {5, 2}}) {
    SCOPED_TRACE(testing::Message() << threadCount << " threads, " << iters << " iterations");
    const trn::testing::ThreadCount threads(threadCount);
    SolveSettings s = trn::testing::defaultSettings(n);
    s.rain = 0.05f;
    const trn::GenC gc = makeGenC(s, n);
    const trn::EroC e = makeEroC(s, gc);
    TestGrid fast(n), plain(n);
    trn::testing::generate(fast, gc);
    for (int k = 0; k < 4; ++k) referenceIteration(fast.g, gc, e);
    fast.at(fast.g.fluxXPos, 40, 16) = INFINITY;
    fast.at(fast.g.fluxXPos, 90, 17) = INFINITY;
    fast.at(fast.g.fluxXPos, 70, 41) = INFINITY;
    plain.assign(fast);
    runHydraulicIterations(fast.g, gc, e, iters, nullptr);
    for (int k = 0; k < iters; ++k) referenceIteration(plain.g, gc, e);
    const auto sameValues = [&](const float* a, const float* b) {
      size_t nan = 0;
      for (size_t i = 0; i < fast.cells(); ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) {
          ++nan;
          continue;
        }
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
          return ::testing::AssertionFailure() << "cell " << i << ": " << a[i] << " vs " << b[i];
      }
      return ::testing::AssertionSuccess() << nan << " cells no number";
    };
    EXPECT_TRUE(sameValues(fast.g.sediment, plain.g.sediment));
    EXPECT_TRUE(sameValues(fast.g.height, plain.g.height));
    EXPECT_TRUE(sameValues(fast.g.water, plain.g.water));
    EXPECT_TRUE(sameValues(fast.g.velX, plain.g.velX));
    if (iters == 1) {
      // The velocities that are no number: a few cells around the infinite fluxes.
      size_t nan = 0;
      for (size_t i = 0; i < fast.cells(); ++i) nan += std::isnan(fast.g.velX[i]) ? 1 : 0;
      EXPECT_GE(nan, 3u);
      EXPECT_LT(nan, 100u);
    }
  }
}

TEST(Hydraulic, AdvectPassMatchesThePerCellFunctionForAnyVelocity) {
  // Velocities far beyond what the water pass produces send the back-trace outside the 3 x 3
  // block the vectorised interior sampler reads; the pass must still sample like advectCell.
  const int n = 20;
  SolveSettings s = trn::testing::defaultSettings(n);
  const trn::GenC gc = makeGenC(s, n);
  const trn::EroC e = makeEroC(s, gc);
  TestGrid fast(n), plain(n);
  fast.fill(fast.g.sedimentAlt, [](int x, int y) { return 0.01f * x * x + 0.1f * y; });
  fast.fill(fast.g.waterAlt, [](int x, int) { return 0.1f * x; });
  fast.fill(fast.g.velX, [](int x, int y) { return (x * 7 + y) % 5 == 0 ? 95.0f : 3.0f; });
  fast.fill(fast.g.velY, [](int x, int y) { return (x + y) % 9 == 0 ? -60.0f : -9.9f; });
  plain.assign(fast);
  runAdvectPass(fast.g, gc, e);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::advectCell(x, y, plain.g, gc, e);
  EXPECT_TRUE(trn::testing::sameBits(fast.g.sediment, plain.g.sediment, fast.cells()));
  EXPECT_TRUE(trn::testing::sameBits(fast.g.water, plain.g.water, fast.cells()));
  EXPECT_TRUE(trn::testing::sameBits(fast.g.waterSum, plain.g.waterSum, fast.cells()));
}

}  // namespace
