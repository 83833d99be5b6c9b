// Kernels of the first two stages: generation and river carving, one thread per cell.
#include "solver/generation.h"
#include "solver/gpu/kernels.cuh"
#include "solver/river.h"

namespace trn {

__global__ void kGen(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) genCell(x, y, g, c, e);
}

__global__ void kRiver(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) riverCell(x, y, g, c, e);
}

}  // namespace trn
