// The terrain's rebuild: when a solve runs and when it is reused, the clamps of the solve
// settings, river sampling from a spline node, paint resampling, cloning, creation by mouse, the
// deferred material refresh and the status line. Small grids with light erosion keep it fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "common/class_ids.h"
#include "host/core.h"
#include "host/hold.h"
#include "host/node.h"
#include "host/scene.h"
#include "host/shape.h"
#include "host/texmap.h"
#include "solver/grid_buffer.h"
#include "solver/solve_key.h"
#include "terrain/material_search.h"
#include "terrain/paint_resample.h"
#include "terrain/status_line.h"
#include "terrain/terrain_create.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"
#include "terrain/tools_rollout_state.h"

namespace {

using namespace terrain_param;

// A quick terrain on a node: 17 x 17 grid, a few hydraulic and thermal steps, no droplets, CPU.
struct Quick {
  TerrainObject* t;
  INode* node;
  explicit Quick(const char* name = "Quick") {
    t = new TerrainObject();
    node = theScene().CreateObjectNode(t, name);
    IParamBlock2* b = t->pblock;
    b->SetValue(kResolution, 0, 17);
    b->SetValue(kErosionIters, 0, 4);
    b->SetValue(kThermalIters, 0, 2);
    b->SetValue(kDroplets, 0, 0);
    b->SetValue(kUseGpu, 0, 0);
  }
  ~Quick() {
    if (node) theScene().DeleteNode(node);
  }
  Quick(const Quick&) = delete;
  Quick& operator=(const Quick&) = delete;
};

// Lets any refresh timer of an earlier test fire so each test starts with none.
void drainTimers() {
  theMessageLoop().runUntilIdle();
}

TEST(TerrainRebuild, TwoRebuildsSolveOnceAndStillRebuildTheMesh) {
  Quick q;
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, 1);
  EXPECT_EQ(q.t->viewResult.resolution, 17);
  EXPECT_EQ(q.t->mesh.numVerts(), 17 * 17 + 4 * 17 - 3);  // grid plus the cap
  const uint64_t key = q.t->viewKey;
  EXPECT_NE(key, 0u);
  q.t->mesh.verts.clear();
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, 1);
  EXPECT_EQ(q.t->viewKey, key);
  EXPECT_EQ(q.t->mesh.numVerts(), 17 * 17 + 4 * 17 - 3);
  // The key is the solve key with useGPU folded in.
  EXPECT_EQ(key, solveKey(q.t->lastSettings) ^ 0u);
}

// What a change of each of the 73 parameters leads to at the next rebuild, written out by hand
// from the parameter table: a new solve (with a new key and a queued material refresh), or only
// a new mesh from the cached solve (no refresh, since neither the key nor the paint changed).
using Effect = terrain_param::TerrainEffect;

struct EffectCase {
  ParamId id;
  float value;  // set as float, int, or bool as the parameter's type asks (nodes and maps apart)
  Effect effect;
};

// clang-format off
const EffectCase kEffects[] = {
    {kSize, 800, Effect::kSolve},           {kResolution, 18, Effect::kSolve},
    {kHeight, 300, Effect::kSolve},         {kFeatureSize, 500, Effect::kSolve},
    {kSeed, 2, Effect::kSolve},             {kOctaves, 6, Effect::kSolve},
    {kRidge, 0.2f, Effect::kSolve},         {kWarp, 0.5f, Effect::kSolve},
    {kOffsetX, 1.5f, Effect::kSolve},       {kOffsetY, -2, Effect::kSolve},
    {kErosionIters, 5, Effect::kSolve},     {kRain, 0.02f, Effect::kSolve},
    {kCapacity, 1.2f, Effect::kSolve},      {kErodeRate, 0.4f, Effect::kSolve},
    {kDepositRate, 0.4f, Effect::kSolve},   {kEvaporation, 0.03f, Effect::kSolve},
    {kThermalIters, 3, Effect::kSolve},     {kTalus, 30, Effect::kSolve},
    {kRiverNode, 0, Effect::kSolve},        {kRiverWidth, 20, Effect::kSolve},
    {kRiverDepth, 5, Effect::kSolve},       {kSnowLine, 0.4f, Effect::kMeshOnly},
    {kUseGpu, 1, Effect::kSolve},           {kType, 2, Effect::kSolve},
    {kHeightCurve, 1.5f, Effect::kSolve},   {kTerraces, 4, Effect::kSolve},
    {kTerraceSharp, 0.8f, Effect::kSolve},  {kPlateau, 0.3f, Effect::kSolve},
    {kIsland, 0.5f, Effect::kSolve},        {kStrata, 5, Effect::kSolve},
    {kStrataHardness, 0.3f, Effect::kSolve}, {kRenderDetail, 1, Effect::kRenderOnly},
    {kRenderCell, 3, Effect::kRenderOnly},  {kDetailAmount, 0.5f, Effect::kSolve},
    {kDetailErosion, 3, Effect::kSolve},    {kCap, 0, Effect::kMeshOnly},
    {kCapDepth, 55, Effect::kMeshOnly},     {kBrushMode, 3, Effect::kBrush},
    {kBrushRadius, 9, Effect::kBrush},      {kBrushStrength, 0.9f, Effect::kBrush},
    {kBrushLayer, 5, Effect::kBrush},       {kSmoothIters, 2, Effect::kSolve},
    {kDroplets, 10, Effect::kSolve},        {kDropRadius, 3, Effect::kSolve},
    {kDropErode, 0.5f, Effect::kSolve},     {kDropDeposit, 0.5f, Effect::kSolve},
    {kDropInertia, 0.2f, Effect::kSolve},   {kDropCapacity, 2, Effect::kSolve},
    {kTerraceTilt, 10, Effect::kSolve},     {kTerraceDir, 45, Effect::kSolve},
    {kTerraceNoise, 0.3f, Effect::kSolve},  {kAdaptive, 0, Effect::kRenderOnly},
    {kAdaptiveGrid, 512, Effect::kRenderOnly}, {kCloseupHeight, 1, Effect::kRenderOnly},
    {kCloseupSize, 7, Effect::kRenderOnly}, {kDetailStyle, 3, Effect::kRenderOnly},
    {kDetailSeed, 8, Effect::kRenderOnly},  {kDispMap, 0, Effect::kRenderOnly},
    {kDispAmount, 2, Effect::kRenderOnly},  {kDispTile, 5, Effect::kRenderOnly},
    {kPaintRes, 2, Effect::kPaint},         {kBrushHardness, 0.9f, Effect::kBrush},
    {kBrushNoise, 0.5f, Effect::kBrush},    {kExportRes, 4, Effect::kExport},
    {kExportColor, 0, Effect::kExport},     {kExportNormal, 0, Effect::kExport},
    {kExportAo, 0, Effect::kExport},        {kExportHeight, 0, Effect::kExport},
    {kExportRough, 0, Effect::kExport},     {kExportLayers, 0, Effect::kExport},
    {kExportMasks, 0, Effect::kExport},     {kExportApply, 0, Effect::kExport},
    {kAoReach, 0.1f, Effect::kExport},
};
// clang-format on

