// Generation: the procedural height of every cell from the landform, the shaping steps, the
// height scale and the sculpt offset grid. cellHeight is also evaluated on the host for single
// cells (river bed levels, refinement).
#pragma once

#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/landform.h"
#include "solver/sample.h"
#include "solver/scalar.h"

namespace trn {

// Height of integer cell (x, y) in cell units for the generation record g.
TRN_HD inline float cellHeight(int x, int y, const GenC& g) {
  float u = 0.0f, v = 0.0f;
  const float last = static_cast<float>(g.n - 1);
  if (g.n >= 2) {
    u = static_cast<float>(x) / last;
    v = static_cast<float>(y) / last;
  }
  // Noise coordinates centred on the grid, so shapes do not depend on the resolution.
  const float px = (static_cast<float>(x) - last * 0.5f) * g.freq + g.offsetX;
  const float py = (static_cast<float>(y) - last * 0.5f) * g.freq + g.offsetY;
  float value = clampf(landformHeight(g.type, u, v, px, py, g), 0.0f, 1.5f);
  value = applyHeightCurve(value, g);
  value = applyTerraces(value, u, v, px, py, g);
  value = applyPlateau(value, g);
  value = applyIsland(value, u, v, g);
  float result = value * g.heightCells;
  if (g.baseGrid) {
    // The sculpt grid holds scene units and is stretched over the whole terrain.
    const float b = static_cast<float>(g.baseRes - 1);
    result += sampleBilinear(g.baseGrid, g.baseRes, b * u, b * v) * g.invCell;
  }
  return result;
}

// Per-cell work of kGen: writes the generated height of cell (x, y). The EroC is not read.
TRN_HD inline void genCell(int x, int y, const Grid& grid, const GenC& g, const EroC&) {
  grid.height[x + static_cast<long long>(y) * grid.n] = cellHeight(x, y, g);
}

}  // namespace trn

// CPU pass of generation over the whole grid (rowPass). First stage
// of the solve; writes grid.height only.
void runGeneration(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
