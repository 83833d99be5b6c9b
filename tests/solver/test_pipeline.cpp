// The CPU solve end to end: what the switched-off stages leave, the snapshot after carving,
// whichever height buffer is current after odd and even swap counts, refinement only above N,
// thread-count independence without droplets, the empty result of a failed allocation, and a
// refinement started from a held coarse result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "solver/droplets.h"
#include "solver/droplets_deterministic.h"
#include "solver/generation.h"
#include "solver/grid_buffer.h"
#include "solver/pipeline.h"
#include "solver/solve.h"
#include "solver/thermal.h"
#include "tests/solver/erosion_fixture.h"

namespace {

using trn::testing::ThreadCount;

struct AllocLimit {
  explicit AllocLimit(size_t bytes) { trn::setGridAllocLimit(bytes); }
  ~AllocLimit() { trn::setGridAllocLimit(std::numeric_limits<size_t>::max()); }
};

std::vector<float> generated(const SolveSettings& s) {
  const int n = s.resolution;
  const trn::GenC g = makeGenC(s, n);
  std::vector<float> h(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) h[x + y * n] = trn::cellHeight(x, y, g);
  return h;
}

bool allZero(const std::vector<float>& v) {
  for (float f : v)
    if (f != 0.0f) return false;
  return true;
}

void expectSameResult(const SolveResult& a, const SolveResult& b) {
  ASSERT_EQ(a.resolution, b.resolution);
  const size_t c = a.height.size();
  ASSERT_EQ(b.height.size(), c);
  EXPECT_TRUE(trn::testing::sameBits(a.height.data(), b.height.data(), c));
  EXPECT_TRUE(trn::testing::sameBits(a.waterSum.data(), b.waterSum.data(), c));
  EXPECT_TRUE(trn::testing::sameBits(a.heightChange.data(), b.heightChange.data(), c));
  EXPECT_TRUE(trn::testing::sameBits(a.riverMask.data(), b.riverMask.data(), c));
  EXPECT_TRUE(trn::testing::sameBits(a.dropFlow.data(), b.dropFlow.data(), c));
}

// A river across the middle of an n grid, in grid coordinates.
std::vector<float> riverAcross(int n) {
  std::vector<float> r;
  for (int i = 0; i <= 256; ++i) {
    r.push_back(-2.0f + (n + 3.0f) * i / 256.0f);
    r.push_back(n * 0.5f + 3.0f * std::sin(i * 0.05f));
  }
  return r;
}

TEST(Pipeline, NothingSwitchedOnReturnsTheGeneratedHeights) {
  const SolveSettings s = trn::testing::quietSettings(40);
  SolveResult r;
  solveCpu(s, r);
  ASSERT_EQ(r.resolution, 40);
  EXPECT_STREQ(r.device, "CPU");
  EXPECT_EQ(r.onGpu, 0);
  const std::vector<float> g = generated(s);
  EXPECT_TRUE(trn::testing::sameBits(r.height.data(), g.data(), g.size()));
  EXPECT_TRUE(allZero(r.heightChange));
  EXPECT_TRUE(allZero(r.waterSum));
  EXPECT_TRUE(allZero(r.dropFlow));
  EXPECT_TRUE(allZero(r.riverMask));
}

TEST(Pipeline, HeightChangeStartsAfterTheRiverCut) {
  SolveSettings s = trn::testing::quietSettings(48);
  s.riverSamples = riverAcross(48);
  SolveResult carved;
  solveCpu(s, carved);
  const std::vector<float> g = generated(s);
  EXPECT_TRUE(allZero(carved.heightChange));
  double cut = 0.0;
  for (size_t i = 0; i < g.size(); ++i) {
    ASSERT_LE(carved.height[i], g[i]);
    cut += g[i] - carved.height[i];
  }
  EXPECT_GT(cut, 10.0);
  EXPECT_EQ(carved.riverMask[24 + 24 * 48], 1.0f);

  // With erosion on, the change is final minus carved, not minus generated.
  s.erosionIters = 10;
  s.thermalIters = 3;
  SolveResult eroded;
  solveCpu(s, eroded);
  for (size_t i = 0; i < g.size(); ++i)
    ASSERT_NEAR(eroded.heightChange[i], eroded.height[i] - carved.height[i],
                1e-4f * (1.0f + std::fabs(carved.height[i])));
}

TEST(Pipeline, OddAndEvenSwapCountsReturnTheFinalHeights) {
  // Smoothing passes against a plain box mean of the generated heights.
  for (int passes : {1, 2, 3}) {
    SCOPED_TRACE(passes);
    SolveSettings s = trn::testing::quietSettings(24);
    s.smoothIters = passes;
    SolveResult r;
    solveCpu(s, r);
    const int n = 24;
    std::vector<float> h = generated(s), next(h.size());
    for (int p = 0; p < passes; ++p) {
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          double sum = 0.0;
          int count = 0;
          for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, n - 1); ++yy)
            for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, n - 1); ++xx, ++count)
              sum += h[xx + yy * n];
          next[x + y * n] = static_cast<float>(sum / count);
        }
      std::swap(h, next);
    }
    const std::vector<float> g = generated(s);
    for (size_t i = 0; i < h.size(); ++i) {
      ASSERT_NEAR(r.height[i], h[i], 1e-4f * std::fabs(h[i]));
      ASSERT_NEAR(r.heightChange[i], h[i] - g[i], 1e-3f);
    }
  }
  // Thermal iterations: one and two swaps against the per-cell passes run here.
  for (int iters : {1, 2}) {
    SCOPED_TRACE(iters);
    SolveSettings s = trn::testing::quietSettings(24);
    s.height = 800.0f;
    s.thermalIters = iters;
    SolveResult r;
    solveCpu(s, r);
    const trn::GenC gc = makeGenC(s, 24);
    const trn::EroC e = makeEroC(s, gc);
    trn::testing::TestGrid t(24);
    trn::testing::generate(t, gc);
    for (int k = 0; k < iters; ++k) {
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) trn::tOutCell(x, y, t.g, gc, e);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) trn::tInCell(x, y, t.g, gc, e);
      std::swap(t.g.height, t.g.heightAlt);
    }
    EXPECT_TRUE(trn::testing::sameBits(r.height.data(), t.g.height, t.cells()));
  }
}