TEST(TerrainRebuild, EveryParameterLeadsToItsKindOfRebuild) {
  ASSERT_EQ(std::size(kEffects), size_t(kCount));
  for (size_t i = 0; i < std::size(kEffects); ++i) {
    const EffectCase& c = kEffects[i];
    ASSERT_EQ(c.id, ParamId(i));  // one case per parameter, in id order
    EXPECT_EQ(kParams[i].effect, c.effect) << "the parameter table says otherwise";
    drainTimers();
    Quick q;
    SCOPED_TRACE(q.t->pblock->GetDesc()->GetParamDef(c.id)->name);
    q.t->UpdateMesh(0);
    ASSERT_EQ(q.t->viewSolveCount, 1);
    ASSERT_FALSE(materialRefreshPending(q.t));  // the first build never queues a refresh
    const uint64_t key = q.t->viewKey;
    const int verts = q.t->mesh.numVerts();

    INode* river = nullptr;
    switch (q.t->pblock->GetDesc()->GetParamDef(c.id)->type) {
      case ::ParamType::kFloat:
        ASSERT_TRUE(q.t->pblock->SetValue(c.id, 0, c.value));
        break;
      case ::ParamType::kNode: {
        auto* spline = new SplineShape();
        spline->addCurve(makePolyline({{-300, 0, 0}, {300, 0, 0}}));
        river = theScene().CreateObjectNode(spline, "EffectRiver");
        ASSERT_TRUE(q.t->pblock->SetValue(c.id, 0, river));
        break;
      }
      case ::ParamType::kTexmap:
        ASSERT_TRUE(q.t->pblock->SetValue(c.id, 0, new Texmap()));
        break;
      default:
        ASSERT_TRUE(q.t->pblock->SetValue(c.id, 0, int(c.value)));
    }
    // Every change invalidates the mesh; the rebuild makes it valid again.
    EXPECT_TRUE(q.t->ivalid.Empty());
    q.t->UpdateMesh(0);
    EXPECT_FALSE(q.t->ivalid.Empty());

    const bool solves = c.effect == Effect::kSolve;
    EXPECT_EQ(q.t->viewSolveCount, solves ? 2 : 1);
    EXPECT_EQ(q.t->viewKey != key, solves);
    EXPECT_EQ(materialRefreshPending(q.t), solves);
    // Without paint a paintRes change makes none: only a brush dab creates paint.
    EXPECT_TRUE(q.t->paintTexels.empty());
    // Without the cap only the grid's vertices are left.
    const int wantVerts = c.id == kCap          ? 17 * 17
                          : c.id == kResolution ? 18 * 18 + 4 * 18 - 3
                                                : verts;
    EXPECT_EQ(q.t->mesh.numVerts(), wantVerts);
    if (c.id == kSnowLine) {
      EXPECT_EQ(q.t->snowLine, 0.4f);
    }
    if (c.id == kSize) {
      EXPECT_EQ(q.t->size, 800.0f);
    }
    if (c.id == kRiverNode) {
      EXPECT_EQ(q.t->riverSampleCount, 257);
    }
    if (river) theScene().DeleteNode(river);
  }
  drainTimers();
}

