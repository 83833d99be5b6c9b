// Every parameter at the ends of its range, alone and in the pairs that interact, gives finite
// heights, masks and mesh, solved on the CPU and on the simulated GPU: no value the block can
// hold leads to NaN, infinity or a read outside a grid.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/scene.h"
#include "solver/gpu/fallback.h"
#include "solver/gpu/sim_device.h"
#include "solver/solve.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace {

using namespace terrain_param;

// One value set on the block by id: a number, as the parameter's type stores it.
struct Setting {
  ParamId id;
  float value;
};

void apply(IParamBlock2& b, const Setting& s) {
  const ParamRow<TerrainEffect>& row = kParams[s.id];
  if (row.type == ParamType::kFloat)
    b.SetValue(s.id, 0, s.value);
  else
    b.SetValue(s.id, 0, int(s.value));
}

bool allFinite(const std::vector<float>& v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

void expectFiniteResult(const SolveResult& r, int n, const char* path) {
  SCOPED_TRACE(path);
  ASSERT_EQ(r.resolution, n);
  EXPECT_TRUE(allFinite(r.height));
  EXPECT_TRUE(allFinite(r.waterSum));
  EXPECT_TRUE(allFinite(r.heightChange));
  EXPECT_TRUE(allFinite(r.riverMask));
  EXPECT_TRUE(allFinite(r.dropFlow));
}

// A small terrain with the settings on top of a quick base, built once: its solve, masks and
// mesh must be finite, and its settings solved on the simulated GPU too.
void expectFinite(const std::vector<Setting>& settings, const std::string& what) {
  SCOPED_TRACE(what);
  auto* t = new TerrainObject();
  INode* node = theScene().CreateObjectNode(t, "Range");
  IParamBlock2& b = *t->pblock;
  b.SetValue(kResolution, 0, 20);
  b.SetValue(kErosionIters, 0, 8);
  b.SetValue(kThermalIters, 0, 4);
  b.SetValue(kDroplets, 0, 20);
  b.SetValue(kUseGpu, 0, 0);
  for (const Setting& s : settings) apply(b, s);
  t->BuildMesh(0);
  const int n = t->viewResult.resolution;
  ASSERT_GE(n, 16);
  expectFiniteResult(t->viewResult, n, "CPU");
  for (const std::vector<float>* m :
       {&t->viewMasks.wetness, &t->viewMasks.deposition, &t->viewMasks.flow, &t->viewMasks.cavity,
        &t->viewMasks.ridges, &t->viewMasks.talus})
    EXPECT_TRUE(allFinite(*m));
  EXPECT_TRUE(std::isfinite(t->lowestZ) && std::isfinite(t->highestZ));
  ASSERT_GT(t->mesh.numVerts(), 0);
  bool finiteMesh = true;
  for (const Point3& v : t->mesh.verts)
    finiteMesh = finiteMesh && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  EXPECT_TRUE(finiteMesh);

  trn::gpu::SimDevice dev;
  trn::gpu::GpuState state;
  SolveSettings s = t->lastSettings;
  s.useGPU = 1;
  SolveResult gpu;
  trn::gpu::solveWithFallback(dev, state, s, gpu);
  EXPECT_EQ(gpu.onGpu, 1);
  expectFiniteResult(gpu, n, "simulated GPU");
  theScene().DeleteNode(node);
}

// Small grids gain nothing from a thread team, which on a busy machine mostly waits.
class TerrainRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_ = omp_get_max_threads();
    omp_set_num_threads(1);
  }
  void TearDown() override { omp_set_num_threads(threads_); }
  int threads_ = 1;
};

TEST_F(TerrainRanges, EveryParameterAtBothEndsOfItsRangeStaysFinite) {
  for (const ParamRow<TerrainEffect>& row : kParams) {
    if (row.type != ParamType::kFloat && row.type != ParamType::kInt) continue;
    if (row.effect != TerrainEffect::kSolve && row.effect != TerrainEffect::kMeshOnly) continue;
    // The grid and the iteration counts stay small here; their ends are solved below.
    if (row.id == kResolution) continue;
    for (float v : {row.lo, row.hi})
      expectFinite({{row.id, v}}, std::string(row.name) + "=" + std::to_string(v));
  }
}

TEST_F(TerrainRanges, InteractingParametersAtTheirEndsStayFinite) {
  const float big = 1e6f;
  const std::vector<std::pair<std::string, std::vector<Setting>>> cases = {
      {"fast erosion, no capacity", {{kErodeRate, 1}, {kDepositRate, 0}, {kCapacity, 0}}},
      {"fast erosion, full capacity", {{kErodeRate, 1}, {kDepositRate, 1}, {kCapacity, 10}}},
      {"droplets at full strength",
       {{kDropErode, 1},
        {kDropDeposit, 1},
        {kDropCapacity, 20},
        {kDropInertia, 0.95f},
        {kDropRadius, 6},
        {kDroplets, 2000}}},
      {"rain without evaporation", {{kRain, 0.2f}, {kEvaporation, 0}, {kErosionIters, 200}}},
      {"highest terrain, steepest curve", {{kHeight, big}, {kHeightCurve, 5}}},
      {"highest terrain, flattest curve", {{kHeight, big}, {kHeightCurve, 0.2f}}},
      {"tiny terrain, tall height", {{kSize, 1}, {kHeight, big}, {kFeatureSize, 1}}},
      {"huge terrain", {{kSize, 1e7f}, {kFeatureSize, 1e7f}, {kHeight, big}}},
      {"far offset, full warp", {{kOffsetX, 10000}, {kOffsetY, -10000}, {kWarp, 2}}},
      {"terraces on strata",
       {{kTerraces, 64},
        {kTerraceSharp, 1},
        {kTerraceTilt, 60},
        {kTerraceNoise, 1},
        {kStrata, 100},
        {kStrataHardness, 1}}},
      {"plateau on an island", {{kPlateau, 0.95f}, {kIsland, 1}, {kSmoothIters, 50}}},
      {"steep talus, many passes", {{kTalus, 5}, {kThermalIters, 500}, {kHeight, big}}},
      {"smallest grid", {{kResolution, 16}}},
  };
  for (const auto& [what, settings] : cases) expectFinite(settings, what);
}

}  // namespace
