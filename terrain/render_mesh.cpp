// The terrain's render mesh. With renderDetail on and a render grid finer than the viewport's,
// the render-detail solve is meshed either whole (no camera, no close-up detail) or through the
// cached camera grid: B x B vertices dense under the camera (adaptive on and a camera found) or
// uniform at the render resolution (close-up detail without a camera). The grid is rebuilt only
// when its key changes; every call builds a new mesh from it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "host/allocation_note.h"
#include "host/node.h"
#include "host/texmap.h"
#include "solver/sample.h"
#include "terrain/camera_grid_key.h"
#include "terrain/material_search.h"
#include "terrain/render_camera.h"
#include "terrain/render_resolution.h"
#include "terrain/terrain_mesh.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

using namespace terrain_param;

namespace {

constexpr int kMinCameraGrid = 256;
constexpr int kMaxCameraGrid = 4096;

// Height of the query source at local (x, y), scene units; 0 without a grid.
float groundHeight(const TerrainObject& terrain, float size, float x, float y) {
  const SampleSource src = selectSource(terrain.query());
  const size_t cells = size_t(src.n) * size_t(src.n);
  if (src.n < 2 || !src.heights || src.heightCount != cells) return 0.0f;
  const float fn = float(src.n - 1);
  const float half = size / 2.0f;
  return trn::sampleBilinear(src.heights, src.n, fn * (half + x) / size, fn * (y + half) / size) *
         size / fn;
}

}  // namespace

Mesh* TerrainObject::GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) {
  Mesh* viewport = SimpleObject2::GetRenderMesh(t, inode, view, needDelete);
  try {
    if (Mesh* mesh = buildRenderMesh(t, inode, view)) {
      needDelete = true;
      return mesh;
    }
  } catch (const std::bad_alloc&) {
    // A render grid that does not fit renders the viewport mesh.
    host::noteAllocationFailure("the terrain's render-detail grid and mesh");
  }
  needDelete = false;
  return viewport;
}

Mesh* TerrainObject::buildRenderMesh(TimeValue t, INode* inode, View& view) {
  if (!pblock) return nullptr;
  IParamBlock2& b = *pblock;
  // These reads concern the render only; the viewport mesh's validity stays as it is.
  Interval valid = Interval::Forever();
  if (b.GetInt(kRenderDetail, t, &valid) == 0) return nullptr;
  const float renderCell = b.GetFloat(kRenderCell, t, &valid);

  SolveSettings settings;
  bool cap = true;
  float capDepth = 20.0f, snow = 0.72f;
  buildSolveSettings(t, settings, valid, cap, capDepth, snow);
  if (!renderSolve(t, renderGridAsked(settings.size, renderCell))) return nullptr;
  lastRenderGrid = renderResult.resolution;
  lastRenderMs = renderResult.solveMs;

  if (!inode) inode = firstNodeOf(this);
  const bool adaptive = b.GetInt(kAdaptive, t, &valid) != 0;
  const int adaptiveGrid = b.GetInt(kAdaptiveGrid, t, &valid);
  closeup.closeupHeight = std::max(b.GetFloat(kCloseupHeight, t, &valid), 0.0f);
  closeup.closeupSize = std::max(b.GetFloat(kCloseupSize, t, &valid), 0.01f);
  closeup.detailMap = inode ? findMaterialMap(inode->GetMtl()) : nullptr;
  if (closeup.detailMap) closeup.detailMap->Update(t, valid);
  readDisplacementSettings(t, valid);

  Point3 eye;
  const bool camera = adaptive && findRenderCamera(t, inode, view, eye);
  auto mesh = std::make_unique<Mesh>();
  const PaintLayers paint = paintLayersOf(paintTexels, paintResolution);
  const float size = settings.size;
  const float half = size / 2.0f;

  CameraGridChoice choice;
  choice.camera = camera;
  choice.size = size;
  choice.scale = size;
  if (camera) {
    choice.count = std::clamp(adaptiveGrid, kMinCameraGrid, kMaxCameraGrid);
    choice.focusX = std::clamp(eye.x, -half, half);
    choice.focusY = std::clamp(eye.y, -half, half);
    const float ground = groundHeight(*this, size, choice.focusX, choice.focusY);
    const float dx = eye.x - choice.focusX, dy = eye.y - choice.focusY, dz = eye.z - ground;
    choice.scale = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), size * 0.00002f);
  } else if (!closeup.closeupOn) {
    buildTerrainMesh(*mesh, renderResult, settings, cap, capDepth, snow, paint, nullptr, nullptr,
                     &renderMasks);
    return mesh.release();
  } else {
    choice.count = renderResult.resolution;
  }

  const int n = choice.count;
  const size_t count = size_t(n) * size_t(n);
  const uint64_t key = cameraGridKey(*this, choice);
  if (key != cameraGrid.fineKey || cameraGrid.fineHeights.size() != count) {
    buildCameraGrid(*this, choice, cameraGrid);
    cameraGrid.fineKey = key;
    closeup.cameraDistance = camera ? choice.scale : 0.0f;
    ++cameraGridBuildCount;
  }

  {
    // The grid as a solve result of resolution B: heights in cell units of B, no water, change
    // or river.
    SolveResult fine;
    fine.resolution = n;
    const float cell = size / float(n - 1);
    fine.height.resize(count);
    const float* heights = cameraGrid.fineHeights.data();
    float* cellHeights = fine.height.data();
#pragma omp parallel for schedule(static)
    for (size_t i = 0; i < count; ++i) cellHeights[i] = heights[i] / cell;
    fine.waterSum.assign(count, 0.0f);
    fine.heightChange.assign(count, 0.0f);
    fine.riverMask.assign(count, 0.0f);
    buildTerrainMesh(*mesh, fine, settings, cap, capDepth, snow, paint, cameraGrid.fineXs.data(),
                     cameraGrid.fineYs.data());
  }
  if (!cameraGrid.fineOffsets.empty()) {
    const float* off = cameraGrid.fineOffsets.data();
    Point3* verts = mesh->verts.data();
#pragma omp parallel for schedule(static)
    for (size_t j = 0; j < count; ++j) {
      verts[j].x += off[2 * j];
      verts[j].y += off[2 * j + 1];
    }
    mesh->invalidateGeometry();
  }
  lastRenderGrid = n;
  return mesh.release();
}