TEST(TerrainRebuild, AResultOfAnotherResolutionIsSolvedAgainUnderTheSameKey) {
  drainTimers();
  Quick q;
  q.t->BuildMesh(0);
  const uint64_t key = q.t->viewKey;
  // The solve is timed by the terrain (the solver leaves solveMs alone); a reuse keeps the time.
  const double ms = q.t->viewResult.solveMs;
  EXPECT_GT(ms, 0.0);
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewResult.solveMs, ms);
  EXPECT_EQ(q.t->viewSolveCount, 1);

  // A result that is not of the asked resolution (a solve that could not allocate leaves 0) is
  // solved again although the key did not change.
  q.t->viewResult.resolution = 0;
  q.t->viewResult.height.clear();
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, 2);
  EXPECT_EQ(q.t->viewKey, key);
  EXPECT_EQ(q.t->viewResult.resolution, 17);
  EXPECT_EQ(q.t->viewResult.height.size(), 17u * 17u);
  drainTimers();
}

TEST(TerrainRebuild, UseGpuIsFoldedIntoTheKey) {
  Quick q;
  q.t->BuildMesh(0);
  const uint64_t cpuKey = q.t->viewKey;
  q.t->pblock->SetValue(kUseGpu, 0, 1);
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewKey, cpuKey ^ 1u);
  EXPECT_EQ(q.t->viewSolveCount, 2);
  // Whatever device ran, the result is complete and names it.
  EXPECT_EQ(q.t->viewResult.height.size(), 17u * 17u);
  EXPECT_NE(q.t->viewResult.device[0], '\0');
  q.t->pblock->SetValue(kUseGpu, 0, 0);
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewKey, cpuKey);
  EXPECT_EQ(q.t->viewSolveCount, 3);
  drainTimers();
}

TEST(TerrainRebuild, SolveSettingsAreClampedAndCopied) {
  struct Case {
    int resolution;
    float size;
    int wantResolution;
    float wantSize;
  };
  const Case cases[] = {{8, 0.25f, 16, 1.0f},
                        {16, 1.0f, 16, 1.0f},
                        {2048, 500.0f, 2048, 500.0f},
                        {5000, 2e6f, 2048, 2e6f},
                        {-3, -10.0f, 16, 1.0f}};
  Quick q;
  for (const Case& c : cases) {
    q.t->pblock->SetValue(kResolution, 0, c.resolution);
    q.t->pblock->SetValue(kSize, 0, c.size);
    SolveSettings s;
    Interval valid;
    bool cap = false;
    float capDepth = 0, snow = 0;
    q.t->buildSolveSettings(0, s, valid, cap, capDepth, snow);
    EXPECT_EQ(s.resolution, c.wantResolution);
    EXPECT_EQ(s.size, c.wantSize);
    EXPECT_TRUE(cap);
    EXPECT_EQ(capDepth, 20.0f);
    EXPECT_EQ(snow, 0.72f);
    EXPECT_EQ(s.sculptGrid, nullptr);
    EXPECT_EQ(s.sculptRes, 0);
    EXPECT_EQ(s.sculptRevision, 1);
    EXPECT_EQ(s.renderResolution, 0);
    EXPECT_TRUE(valid.IsForever());
  }
  // Other fields are copied unchanged inside their parameter's range and limited to it outside.
  q.t->pblock->SetValue(kTalus, 0, 99.0f);
  q.t->pblock->SetValue(kDroplets, 0, 123);
  q.t->sculptGrid.assign(kSculptCells, 0.0f);
  SolveSettings s;
  Interval valid;
  bool cap;
  float capDepth, snow;
  q.t->buildSolveSettings(0, s, valid, cap, capDepth, snow);
  EXPECT_EQ(s.talus, 85.0f);
  EXPECT_EQ(s.droplets, 123);
  EXPECT_EQ(s.sculptGrid, q.t->sculptGrid.data());
  EXPECT_EQ(s.sculptRes, 1024);
}

TEST(TerrainRebuild, AnimatedParameterNarrowsTheMeshValidity) {
  Quick q;
  GetCOREInterface()->SetAnimateMode(true);
  q.t->pblock->SetValue(kHeight, framesToTicks(10), 400.0f);
  GetCOREInterface()->SetAnimateMode(false);
  q.t->BuildMesh(framesToTicks(5));
  EXPECT_EQ(q.t->ivalid, Interval::Instant(framesToTicks(5)));
}

// Grid coordinate of terrain-local x on an n grid of side size.
float gridOf(float local, float size, int n) {
  return (size * 0.5f + local) * float(n - 1) / size;
}

