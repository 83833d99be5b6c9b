// CPU passes of thermal erosion and smoothing: one OpenMP parallel region per pass over the
// rows (static schedule); the height pointers are swapped after each iteration or pass.
#include "solver/thermal.h"

#include <utility>

void runThermalIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::tOutCell(x, y, grid, g, e);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::tInCell(x, y, grid, g, e);
  std::swap(grid.height, grid.heightAlt);
}

void runSmoothPass(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::smoothCell(x, y, grid, g, e);
  std::swap(grid.height, grid.heightAlt);
}
