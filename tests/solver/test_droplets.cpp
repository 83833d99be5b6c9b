// Droplet erosion: the droplet count, one-thread determinism and order, water bookkeeping on flat
// ground, no pick-up without an erosion rate, parked droplets, the depth clamp, and the random
// numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/droplets.h"
#include "tests/solver/erosion_fixture.h"

namespace {

using trn::testing::TestGrid;

using trn::testing::ThreadCount;

TEST(Droplets, CountIsThousandsPer512Squared) {
  EXPECT_EQ(trn::dropletCount(200, 512), 200000);
  EXPECT_EQ(trn::dropletCount(1, 16), 0);
  EXPECT_EQ(trn::dropletCount(0, 2048), 0);
  EXPECT_EQ(trn::dropletCount(20000, 2048), int64_t{20000} * 2048 * 2048 * 1000 / 262144);
  EXPECT_EQ(trn::dropletCount(3, 100), 114);  // 30 000 000 / 262 144 = 114.4, truncated
}

TEST(Droplets, PcgOutputIsRxsMXs) {
  // Worked by hand from the permutation: u = 0 -> w = 0; u = 1 -> shift 4, w = 277803737.
  EXPECT_EQ(trn::pcgOut(0u), 0u);
  const uint32_t w = 1u * 277803737u;
  EXPECT_EQ(trn::pcgOut(1u), (w ^ (w >> 22)) & 0xFFFFFFu);
  EXPECT_EQ(trn::pcgStep(0u), 2891336453u);
  EXPECT_EQ(trn::pcgStep(1u), 747796405u + 2891336453u);
}

struct DropletGrid {
  SolveSettings s;
  trn::GenC gc;
  trn::DropC dc;
  explicit DropletGrid(int n) : s(trn::testing::defaultSettings(n)) {
    s.height = 400.0f;
    gc = makeGenC(s, n);
    dc = makeDropC(s, gc);
  }
};

TEST(Droplets, OneThreadIsDeterministic) {
  const ThreadCount one(1);
  const int n = 64;
  DropletGrid d(n);
  TestGrid a(n), b(n);
  trn::testing::generate(a, d.gc);
  b.assign(a);
  const int64_t count = trn::dropletCount(200, n);
  const uint64_t stepsA = runDroplets(a.g, d.dc, count);
  const uint64_t stepsB = runDroplets(b.g, d.dc, count);
  EXPECT_EQ(stepsA, stepsB);
  EXPECT_GT(stepsA, static_cast<uint64_t>(count));
  EXPECT_TRUE(trn::testing::sameBits(a.g.height, b.g.height, a.cells()));
  EXPECT_TRUE(trn::testing::sameBits(a.g.dropFlow, b.g.dropFlow, a.cells()));
}

TEST(Droplets, FlatGroundKeepsItsHeightAndCountsTheWater) {
  // On flat ground a droplet takes a random direction, then rolls straight on at one cell per
  // step and never picks anything up; its water shrinks by 2 % per step.
  const int n = 128;
  DropletGrid d(n);
  TestGrid t(n);
  t.fill(t.g.height, [](int, int) { return 5.0f; });
  for (uint32_t k = 0; k < 20; ++k) {
    t.fill(t.g.dropFlow, [](int, int) { return 0.0f; });
    const uint32_t steps = trn::dropRun(k, t.g, d.dc);
    ASSERT_GE(steps, 1u);
    ASSERT_LE(steps, 48u);
    // Every step but a final one that leaves the interior adds the droplet's water.
    double full = 0.0, w = 1.0;
    for (uint32_t i = 0; i + 1 < steps; ++i) full += (w *= 0.98f);
    const double last = w * 0.98f;
    const double flow = trn::testing::fieldSum(t.g.dropFlow, t.cells());
    EXPECT_TRUE(std::fabs(flow - full) < 1e-4 ||
                (steps == 48u && std::fabs(flow - full - last) < 1e-4))
        << k << ": " << flow;
  }
  for (size_t i = 0; i < t.cells(); ++i) ASSERT_EQ(t.g.height[i], 5.0f);
  EXPECT_NEAR(std::pow(0.98, 48), 0.379, 1e-3);
}

TEST(Droplets, HeightsThatAreNoNumbersEndEveryDropletAtItsFirstStep) {
  // A NaN gradient gives a NaN direction and position; the droplet must end there rather than
  // convert that position to a cell index.
  const int n = 48;
  DropletGrid d(n);
  TestGrid t(n);
  t.fill(t.g.height, [](int, int) { return NAN; });
  const int64_t count = 500;
  EXPECT_EQ(runDroplets(t.g, d.dc, count), static_cast<uint64_t>(count));
  for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(trn::dropRun(k, t.g, d.dc), 1u) << k;
  EXPECT_EQ(trn::testing::fieldSum(t.g.dropFlow, t.cells()), 0.0);
}

TEST(Droplets, WithoutErosionRateNothingMoves) {
  const int n = 64;
  DropletGrid d(n);
  d.dc.dropErode = 0.0f;
  TestGrid t(n);
  trn::testing::generate(t, d.gc);
  const std::vector<float> before = t.copy(t.g.height);
  runDroplets(t.g, d.dc, 3000);
  EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
  EXPECT_GT(trn::testing::fieldSum(t.g.dropFlow, t.cells()), 100.0);
}

// A writer that refuses claims in a fixed pattern (every `period`-th call from `phase` on) and
// counts the squares it grants by size, to show which kinds of step write were parked.
struct RefusingCells {
  int period, phase, calls = 0, refused = 0;
  int granted[3] = {};  // one cell (water or a leaving droplet's load), 2 x 2 (deposit), brush
  void expect(int, int) {}
  void finish() {}
  bool tryClaim(int x0, int, int x1, int) {
    if (calls++ % period == phase) {
      ++refused;
      return false;
    }
    ++granted[x1 == x0 ? 0 : x1 == x0 + 1 ? 1 : 2];
    return true;
  }
  void add(float* p, float v) { *p += v; }
};

struct PlainCells {
  void expect(int, int) {}
  void claim(int, int, int, int) {}
  void finish() {}
  void add(float* p, float v) { *p += v; }
};

TEST(Droplets, ParkedDropletsWriteEveryStepOnceWhenTheyGoOn) {
  // A droplet whose writer refuses a claim stops after that step with its writes pending, and
  // a later call makes them and goes on: the same droplets with claims refused in any pattern
  // leave the same bits as droplets run straight through. Erosion, deposits, water-only steps
  // and droplets leaving with their load are all among the refused steps.
  const int n = 64;
  DropletGrid d(n);
  d.dc.dropErode = 0.5f;
  d.dc.dropCapacity = 8.0f;
  TestGrid straight(n);
  trn::testing::generate(straight, d.gc);
  trn::DropBrush brush;
  trn::makeDropBrush(brush, n, d.dc);
  const uint32_t count = 400;
  uint64_t straightSteps = 0;
  TestGrid base(n);
  base.assign(straight);
  PlainCells plain;
  for (uint32_t k = 0; k < count; ++k)
    straightSteps += trn::dropRunWith(k, straight.g, d.dc, brush, plain);

  const struct { int period, phase; } patterns[] = {{2, 0}, {2, 1}, {3, 2}, {7, 0}};
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(testing::Message()
                 << "refuse every " << pattern.period << " from " << pattern.phase);
    TestGrid parked(n);
    parked.assign(base);
    RefusingCells cells{pattern.period, pattern.phase};
    uint64_t steps = 0;
    for (uint32_t k = 0; k < count; ++k) {
      trn::DropState st = trn::dropBegin(k, n, d.dc);
      int calls = 0;
      while (!trn::dropContinue(st, parked.g, d.dc, brush, cells)) ASSERT_LT(++calls, 1000);
      EXPECT_TRUE(st.done);
      steps += st.step;
    }
    EXPECT_GT(cells.refused, 100);
    for (int size = 0; size < 3; ++size) EXPECT_GT(cells.granted[size], 0) << size;
    EXPECT_EQ(steps, straightSteps);
    EXPECT_TRUE(trn::testing::sameBits(parked.g.height, straight.g.height, parked.cells()));
    EXPECT_TRUE(trn::testing::sameBits(parked.g.dropFlow, straight.g.dropFlow, parked.cells()));
  }
  EXPECT_FALSE(trn::testing::sameBits(base.g.height, straight.g.height, base.cells()));
}