TEST(TerrainRiver, SamplesTheSplineInTerrainLocalSpace) {
  Quick q;
  q.node->SetNodeTM(0, TransMatrix({100, 50, 0}));
  auto* spline = new SplineShape();
  // World points: local x runs -400..400 along local y = 20.
  spline->addCurve(makePolyline({{-300, 70, 5}, {500, 70, -5}}));
  INode* riverNode = theScene().CreateObjectNode(spline, "River");
  ASSERT_TRUE(q.t->pblock->SetValue(kRiverNode, 0, riverNode));
  q.t->BuildMesh(0);
  ASSERT_EQ(q.t->riverSampleCount, 257);
  const std::vector<float>& r = q.t->lastSettings.riverSamples;
  ASSERT_EQ(r.size(), 514u);
  for (int i : {0, 64, 128, 256}) {
    const float local = -400.0f + 800.0f * float(i) / 256.0f;
    EXPECT_NEAR(r[2 * i], gridOf(local, 1000, 17), 1e-4f) << i;
    EXPECT_NEAR(r[2 * i + 1], gridOf(20.0f, 1000, 17), 1e-4f) << i;
  }
  const int solves = q.t->viewSolveCount;

  // Moving the spline reaches the terrain through the block's reference and solves again.
  riverNode->SetNodeTM(0, TransMatrix({0, 100, 0}));
  EXPECT_TRUE(q.t->ivalid.Empty());
  q.t->UpdateMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, solves + 1);
  EXPECT_NEAR(q.t->lastSettings.riverSamples[1], gridOf(120.0f, 1000, 17), 1e-4f);

  // A shape without curves gives no river.
  spline->setCurves({});
  q.t->UpdateMesh(0);
  EXPECT_EQ(q.t->riverSampleCount, 0);
  EXPECT_TRUE(q.t->lastSettings.riverSamples.empty());
  theScene().DeleteNode(riverNode);
  drainTimers();
}

TEST(TerrainRiver, SplineOutsideTheTerrainStillGives257Samples) {
  Quick q;
  auto* spline = new SplineShape();
  spline->addCurve(makePolyline({{-510, -510, 0}, {-510, 510, 0}}));
  INode* riverNode = theScene().CreateObjectNode(spline, "Outside");
  q.t->pblock->SetValue(kRiverNode, 0, riverNode);
  q.t->BuildMesh(0);
  ASSERT_EQ(q.t->riverSampleCount, 257);
  const std::vector<float>& r = q.t->lastSettings.riverSamples;
  for (int i = 0; i <= 256; ++i) EXPECT_LT(r[2 * i], 0.0f);
  EXPECT_LT(r[1], 0.0f);
  EXPECT_GT(r[513], 16.0f);
  theScene().DeleteNode(riverNode);
  drainTimers();
}

TEST(TerrainRiver, WithoutATerrainNodeTheRiverStaysInWorldSpace) {
  auto* t = new TerrainObject();
  t->pblock->SetValue(kResolution, 0, 17);
  auto* spline = new SplineShape();
  spline->addCurve(makePolyline({{0, 0, 0}, {100, 0, 0}}));
  INode* riverNode = theScene().CreateObjectNode(spline, "WorldRiver");
  riverNode->SetNodeTM(0, TransMatrix({10, 0, 0}));
  t->pblock->SetValue(kRiverNode, 0, riverNode);
  SolveSettings s;
  Interval valid;
  bool cap;
  float capDepth, snow;
  t->buildSolveSettings(0, s, valid, cap, capDepth, snow);
  ASSERT_TRUE(t->sampleRiverSpline(0, s, valid));
  EXPECT_NEAR(s.riverSamples[0], gridOf(10.0f, 1000, 17), 1e-4f);
  EXPECT_NEAR(s.riverSamples[512], gridOf(110.0f, 1000, 17), 1e-4f);
  delete t;
  theScene().DeleteNode(riverNode);
}

TEST(TerrainPaint, PaintResSelectsTheTexelResolution) {
  for (int res : {0, 1, 2}) EXPECT_EQ(paintResolutionFor(res), 1024 << res);
  EXPECT_EQ(paintResolutionFor(-1), 1024);
  EXPECT_EQ(paintResolutionFor(7), 4096);
}

