// CPU passes of the pipe-model hydraulic erosion: each pass is one OpenMP parallel region over
// the rows with a static schedule, calling the per-cell functions shared with the kernels.
#include "solver/hydraulic.h"

#include <utility>

void runHydraulicIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::fluxCell(x, y, grid, g, e);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::waterCell(x, y, grid, g, e);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::erodeCell(x, y, grid, g, e);
  std::swap(grid.height, grid.heightAlt);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::advectCell(x, y, grid, g, e);
}
