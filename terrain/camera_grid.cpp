// Per vertex (column k, row i): u, v from the positions; z = the bicubic render height in scene
// units; with close-up detail, d = closeupHeightAt(u, v, w) for the footprint w of the two-cell
// span around the vertex, moved along the unit normal n: z += n.z d, offsets (n.x d, n.y d).
#include "terrain/camera_grid.h"

#include <algorithm>

#include "solver/refine.h"
#include "terrain/camera_spacing.h"
#include "terrain/closeup_queries.h"
#include "terrain/terrain_object.h"

void buildCameraGrid(const TerrainObject& terrain, const CameraGridChoice& choice,
                     CameraGrid& grid) {
  const int b = choice.count;
  const float size = choice.size;
  const float half = size / 2.0f;
  grid.fineXs.resize(b);
  grid.fineYs.resize(b);
  if (choice.camera) {
    cameraSpacing(b, size, choice.focusX, choice.scale, grid.fineXs.data());
    cameraSpacing(b, size, choice.focusY, choice.scale, grid.fineYs.data());
  } else {
    for (int j = 0; j < b; ++j) grid.fineXs[j] = float(j) * size / float(b - 1) - half;
    grid.fineYs = grid.fineXs;
  }
  const size_t cells = size_t(b) * size_t(b);
  const bool relief = terrain.closeup.closeupOn;
  grid.fineHeights.assign(cells, 0.0f);
  if (relief) {
    grid.fineOffsets.assign(2 * cells, 0.0f);
  } else {
    grid.fineOffsets.clear();
    grid.fineOffsets.shrink_to_fit();
  }

  const SolveResult& render = terrain.renderResult;
  const int nr = render.resolution;
  const float fn = float(nr - 1);
  const float* heights = render.height.data();
  const float* xs = grid.fineXs.data();
  const float* ys = grid.fineYs.data();
  float* out = grid.fineHeights.data();
  float* offsets = relief ? grid.fineOffsets.data() : nullptr;
  const SampleSource source = selectSource(terrain.query());

#pragma omp parallel for schedule(dynamic, 8)
  for (int i = 0; i < b; ++i) {
    const float v = (half + ys[i]) / size;
    const float spanY = ys[std::min(i + 1, b - 1)] - ys[std::max(i - 1, 0)];
    for (int k = 0; k < b; ++k) {
      const float u = (half + xs[k]) / size;
      float z = trn::sampleCubic(heights, nr, fn * u, fn * v) * size / fn;
      const size_t at = size_t(k) + size_t(i) * size_t(b);
      if (relief) {
        const float spanX = xs[std::min(k + 1, b - 1)] - xs[std::max(k - 1, 0)];
        const float w = std::max(spanY, spanX);
        const float d = closeupHeightAt(terrain, u, v, w);
        const Point3 n = gridNormal(source, u, v);
        z += n.z * d;
        if (k > 0 && k < b - 1 && i > 0 && i < b - 1) {
          offsets[2 * at] = n.x * d;
          offsets[2 * at + 1] = n.y * d;
        }
      }
      out[at] = z;
    }
  }
}