TEST(TerrainPaint, RebuildResamplesPaintWhenPaintResChanges) {
  drainTimers();
  Quick q;
  q.t->BuildMesh(0);
  // Without paint nothing is made.
  EXPECT_TRUE(q.t->paintTexels.empty());

  // 1024 texels whose layer-1 byte is x / 4 and layer-8 byte is y / 4.
  q.t->pblock->SetValue(kPaintRes, 0, 0);
  q.t->paintResolution = 1024;
  q.t->paintTexels.assign(size_t(1024) * 1024 * 8, 0);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      q.t->paintTexels[(size_t(y) * 1024 + x) * 8 + 0] = uint8_t(x / 4);
      q.t->paintTexels[(size_t(y) * 1024 + x) * 8 + 7] = uint8_t(y / 4);
    }
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->paintResolution, 1024);  // paintRes 0 asks for what is there
  const int paintRevision = q.t->paintRevision;
  const int solves = q.t->viewSolveCount;
  q.t->paintedRegion.everything = false;

  q.t->pblock->SetValue(kPaintRes, 0, 1);
  q.t->UpdateMesh(0);
  ASSERT_EQ(q.t->paintResolution, 2048);
  ASSERT_EQ(q.t->paintTexels.size(), size_t(2048) * 2048 * 8);
  EXPECT_EQ(q.t->paintRevision, paintRevision + 1);
  EXPECT_TRUE(q.t->paintedRegion.everything);
  EXPECT_EQ(q.t->viewSolveCount, solves);    // no new solve
  EXPECT_TRUE(materialRefreshPending(q.t));  // the paint revision is part of the refresh key
  // Corners map onto corners; texel k reads the old grid at k·1023/2047.
  auto at = [&](int x, int y, int b) {
    return int(q.t->paintTexels[(size_t(y) * 2048 + x) * 8 + b]);
  };
  EXPECT_EQ(at(0, 0, 0), 0);
  EXPECT_EQ(at(2047, 2047, 0), 1023 / 4);
  EXPECT_EQ(at(2047, 2047, 7), 1023 / 4);
  for (int k : {1, 100, 1000, 1500, 2046}) {
    const double sx = double(k) * 1023.0 / 2047.0;
    const int x0 = int(sx);
    const double fx = sx - x0;
    const double want = (x0 / 4) * (1 - fx) + (std::min(x0 + 1, 1023) / 4) * fx;
    EXPECT_NEAR(at(k, 5, 0), want, 0.5 + 1e-3) << k;
    EXPECT_NEAR(at(5, k, 7), want, 0.5 + 1e-3) << k;
    EXPECT_EQ(at(k, 5, 3), 0);
  }
  drainTimers();
}

TEST(TerrainClone, CloneCopiesHandWorkAndSolvesOnItsFirstBuild) {
  drainTimers();
  Quick q;
  q.t->sculptGrid.assign(kSculptCells, 0.0f);
  q.t->sculptGrid[12345] = 3.5f;
  q.t->paintResolution = 1024;
  q.t->paintTexels.assign(size_t(1024) * 1024 * 8, 0);
  q.t->paintTexels[99] = 200;
  q.t->BuildMesh(0);
  const uint64_t sourceKey = q.t->viewKey;
  const std::vector<float> sourceHeights = q.t->viewResult.height;

  RemapDir remap;
  auto* clone = static_cast<TerrainObject*>(q.t->Clone(remap));
  INode* cloneNode = theScene().CreateObjectNode(clone, "Clone");
  EXPECT_NE(clone->pblock, q.t->pblock);
  EXPECT_EQ(clone->pblock->GetInt(kResolution), 17);
  EXPECT_EQ(clone->sculptGrid, q.t->sculptGrid);
  EXPECT_EQ(clone->paintTexels, q.t->paintTexels);
  EXPECT_EQ(clone->paintResolution, q.t->paintResolution);
  EXPECT_EQ(clone->sculptRevision, q.t->sculptRevision + 1);
  EXPECT_EQ(clone->viewResult.resolution, 0);

  clone->pblock->SetValue(kSeed, 0, 42);
  clone->BuildMesh(0);
  EXPECT_EQ(clone->viewSolveCount, 1);
  EXPECT_NE(clone->viewKey, sourceKey);
  EXPECT_EQ(q.t->pblock->GetInt(kSeed), 1);
  EXPECT_EQ(q.t->viewKey, sourceKey);
  EXPECT_EQ(q.t->viewResult.height, sourceHeights);
  theScene().DeleteNode(cloneNode);
  drainTimers();
}

TEST(TerrainCreate, CentredOnTheFirstClickAndDraggedToHalfWidth) {
  struct Case {
    const char* what;
    Point3 second;
    CreateResult end;
    float size;
  };
  const Case cases[] = {
      {"click without drag", {20, 30, 0}, CreateResult::kAbort, 1.0f},
      {"drag 300 in x", {320, 30, 0}, CreateResult::kStop, 600.0f},
      {"drag 300 in -y", {20, -270, 0}, CreateResult::kStop, 600.0f},
      {"drag 0.4", {20.4f, 30, 0}, CreateResult::kStop, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* t = new TerrainObject();
    INode* node = theScene().CreateObjectNode(t, "Created");
    CreateMouseCallBack* cb = t->GetCreateMouseCallBack();
    ASSERT_EQ(cb, static_cast<CreateMouseCallBack*>(&terrainCreateCallBack()));
    EXPECT_EQ(cb->proc(CreateMouseMsg::kPoint, 0, {20, 30, 0}, node), CreateResult::kContinue);
    EXPECT_EQ(node->GetNodeTM().GetTrans(), Point3(20, 30, 0));
    EXPECT_EQ(cb->proc(CreateMouseMsg::kMove, 1, c.second, node), CreateResult::kContinue);
    EXPECT_EQ(t->pblock->GetFloat(kSize), c.size);
    EXPECT_EQ(cb->proc(CreateMouseMsg::kFreeMove, 1, c.second, node), CreateResult::kContinue);
    EXPECT_EQ(cb->proc(CreateMouseMsg::kPoint, 1, c.second, node), c.end);
    EXPECT_EQ(cb->proc(CreateMouseMsg::kAbort, 1, c.second, node), CreateResult::kAbort);
    theScene().DeleteNode(node);
  }
}

// A stand-in for the terrain material map: the terrain map's class id and a mapRev parameter.
const ParamBlockDesc2& fakeMapDesc() {
  static const ParamBlockDesc2 desc = [] {
    ParamDef rev;
    rev.id = 5;
    rev.name = "mapRev";
    rev.type = ParamType::kInt;
    return ParamBlockDesc2(0, "params", nullptr, kBlockAutoConstruct, 0, {}, {rev});
  }();
  return desc;
}

class FakeTerrainMap : public Texmap {
 public:
  FakeTerrainMap() { ReplaceReference(0, new IParamBlock2(&fakeMapDesc())); }
  Class_ID ClassID() override { return kTerrainMapClassId; }
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int) override { return block_; }
  void SetReference(int, ReferenceTarget* t) override { block_ = static_cast<IParamBlock2*>(t); }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block_ : nullptr; }
  int rev() const { return block_->GetInt(5); }

 private:
  IParamBlock2* block_ = nullptr;
};

