// Settings no artist could set (a damaged scene, a script, a command line): clampSolveSettings
// brings every field into its range, and a solve of the clamped settings gives finite fields on
// the CPU and on the simulated GPU. Unclamped rates and shapes may give fields that are no
// numbers, but the solve still never reads outside its grids.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solver/gpu/gpu_solve.h"
#include "solver/gpu/sim_device.h"
#include "solver/settings.h"
#include "solver/solve.h"
#include "tests/solver/settings_fixture.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHostileFloats[] = {kNaN, kInf, -kInf, 3e38f, -3e38f, -1.0f, -1000.0f, -1e6f};
constexpr int kHostileInts[] = {INT_MIN, -1, INT_MAX};

// Every stage on, briefly, with a river and a refinement to a slightly finer grid, so that
// every field feeds something that runs.
SolveSettings lively() {
  SolveSettings s = trn::testing::defaultSettings(16);
  s.erosionIters = 12;
  s.thermalIters = 4;
  s.smoothIters = 1;
  s.droplets = 400;
  s.terraces = 3;
  s.strata = 2;
  s.island = 0.3f;
  s.renderResolution = 24;
  s.detailErosion = 2;
  for (int i = 0; i <= 32; ++i) {
    s.riverSamples.push_back(static_cast<float>(i) * 15.0f / 32.0f);
    s.riverSamples.push_back(4.0f + 0.2f * static_cast<float>(i));
  }
  return s;
}

// Grids whose side the test can afford: a hostile resolution or render resolution may not ask
// for the largest grids (the clamp itself is checked for them in test_records.cpp).
bool affordable(const std::string& field, int value) {
  return value <= 0 || (field != "resolution" && field != "renderResolution");
}

::testing::AssertionResult allFinite(const SolveResult& r) {
  const std::vector<float>* fields[] = {&r.height, &r.waterSum, &r.heightChange, &r.riverMask,
                                        &r.dropFlow};
  const char* names[] = {"height", "waterSum", "heightChange", "riverMask", "dropFlow"};
  const size_t cells = static_cast<size_t>(r.resolution) * static_cast<size_t>(r.resolution);
  if (cells == 0) return ::testing::AssertionFailure() << "empty result";
  for (int f = 0; f < 5; ++f) {
    if (fields[f]->size() != cells)
      return ::testing::AssertionFailure() << names[f] << " has " << fields[f]->size();
    for (size_t i = 0; i < cells; ++i)
      if (!std::isfinite((*fields[f])[i]))
        return ::testing::AssertionFailure() << names[f] << "[" << i << "] = " << (*fields[f])[i];
  }
  return ::testing::AssertionSuccess();
}

// Solves s on the CPU and on the simulated device; both must produce a full-size result.
void solveBoth(const SolveSettings& s, SolveResult& cpu, SolveResult& gpu) {
  solveCpu(s, cpu);
  trn::gpu::SimDevice dev;
  trn::gpu::GpuState state;
  ASSERT_TRUE(trn::gpu::solveOnDevice(dev, state, s, gpu)) << state.failure;
  const int n = trn::clampResolution(s.resolution);
  const int fine = std::min(s.renderResolution, trn::kMaxRenderResolution);
  EXPECT_EQ(cpu.resolution, fine > n ? fine : n);
  EXPECT_EQ(gpu.resolution, cpu.resolution);
}

// One field set to a hostile value, described for failure messages.
struct Hostile {
  std::string what;
  SolveSettings settings;
};

std::vector<Hostile> hostileCases() {
  std::vector<Hostile> cases;
  for (const trn::FloatFieldRange& r : trn::floatFieldRanges())
    for (float v : kHostileFloats) {
      Hostile h{std::string(r.name) + " = " + std::to_string(v), lively()};
      h.settings.*r.field = v;
      cases.push_back(std::move(h));
    }
  for (const trn::IntFieldRange& r : trn::intFieldRanges())
    for (int v : kHostileInts) {
      if (!affordable(r.name, v)) continue;
      Hostile h{std::string(r.name) + " = " + std::to_string(v), lively()};
      h.settings.*r.field = v;
      cases.push_back(std::move(h));
    }
  return cases;
}

TEST(HostileSettings, ClampedEveryFieldGivesFiniteFieldsOnBothPaths) {
  for (Hostile& h : hostileCases()) {
    SCOPED_TRACE(h.what);
    clampSolveSettings(h.settings);
    SolveResult cpu, gpu;
    solveBoth(h.settings, cpu, gpu);
    EXPECT_TRUE(allFinite(cpu));
    EXPECT_TRUE(allFinite(gpu));
  }
}

TEST(HostileSettings, RiverSamplesThatAreNoNumbersOrHugeGiveFiniteFields) {
  const std::vector<std::vector<float>> rivers = {
      {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}, {0.0f, 0.0f, kNaN, 8.0f, 15.0f, 15.0f},
      {-3e38f, 8.0f, 3e38f, 8.0f},          {kInf, -kInf, -kInf, kInf, 4.0f, 4.0f},
      {1e30f, 1e30f, 1e30f, 1e30f},
  };
  for (const std::vector<float>& river : rivers) {
    SCOPED_TRACE(testing::PrintToString(river));
    SolveSettings s = lively();
    s.riverSamples = river;
    clampSolveSettings(s);
    SolveResult cpu, gpu;
    solveBoth(s, cpu, gpu);
    EXPECT_TRUE(allFinite(cpu));
    EXPECT_TRUE(allFinite(gpu));
  }
}

// Rates and shapes used as given (iteration counts stay those of lively()): heights may become
// NaN and droplets then have no position, but every read stays inside the grids (an address
// sanitizer build checks that too) and the result keeps its full size.
TEST(HostileSettings, UnclampedRatesNeverReadOutsideTheGrids) {
  for (const trn::FloatFieldRange& r : trn::floatFieldRanges())
    for (float v : kHostileFloats) {
      SCOPED_TRACE(std::string(r.name) + " = " + std::to_string(v));
      SolveSettings s = lively();
      s.*r.field = v;
      SolveResult cpu, gpu;
      solveBoth(s, cpu, gpu);
      EXPECT_EQ(cpu.height.size(), 24u * 24u);
      EXPECT_EQ(gpu.height.size(), 24u * 24u);
    }
}

}  // namespace