TEST(Pipeline, RenderResolutionAtOrBelowNIsTheViewportSolve) {
  const ThreadCount one(1);
  SolveSettings s = trn::testing::defaultSettings(40);
  s.riverSamples = riverAcross(40);
  SolveResult view, same, below;
  solveCpu(s, view);
  s.renderResolution = 40;
  solveCpu(s, same);
  s.renderResolution = 20;
  solveCpu(s, below);
  expectSameResult(view, same);
  expectSameResult(view, below);
  // Above N the result comes from the fine grid.
  s.renderResolution = 79;
  SolveResult fine;
  solveCpu(s, fine);
  EXPECT_EQ(fine.resolution, 79);
  EXPECT_EQ(fine.height.size(), 79u * 79u);
  EXPECT_EQ(fine.dropFlow.size(), 79u * 79u);
  // The fine heights are in fine cell units: about (79 - 1)/(40 - 1) = 2 times the coarse ones.
  EXPECT_NEAR(fine.height[0] / view.height[0], 2.0f, 0.2f);
}

TEST(Pipeline, ThreadCountOnlyMattersThroughDroplets) {
  SolveSettings s = trn::testing::defaultSettings(64);
  s.erosionIters = 20;
  s.droplets = 0;
  s.riverSamples = riverAcross(64);
  s.renderResolution = 100;
  SolveResult one, many;
  {
    const ThreadCount t(1);
    solveCpu(s, one);
  }
  {
    const ThreadCount t(8);
    solveCpu(s, many);
  }
  expectSameResult(one, many);

  // With droplets, one thread repeats itself exactly.
  s.droplets = 400;
  s.renderResolution = 0;
  const ThreadCount t(1);
  SolveResult a, b;
  solveCpu(s, a);
  solveCpu(s, b);
  expectSameResult(a, b);
  EXPECT_FALSE(allZero(a.dropFlow));
}

TEST(Pipeline, DropletsThatTruncateToNoneChangeNothing) {
  SolveSettings s = trn::testing::quietSettings(16);
  s.erosionIters = 3;
  SolveResult none, truncated;
  solveCpu(s, none);
  s.droplets = 1;  // 16·16·1000/262144 = 0 droplets: copy and clamp only
  solveCpu(s, truncated);
  expectSameResult(none, truncated);
}