// A material with maps and sub-materials, each slot held by reference.
class FakeMtl : public Mtl {
 public:
  std::vector<ReferenceTarget*> slots;  // maps first, then sub-materials
  int maps = 0;
  FakeMtl(std::vector<Texmap*> m, std::vector<Mtl*> subs) {
    maps = int(m.size());
    slots.resize(m.size() + subs.size(), nullptr);
    for (size_t i = 0; i < m.size(); ++i) ReplaceReference(int(i), m[i]);
    for (size_t i = 0; i < subs.size(); ++i) ReplaceReference(int(m.size() + i), subs[i]);
  }
  int NumRefs() override { return int(slots.size()); }
  ReferenceTarget* GetReference(int i) override { return slots[i]; }
  void SetReference(int i, ReferenceTarget* t) override { slots[i] = t; }
  int NumSubTexmaps() override { return maps; }
  Texmap* GetSubTexmap(int i) override { return static_cast<Texmap*>(slots[i]); }
  int NumSubMtls() override { return int(slots.size()) - maps; }
  Mtl* GetSubMtl(int i) override { return static_cast<Mtl*>(slots[maps + i]); }
};

TEST(TerrainRefresh, OneBumpPerTerrainEightyMillisecondsAfterTheChanges) {
  drainTimers();
  Quick q;
  auto* map = new FakeTerrainMap();
  // The terrain map sits in a sub-material, behind a material without one.
  auto* inner = new FakeMtl({map}, {});
  q.node->SetMtl(new FakeMtl({nullptr}, {new FakeMtl({}, {}), inner}));
  q.t->BuildMesh(0);
  EXPECT_EQ(materialRefreshTimer(), 0u);

  const int redraws = GetCOREInterface()->redrawCount();
  const int undoSteps = theHold().undoCount();
  for (int seed : {2, 3, 4}) {
    q.t->pblock->SetValue(kSeed, 0, seed);
    q.t->UpdateMesh(0);
    theMessageLoop().advance(20);
  }
  EXPECT_TRUE(materialRefreshPending(q.t));
  EXPECT_NE(materialRefreshTimer(), 0u);
  EXPECT_EQ(map->rev(), 0);
  theMessageLoop().advance(19);  // 79 ms since the first queue
  EXPECT_EQ(map->rev(), 0);
  theMessageLoop().advance(1);
  EXPECT_EQ(map->rev(), 1);
  EXPECT_EQ(materialRefreshTimer(), 0u);
  EXPECT_FALSE(materialRefreshPending(q.t));
  EXPECT_EQ(GetCOREInterface()->redrawCount(), redraws + 1);
  EXPECT_EQ(theHold().undoCount(), undoSteps);
  theMessageLoop().advance(500);
  EXPECT_EQ(map->rev(), 1);
}

TEST(TerrainRefresh, DeletingAQueuedTerrainLeavesTheTimerHarmless) {
  drainTimers();
  auto* q = new Quick("Doomed");
  q->t->BuildMesh(0);
  q->t->pblock->SetValue(kSeed, 0, 9);
  q->t->UpdateMesh(0);
  ASSERT_TRUE(materialRefreshPending(q->t));
  const TerrainObject* gone = q->t;
  delete q;  // deletes the node and with it the terrain
  EXPECT_FALSE(materialRefreshPending(gone));
  const int redraws = GetCOREInterface()->redrawCount();
  theMessageLoop().advance(100);
  EXPECT_EQ(materialRefreshTimer(), 0u);
  EXPECT_EQ(GetCOREInterface()->redrawCount(), redraws);  // nothing was refreshed
}

// A map with one sub-map slot, to nest the terrain map some levels deep.
class ChainMap : public Texmap {
 public:
  explicit ChainMap(Texmap* sub) { ReplaceReference(0, sub); }
  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int) override { return sub_; }
  void SetReference(int, ReferenceTarget* t) override { sub_ = static_cast<Texmap*>(t); }
  int NumSubTexmaps() override { return 1; }
  Texmap* GetSubTexmap(int) override { return sub_; }

 private:
  Texmap* sub_ = nullptr;
};

