// Where the erosion stages move water and ground, on surfaces whose answer is known: droplets run
// down ramps, cut them and fill a pit, turn with the slope or keep their heading by their
// inertia; pipe-model water gathers in a basin; thermal slumping starts only above the talus
// angle; a carved river bed never rises along the river.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "solver/droplets.h"
#include "solver/hydraulic.h"
#include "solver/river.h"
#include "solver/thermal.h"
#include "tests/solver/erosion_fixture.h"

namespace {

using trn::testing::TestGrid;

constexpr int kN = 64;
using Surface = std::function<float(int, int)>;

// Records the cells a droplet visits (expect() names each next cell) and adds plainly.
struct PathCells {
  std::vector<std::pair<int, int>> path;
  void expect(int x, int y) { path.emplace_back(x, y); }
  void claim(int, int, int, int) {}
  void finish() {}
  void add(float* p, float v) { *p += v; }
};

struct DropletSetup {
  SolveSettings s = trn::testing::defaultSettings(kN);
  trn::GenC gc = makeGenC(s, kN);
  trn::DropC dc = makeDropC(s, gc);
};

// The cells droplet `start` passes over on surface f with inertia `inertia`; nothing is eroded
// or deposited, so the surface stays as given.
std::vector<std::pair<int, int>> dropletPath(const Surface& f, float px, float py, float inertia) {
  DropletSetup d;
  d.dc.dropInertia = inertia;
  d.dc.dropErode = 0.0f;
  d.dc.dropDeposit = 0.0f;
  TestGrid t(kN);
  t.fill(t.g.height, f);
  trn::DropBrush brush;
  trn::makeDropBrush(brush, kN, d.dc);
  trn::DropState st;
  st.px = px;
  st.py = py;
  st.s = 12345u;
  PathCells cells;
  EXPECT_TRUE(trn::dropContinue(st, t.g, d.dc, brush, cells));
  return cells.path;
}

TEST(DropletPhysics, EachDropletRunsDownTheRamp) {
  // Ramps of 0.5 cells of height per cell falling towards (downX, downY).
  struct Case {
    const char* name;
    int downX, downY;
  };
  const Case cases[] = {{"+x", 1, 0},  {"-x", -1, 0},  {"+y", 0, 1},
                        {"-y", 0, -1}, {"+x+y", 1, 1}, {"-x+y", -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface ramp = [&](int x, int y) {
      return 0.5f * float(-c.downX * x - c.downY * y) + 100.0f;
    };
    for (const auto& [px, py] : {std::pair{31.5f, 31.5f}, {20.2f, 40.7f}, {43.9f, 25.1f}}) {
      const auto path = dropletPath(ramp, px, py, 0.05f);
      ASSERT_GE(path.size(), 10u) << "the droplet runs until it leaves the grid";
      for (size_t k = 1; k < path.size(); ++k) {
        const int along = (path[k].first - path[k - 1].first) * c.downX +
                          (path[k].second - path[k - 1].second) * c.downY;
        EXPECT_GE(along, 0) << "step " << k << " goes uphill";
      }
      const auto [x0, y0] = path.front();
      const auto [x1, y1] = path.back();
      EXPECT_LT(ramp(x1, y1), ramp(x0, y0) - 5.0f) << "the droplet ends far below its start";
    }
  }
}

// A ramp falling in +x into a pit (a bowl 12 cells across, 6 deep) before its foot.
float rampWithPit(int x, int y) {
  const float ramp = 0.4f * float(kN - x);
  const float dx = float(x - 44), dy = float(y - 32);
  const float r2 = (dx * dx + dy * dy) / 36.0f;
  return ramp - (r2 < 1.0f ? 6.0f * (1.0f - r2) : 0.0f);
}

bool inPit(int x, int y) {
  return (x - 44) * (x - 44) + (y - 32) * (y - 32) < 36;
}

TEST(DropletPhysics, Table) {
  // Many droplets on the ramp with its pit: what happens to the upper slope (x < 36, away from
  // the pit) and to the pit, with erosion and deposition on and off.
  enum Want { kLower, kHigher, kSame };
  struct Case {
    const char* name;
    float erode, deposit;
    Want slope, pit;
  };
  const Case cases[] = {
      {"cut upslope, fill the pit", 0.3f, 0.3f, kLower, kHigher},
      {"no erosion rate: nothing moves", 0.0f, 0.3f, kSame, kSame},
      {"slow deposition still fills the pit", 0.3f, 0.05f, kLower, kHigher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const trn::testing::ThreadCount one(1);
    DropletSetup d;
    d.dc.dropErode = c.erode;
    d.dc.dropDeposit = c.deposit;
    TestGrid t(kN);
    t.fill(t.g.height, rampWithPit);
    const std::vector<float> before = t.copy(t.g.height);
    runDroplets(t.g, d.dc, 4000);
    double slope = 0.0, pit = 0.0;
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) {
        const double change = double(t.at(t.g.height, x, y)) - before[x + y * kN];
        if (inPit(x, y)) pit += change;
        if (x > 4 && x < 36) slope += change;
      }
    const auto check = [](Want want, double change, const char* where) {
      if (want == kLower) {
        EXPECT_LT(change, -0.5) << where;
      }
      if (want == kHigher) {
        EXPECT_GT(change, 0.5) << where;
      }
      if (want == kSame) {
        EXPECT_EQ(change, 0.0) << where;
      }
    };
    check(c.slope, slope, "upper slope");
    check(c.pit, pit, "pit");
    if (c.slope == kSame) {
      EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
    }
  }
}

TEST(DropletPhysics, InertiaKeepsTheHeadingWhereTheSlopeTurns) {
  // Steep fall in +x up to x = 32, then only a gentle fall in +y: without inertia a droplet
  // turns at once into +y; with 0.95 it keeps running in +x across the gentle part.
  const Surface turn = [](int x, int y) {
    return 1.0f * float(std::max(32 - x, 0)) + 0.05f * float(kN - y) + 50.0f;
  };
  struct Case {
    float inertia;
    int minPast, maxPast;  // how far past x = 32 the droplet gets, in cells
  };
  for (const Case c : {Case{0.0f, 0, 2}, Case{0.95f, 10, kN}}) {
    SCOPED_TRACE(c.inertia);
    const auto path = dropletPath(turn, 8.5f, 12.5f, c.inertia);
    int furthest = 0;
    for (const auto& [x, y] : path) furthest = std::max(furthest, x);
    EXPECT_GE(furthest - 32, c.minPast);
    EXPECT_LE(furthest - 32, c.maxPast);
  }
}

TEST(HydraulicPhysics, WaterGathersInABasin) {
  // A round basin 8 cells deep at its centre (24, 24) on a 48 grid: after rain and flow the
  // water stands deepest at the bottom and deeper inside than on the rim.
  const int n = 48;
  SolveSettings s = trn::testing::defaultSettings(n);
  s.riverSamples.clear();
  const trn::GenC gc = makeGenC(s, n);
  trn::EroC e = makeEroC(s, gc);
  e.erodeRate = 0.0f;  // the basin keeps its shape, only the water moves
  e.depositRate = 0.0f;
  TestGrid t(n);
  t.fill(t.g.height, [](int x, int y) {
    const float dx = float(x - 24), dy = float(y - 24);
    return 8.0f * std::min((dx * dx + dy * dy) / 400.0f, 1.0f);
  });
  runHydraulicIterations(t.g, gc, e, 60, nullptr);
  float deepest = 0.0f;
  int dx = 0, dy = 0;
  double inner = 0.0, rim = 0.0;
  int innerCount = 0, rimCount = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float w = t.at(t.g.water, x, y);
      if (w > deepest) deepest = w, dx = x, dy = y;
      const int r2 = (x - 24) * (x - 24) + (y - 24) * (y - 24);
      if (r2 < 25) inner += w, ++innerCount;
      if (r2 > 324 && r2 < 400) rim += w, ++rimCount;
    }
  EXPECT_LE(std::abs(dx - 24), 1);
  EXPECT_LE(std::abs(dy - 24), 1);
  EXPECT_GT(inner / innerCount, 3.0 * (rim / rimCount));
}

TEST(ThermalPhysics, SlumpsOnlyAboveTheTalusAngle) {
  // Ramps falling in +x at a fraction of the talus slope: below it nothing moves (bit for bit);
  // above it material slides downhill (its centre of mass moves down the ramp) and the total
  // stays.
  const int n = 24;
  trn::EroC e = makeEroC(SolveSettings{}, makeGenC(SolveSettings{}, n));
  const float talus = e.talusTan;
  for (const float fraction : {0.5f, 0.95f, 1.5f, 3.0f}) {
    SCOPED_TRACE(fraction);
    TestGrid t(n);
    // A plateau and a ramp: the top edge of the ramp is where material starts to go.
    t.fill(t.g.height, [&](int x, int) { return fraction * talus * float(std::min(n - x, 16)); });
    const std::vector<float> before = t.copy(t.g.height);
    const double total = trn::testing::fieldSum(t.g.height, t.cells());
    runThermalIterations(t.g, makeGenC(SolveSettings{}, n), e, 10, nullptr);
    // The x of the ground's centre of mass: material going downhill moves it towards +x.
    const auto massX = [&](const float* h) {
      double moment = 0.0, mass = 0.0;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) moment += double(x) * h[x + y * n], mass += h[x + y * n];
      return moment / mass;
    };
    if (fraction < 1.0f) {
      EXPECT_TRUE(trn::testing::sameBits(t.g.height, before.data(), t.cells()));
    } else {
      EXPECT_GT(massX(t.g.height), massX(before.data()) + 0.01);
      EXPECT_NEAR(trn::testing::fieldSum(t.g.height, t.cells()), total, std::fabs(total) * 1e-5);
    }
  }
}

