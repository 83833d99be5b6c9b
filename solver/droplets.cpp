// CPU passes of droplet erosion: droplets in an OpenMP loop with dynamic scheduling in chunks
// of 1024 (their lifetimes differ), then the depth clamp as one static pass over the rows.
#include "solver/droplets.h"

uint64_t runDroplets(const trn::Grid& grid, const trn::DropC& c, int64_t count) {
  uint64_t steps = 0;
#pragma omp parallel for schedule(dynamic, 1024) reduction(+ : steps)
  for (int64_t k = 0; k < count; ++k) steps += trn::dropRun(static_cast<uint32_t>(k), grid, c);
  return steps;
}

void runDropClamp(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::dropClampCell(x, y, grid, g, e);
}