TEST(Droplets, OneThreadLeavesTheBitsOfDropletsRunOneAfterAnother) {
  // A team of one thread runs its droplets one at a time on small grids and a few side by side
  // on large ones, where their paths cannot meet: either way every cell ends as with the
  // droplets run straight through in order, one after another.
  const ThreadCount one(1);
  for (const int n : {200, 1024}) {
    SCOPED_TRACE(n);
    DropletGrid d(n);
    TestGrid fast(n);
    trn::testing::generate(fast, d.gc);
    const std::vector<float> ground = fast.copy(fast.g.height);
    TestGrid straight(n);
    straight.assign(fast);
    trn::DropBrush brush;
    trn::makeDropBrush(brush, n, d.dc);
    PlainCells plain;
    const uint32_t count = 3000;
    uint64_t straightSteps = 0;
    for (uint32_t k = 0; k < count; ++k)
      straightSteps += trn::dropRunWith(k, straight.g, d.dc, brush, plain);
    EXPECT_EQ(runDroplets(fast.g, d.dc, count), straightSteps);
    EXPECT_TRUE(trn::testing::sameBits(fast.g.height, straight.g.height, fast.cells()));
    EXPECT_TRUE(trn::testing::sameBits(fast.g.dropFlow, straight.g.dropFlow, fast.cells()));
    EXPECT_FALSE(trn::testing::sameBits(fast.g.height, ground.data(), fast.cells()));
  }
}