TEST(TerrainRefresh, TheTerrainMapIsFoundAtMostEightLevelsOfMapsDeep) {
  // Level 1 is the map in the material's slot; the search enters sub-maps down to level 8.
  for (int level : {1, 8, 9}) {
    SCOPED_TRACE(level);
    drainTimers();
    Quick q;
    auto* map = new FakeTerrainMap();
    Texmap* slot = map;
    for (int i = 1; i < level; ++i) slot = new ChainMap(slot);
    q.node->SetMtl(new FakeMtl({slot}, {}));
    q.t->BuildMesh(0);
    q.t->pblock->SetValue(kSeed, 0, 5);
    q.t->UpdateMesh(0);
    const int redraws = GetCOREInterface()->redrawCount();
    theMessageLoop().advance(80);
    EXPECT_EQ(map->rev(), level <= 8 ? 1 : 0);
    // The views are redrawn whenever a terrain was pending, found map or not.
    EXPECT_EQ(GetCOREInterface()->redrawCount(), redraws + 1);
  }
}

TEST(MaterialSearch, FindsNestedMapsAndStopsBelowSixSubMaterialLevels) {
  // A Multi/Sub-Object material whose third sub-material holds a map whose sub-map holds a map
  // whose sub-map is the terrain map.
  auto* nested = new FakeTerrainMap();
  FakeMtl multi({}, {new FakeMtl({}, {}), new FakeMtl({nullptr}, {}),
                     new FakeMtl({new ChainMap(new ChainMap(nested))}, {})});
  EXPECT_EQ(findMaterialMap(&multi), nested);
  EXPECT_EQ(findMaterialMap(nullptr), nullptr);

  // The terrain map's material levels below the node's material: found down to 6, not at 7.
  for (int levels : {0, 6, 7}) {
    SCOPED_TRACE(levels);
    auto* map = new FakeTerrainMap();
    Mtl* mtl = new FakeMtl({map}, {});
    for (int i = 0; i < levels; ++i) mtl = new FakeMtl({}, {mtl});
    EXPECT_EQ(findMaterialMap(mtl), levels <= 6 ? map : nullptr);
    delete mtl;
  }
}

TEST(TerrainRefresh, ATerrainWithoutANodeIsSkipped) {
  drainTimers();
  auto* t = new TerrainObject();
  t->pblock->SetValue(kResolution, 0, 17);
  t->pblock->SetValue(kErosionIters, 0, 2);
  t->pblock->SetValue(kDroplets, 0, 0);
  t->pblock->SetValue(kUseGpu, 0, 0);
  t->BuildMesh(0);
  t->pblock->SetValue(kSeed, 0, 3);
  t->BuildMesh(0);
  ASSERT_TRUE(materialRefreshPending(t));
  const int redraws = GetCOREInterface()->redrawCount();
  theMessageLoop().advance(80);
  EXPECT_FALSE(materialRefreshPending(t));
  EXPECT_EQ(materialRefreshTimer(), 0u);
  EXPECT_EQ(GetCOREInterface()->redrawCount(), redraws + 1);
  delete t;
}

// A grid that does not fit in memory leaves no mesh and says so on the status line; once
// memory is there again the next rebuild solves without any parameter change.
TEST(TerrainRebuild, GridThatCannotBeAllocatedShowsNoMeshAndRetries) {
  drainTimers();
  Quick q;
  trn::setGridAllocLimit(1024);
  q.t->BuildMesh(0);
  trn::setGridAllocLimit(SIZE_MAX);
  EXPECT_EQ(q.t->viewResult.resolution, 0);
  EXPECT_EQ(q.t->mesh.numVerts(), 0);
  EXPECT_EQ(terrainStatusText(*q.t), "17 x 17 viewport grid could not be allocated.");

  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, 2);
  EXPECT_EQ(q.t->viewResult.resolution, 17);
  EXPECT_EQ(q.t->mesh.numVerts(), 17 * 17 + 4 * 17 - 3);
  drainTimers();
}

TEST(TerrainStatus, LineShowsGridCellDeviceTimeRiverAndRender) {
  TerrainObject t;
  EXPECT_EQ(terrainStatusText(t),
            "0 x 0 viewport grid (0.00 units per cell) solved on - in 0.0 ms.");
  t.viewResult.resolution = 512;
  std::strcpy(t.viewResult.device, "CPU");
  t.viewResult.solveMs = 12.34;
  t.size = 1000.0f;
  EXPECT_EQ(terrainStatusText(t),
            "512 x 512 viewport grid (1.96 units per cell) solved on CPU in 12.3 ms.");
  t.riverSampleCount = 257;
  t.lastRenderGrid = 3072;
  t.lastRenderMs = 850.4;
  EXPECT_EQ(terrainStatusText(t),
            "512 x 512 viewport grid (1.96 units per cell) solved on CPU in 12.3 ms.  River "
            "carved.  Last render grid 3072 x 3072 (850 ms).");

  // The status line follows the edited terrain while the Tools rollout is open.
  setToolsRolloutOpen(true);
  setEditedTerrain(&t);
  refreshStatus();
  EXPECT_EQ(toolsStatusLine(), terrainStatusText(t));
  setToolsRolloutOpen(false);
  forgetEditedTerrain(&t);
  EXPECT_EQ(editedTerrain(), nullptr);
}

}  // namespace