TEST(Pipeline, FailedAllocationGivesAnEmptyResult) {
  SolveSettings s = trn::testing::quietSettings(64);
  s.renderResolution = 128;
  const size_t coarse = 18u * 64 * 64 * sizeof(float);
  for (size_t limit : {size_t{1024}, coarse}) {
    SCOPED_TRACE(limit);
    SolveResult r;
    solveCpu(trn::testing::quietSettings(32), r);  // a previous result must not survive
    ASSERT_EQ(r.resolution, 32);
    const AllocLimit cap(limit);
    solveCpu(s, r);
    EXPECT_EQ(r.resolution, 0);
    EXPECT_TRUE(r.height.empty());
    EXPECT_TRUE(r.waterSum.empty());
    EXPECT_TRUE(r.heightChange.empty());
    EXPECT_TRUE(r.riverMask.empty());
    EXPECT_TRUE(r.dropFlow.empty());
    EXPECT_STREQ(r.device, "CPU");
  }
  // Without the cap the same settings solve.
  SolveResult ok;
  solveCpu(s, ok);
  EXPECT_EQ(ok.resolution, 128);
}

// A refined solve that starts from the held coarse result of the same settings gives the bytes
// of the whole solve, whatever the fine thermal pass count leaves in which buffer; a held result
// that does not fit the settings makes it solve everything.
TEST(Pipeline, RefiningAHeldCoarseResultEqualsTheWholeSolve) {
  const ThreadCount one(1);
  const struct {
    const char* what;
    int detailErosion;
    float detailAmount;
    int heldResolution;  // N of the held result; the settings solve at 40
  } cases[] = {
      {"no fine passes", 0, 1.0f, 40},    {"one fine pass", 1, 1.0f, 40},
      {"two fine passes", 2, 0.6f, 40},   {"no detail", 3, 0.0f, 40},
      {"held at another N", 1, 1.0f, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SolveSettings s = trn::testing::defaultSettings(40);
    s.erosionIters = 6;
    s.droplets = 300;
    s.thermalIters = 3;
    s.smoothIters = 1;
    s.riverSamples = riverAcross(40);
    s.detailErosion = c.detailErosion;
    s.detailAmount = c.detailAmount;
    SolveSettings held = s;
    held.resolution = c.heldResolution;
    SolveResult coarse;
    solveCpu(held, coarse);
    ASSERT_EQ(coarse.resolution, c.heldResolution);

    s.renderResolution = 97;
    SolveResult whole, from;
    solveCpu(s, whole);
    from.height.assign(5, 7.0f);  // an earlier, smaller result must not leak through
    solveCpuFrom(s, coarse, from);
    ASSERT_EQ(from.resolution, 97);
    EXPECT_STREQ(from.device, "CPU");
    EXPECT_EQ(from.onGpu, 0);
    expectSameResult(whole, from);
    EXPECT_FALSE(allZero(from.dropFlow));
  }
}

}  // namespace

// Reproducible droplets report after each batch, on the solving thread: the count rises batch by
// batch to the solve's droplet count, and the reporter changes no byte of the result.
TEST(Pipeline, ReproducibleDropletsReportEachBatch) {
  SolveSettings s = trn::testing::quietSettings(128);
  s.droplets = 200;
  s.deterministic = true;
  s.renderResolution = 0;
  const int64_t count = trn::dropletCount(s.droplets, 128);
  struct Heard {
    std::vector<std::pair<int, int>> droplets;  // done, total
  } heard;
  SolveProgress progress;
  progress.user = &heard;
  progress.report = [](void* user, const char* stage, int done, int total) {
    if (std::strcmp(stage, "droplets") == 0)
      static_cast<Heard*>(user)->droplets.emplace_back(done, total);
  };
  const ThreadCount t(2);
  SolveResult quiet, reported;
  solveCpu(s, quiet);
  s.progress = &progress;
  solveCpu(s, reported);
  expectSameResult(quiet, reported);

  const std::vector<std::pair<int, int>>& d = heard.droplets;
  ASSERT_GT(d.size(), 2u);
  EXPECT_EQ(d.front().first, 0);
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].second, count) << i;
    if (i > 0) {
      EXPECT_GT(d[i].first, d[i - 1].first) << i;
    }
  }
  EXPECT_EQ(d.back().first, count);
  // One report a batch after the first.
  const int64_t batch = trn::reproducibleDropBatch(128);
  EXPECT_EQ(static_cast<int64_t>(d.size()), 1 + (count + batch - 1) / batch);
}
