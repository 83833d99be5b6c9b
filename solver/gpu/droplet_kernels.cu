// Droplet kernels: one thread per droplet of a batch (offset, count), then the per-cell clamp.
#include "solver/droplets.h"
#include "solver/gpu/kernels.cuh"

namespace trn {

__global__ void kDrop(Grid g, DropC d, unsigned offset, unsigned count) {
  const unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
  if (t < count) dropRun(offset + t, g, d);
}

__global__ void kDropClamp(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) dropClampCell(x, y, g, c, e);
}

}  // namespace trn
