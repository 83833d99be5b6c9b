// CPU pass of generation: every cell's height from cellHeight, rows shared among the OpenMP
// threads with a static schedule (the CPU twin of kGen).
#include "solver/generation.h"

#include "solver/parallel_threshold.h"

void runGeneration(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
#pragma omp parallel for schedule(static) if (n >= trn::kMinParallelRows)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::genCell(x, y, grid, g, e);
}