// The edit calls keep the rules of a hand edit: a sculpt edit forces a new solve, a paint edit
// only a new mesh with a widened painted region, and the end of an edit queues the material
// refresh.
TEST(TerrainEdit, EditsRaiseTheirRevisionAndRebuildWhatTheyChange) {
  drainTimers();
  Quick q;
  q.t->UpdateMesh(0);
  ASSERT_EQ(q.t->viewSolveCount, 1);

  std::vector<float>& grid = q.t->sculptGridForEdit();
  ASSERT_EQ(grid.size(), kSculptCells);
  grid[512 * 1024 + 512] = 5.0f;
  const int sculpt = q.t->sculptRevision;
  q.t->sculptChanged();
  EXPECT_EQ(q.t->sculptRevision, sculpt + 1);
  EXPECT_TRUE(q.t->ivalid.Empty());  // the mesh is out of date
  q.t->UpdateMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, 2);  // the sculpt revision is part of the solve key

  std::vector<uint8_t>& paint = q.t->paintTexelsForEdit();
  ASSERT_EQ(paint.size(), size_t(q.t->paintResolution) * q.t->paintResolution * 8);
  q.t->paintedRegion = PaintedRegion{};
  q.t->paintedRegion.everything = false;
  const int painted = q.t->paintRevision;
  q.t->paintChanged(0.2f, 0.3f, 0.4f, 0.5f);
  q.t->paintChanged(0.1f, 0.35f, 0.3f, 0.6f);
  EXPECT_EQ(q.t->paintRevision, painted + 2);
  EXPECT_FALSE(q.t->paintedRegion.everything);
  EXPECT_FLOAT_EQ(q.t->paintedRegion.minU, 0.1f);
  EXPECT_FLOAT_EQ(q.t->paintedRegion.minV, 0.3f);
  EXPECT_FLOAT_EQ(q.t->paintedRegion.maxU, 0.4f);
  EXPECT_FLOAT_EQ(q.t->paintedRegion.maxV, 0.6f);
  q.t->UpdateMesh(0);
  EXPECT_EQ(q.t->viewSolveCount, 2);  // paint needs no new solve

  q.t->paintChangedEverywhere(false);
  EXPECT_TRUE(q.t->paintedRegion.everything);
  EXPECT_FALSE(q.t->ivalid.Empty());  // without notify the mesh stays

  drainTimers();
  EXPECT_FALSE(materialRefreshPending(q.t));
  q.t->editFinished();
  EXPECT_TRUE(materialRefreshPending(q.t));
  drainTimers();
}

namespace {

// What a holder of the view arrays sees across what the terrain does next.
struct HoldingCase {
  const char* what;
  bool newSolve;       // the terrain solves again (a seed change)
  bool deleteTerrain;  // the terrain goes
};

TEST(TerrainRebuild, HeldViewArraysStayAsTheyWereWhileTheTerrainMovesOn) {
  const HoldingCase cases[] = {
      {"rebuild without a new solve", false, false},
      {"new solve", true, false},
      {"terrain deleted", false, true},
  };
  for (const HoldingCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = std::make_unique<Quick>();
    q->t->BuildMesh(0);
    const float* height = q->t->viewResult.height.data();
    const float* wetness = q->t->viewMasks.wetness.data();
    const std::vector<float> heights = q->t->viewResult.height;
    const std::vector<float> wet = q->t->viewMasks.wetness;
    std::shared_ptr<const void> held = q->t->holdViewResult();
    if (c.newSolve) q->t->pblock->SetValue(kSeed, 0, 77);
    q->t->InvalidateMesh();
    q->t->BuildMesh(0);
    if (!c.deleteTerrain) {
      // Arrays are shared only while the terrain still has the same solve.
      EXPECT_EQ(q->t->viewResult.height.data() == height, !c.newSolve);
      EXPECT_EQ(q->t->viewMasks.wetness.data() == wetness, !c.newSolve);
      EXPECT_EQ(q->t->viewResult.height == heights, !c.newSolve);
    }
    if (c.deleteTerrain) q.reset();
    EXPECT_TRUE(std::equal(heights.begin(), heights.end(), height));
    EXPECT_TRUE(std::equal(wet.begin(), wet.end(), wetness));
    held.reset();
  }
}

TEST(TerrainRebuild, UnheldViewArraysAreSolvedInPlace) {
  Quick q;
  q.t->BuildMesh(0);
  const float* height = q.t->viewResult.height.data();
  q.t->holdViewResult().reset();  // an owner that went before the next solve
  q.t->pblock->SetValue(kSeed, 0, 78);
  q.t->BuildMesh(0);
  EXPECT_EQ(q.t->viewResult.height.data(), height);
}

}  // namespace