TEST(RiverPhysics, CarvedBedNeverRisesDownstream) {
  // Rivers across a generated mountain, some running uphill over the ground: the bed at each
  // sample, in river order, is never above the one before, and the channel is carved there.
  const int n = 64;
  SolveSettings s = trn::testing::defaultSettings(n);
  s.height = 500.0f;
  const trn::GenC gc = makeGenC(s, n);
  struct Case {
    const char* name;
    std::vector<float> corners;  // (x, y) grid coordinates
  };
  const Case cases[] = {{"straight", {4.0f, 4.0f, 60.0f, 58.0f}},
                        {"bend", {58.0f, 6.0f, 30.0f, 30.0f, 50.0f, 60.0f}},
                        {"zig-zag", {5.0f, 32.0f, 20.0f, 10.0f, 35.0f, 55.0f, 60.0f, 20.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> samples;
    for (size_t k = 0; k + 3 < c.corners.size(); k += 2)
      for (int step = 0; step < 16; ++step) {
        const float a = float(step) / 16.0f;
        samples.push_back(c.corners[k] + (c.corners[k + 2] - c.corners[k]) * a);
        samples.push_back(c.corners[k + 1] + (c.corners[k + 3] - c.corners[k + 1]) * a);
      }
    samples.insert(samples.end(), c.corners.end() - 2, c.corners.end());
    std::vector<float> poly = buildRiverPolyline(samples, gc);
    TestGrid t(n);
    trn::testing::generate(t, gc);
    t.g.riverPoints = poly.data();
    t.g.riverCount = int(poly.size() / 3);
    runRiver(t.g, gc, makeEroC(s, gc));
    float last = INFINITY;
    for (size_t k = 0; k < samples.size(); k += 2) {
      const int x = int(samples[k] + 0.5f), y = int(samples[k + 1] + 0.5f);
      const float bed = t.at(t.g.height, x, y);
      EXPECT_LE(bed, last + 1e-4f) << "sample " << k / 2 << " at " << x << ", " << y;
      EXPECT_EQ(t.at(t.g.riverMask, x, y), 1.0f);
      last = std::min(last, bed);
    }
  }
}

}  // namespace