TEST(Droplets, ManyThreadsLoseNoUpdates) {
  // Without erosion the ground never changes, so every droplet takes the same path whatever the
  // interleaving: each cell's flow is the same sum in another order. A lost update would show.
  // Grids from 128 rows up run on a team; more threads than cores make tile holders lose their
  // core while others wait for their tiles.
  const struct { int n, threads; } cases[] = {{96, 8}, {160, 16}, {160, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " cells, " << c.threads << " threads");
    DropletGrid d(c.n);
    d.dc.dropErode = 0.0f;
    TestGrid one(c.n), many(c.n);
    trn::testing::generate(one, d.gc);
    many.assign(one);
    const int64_t count = 60000;
    uint64_t stepsOne, stepsMany;
    {
      const ThreadCount t(1);
      stepsOne = runDroplets(one.g, d.dc, count);
    }
    {
      const ThreadCount t(c.threads);
      stepsMany = runDroplets(many.g, d.dc, count);
    }
    EXPECT_EQ(stepsOne, stepsMany);
    for (size_t i = 0; i < one.cells(); ++i)
      ASSERT_NEAR(many.g.dropFlow[i], one.g.dropFlow[i], 1e-4f * (1.0f + one.g.dropFlow[i])) << i;
    EXPECT_GT(trn::testing::fieldSum(one.g.dropFlow, one.cells()), 1000.0);
  }
}

TEST(DropClamp, NoCellEndsMoreThanAQuarterHeightScaleLower) {
  const int n = 64;
  DropletGrid d(n);
  d.dc.dropErode = 1.0f;
  d.dc.dropCapacity = 20.0f;
  d.dc.radius = 1;
  TestGrid t(n);
  trn::testing::generate(t, d.gc);
  std::memcpy(t.g.heightAlt, t.g.height, sizeof(float) * t.cells());
  runDroplets(t.g, d.dc, 40000);
  const trn::EroC e{};
  float deepest = 0.0f;
  for (size_t i = 0; i < t.cells(); ++i)
    deepest = std::fmin(deepest, t.g.height[i] - t.g.heightAlt[i]);
  // The droplets alone cut deeper than the clamp allows ...
  ASSERT_LT(deepest, -0.25f * d.gc.heightCells);
  std::vector<float> raised;
  for (size_t i = 0; i < t.cells(); ++i)
    if (t.g.height[i] > t.g.heightAlt[i]) raised.push_back(t.g.height[i]);
  runDropClamp(t.g, d.gc, e);
  size_t r = 0;
  for (size_t i = 0; i < t.cells(); ++i) {
    ASSERT_GE(t.g.height[i], t.g.heightAlt[i] - 0.25f * d.gc.heightCells);
    // ... while cells raised by deposits keep their height.
    if (t.g.height[i] > t.g.heightAlt[i]) {
      ASSERT_EQ(t.g.height[i], raised[r++]);
    }
  }
  EXPECT_EQ(r, raised.size());
}

}  // namespace
