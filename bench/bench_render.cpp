// Cost of the render-time camera grid at B = 3072 with close-up detail on (the default "Natural"
// relief of 6 units over 40-unit features): the heights sampled bicubically from a 1001 render-
// detail solve of the default terrain, the close-up height and normal per vertex, rows scheduled
// dynamically. Layer weights come from the terrain's own rules (argument 0) or from its terrain
// material (argument 1). Second argument: thread count, 0 for all processors. A second benchmark
// times the whole GetRenderMesh once the grid is cached (the mesh assembly alone).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>

#include "host/node.h"
#include "host/scene.h"
#include "host/view.h"
#include "material/terrain_map.h"
#include "material/terrain_map_params.h"
#include "solver/sample.h"
#include "terrain/camera_grid.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace {

using namespace terrain_param;

constexpr int kGrid = 3072;

struct RenderScene {
  TerrainObject* terrain = nullptr;
  INode* node = nullptr;
  TerrainMap* map = nullptr;
  Point3 eye;  // 20 units above the ground at (100, -150)
};

// The default terrain (CPU) with render detail at 1 unit, built and solved once on all threads.
RenderScene& renderScene() {
  static RenderScene s = [] {
    RenderScene made;
    made.terrain = new TerrainObject();
    IParamBlock2* b = made.terrain->pblock;
    b->SetValue(kUseGpu, 0, 0);
    b->SetValue(kRenderDetail, 0, 1);
    b->SetValue(kRenderCell, 0, 1.0f);
    b->SetValue(kAdaptiveGrid, 0, kGrid);
    made.node = theScene().CreateObjectNode(made.terrain, "Terrain");
    omp_set_num_threads(omp_get_num_procs());
    made.terrain->BuildMesh(0);
    made.map = new TerrainMap();
    made.map->pblock->SetValue(map_param::kTerrainNode, 0, made.node);
    Interval valid;
    made.map->Update(0, valid);
    // One render through a camera solves the render detail and reads the close-up settings.
    const SolveResult& r = made.terrain->renderResult;
    View none;
    bool owned = false;
    delete made.terrain->GetRenderMesh(0, made.node, none, owned);
    const float fn = float(r.resolution - 1);
    const float ground =
        trn::sampleBilinear(r.height.data(), r.resolution, fn * 0.6f, fn * 0.35f) * 1000.0f / fn;
    made.eye = {100.0f, -150.0f, ground + 20.0f};
    return made;
  }();
  return s;
}

int threadsOf(const benchmark::State& state) {
  return state.range(1) == 0 ? omp_get_num_procs() : int(state.range(1));
}

void BM_CameraGrid(benchmark::State& state) {
  RenderScene& s = renderScene();
  TerrainObject& t = *s.terrain;
  t.closeup.detailMap = state.range(0) == 1 ? s.map : nullptr;
  CameraGridChoice choice;
  choice.count = kGrid;
  choice.camera = true;
  choice.size = 1000.0f;
  choice.focusX = s.eye.x;
  choice.focusY = s.eye.y;
  choice.scale = 20.0f;
  omp_set_num_threads(threadsOf(state));
  CameraGrid grid;
  for (auto _ : state) {
    buildCameraGrid(t, choice, grid);
    benchmark::DoNotOptimize(grid.fineHeights.data());
  }
  t.closeup.detailMap = nullptr;
  state.counters["threads"] = threadsOf(state);
  state.counters["vertices/s"] =
      benchmark::Counter(double(kGrid) * kGrid, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["relief"] = t.closeup.closeupOn ? 1 : 0;
}
BENCHMARK(BM_CameraGrid)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderMeshCached(benchmark::State& state) {
  RenderScene& s = renderScene();
  omp_set_num_threads(threadsOf(state));
  View cam;
  cam.worldToView = Inverse(lookAtTransform(s.eye, s.eye + Point3(0, 100, -20)));
  bool owned = false;
  delete s.terrain->GetRenderMesh(0, s.node, cam, owned);  // builds and caches the grid
  const int builds = s.terrain->cameraGridBuildCount;
  for (auto _ : state) {
    Mesh* mesh = s.terrain->GetRenderMesh(0, s.node, cam, owned);
    benchmark::DoNotOptimize(mesh->verts.data());
    if (owned) delete mesh;
  }
  state.counters["threads"] = threadsOf(state);
  state.counters["grid_rebuilds"] = s.terrain->cameraGridBuildCount - builds;
}
BENCHMARK(BM_RenderMeshCached)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
