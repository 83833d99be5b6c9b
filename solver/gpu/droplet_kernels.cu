// Droplet kernels: one thread per droplet of a batch (offset, count), then the per-cell clamp.
#include "solver/droplets.h"
#include "solver/gpu/kernels.cuh"

namespace trn {

__global__ void kDrop(Grid g, DropC d, unsigned offset, unsigned count) {
  const unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
  if (t < count) dropRun(offset + t, g, d);
}

TRN_CELL_KERNEL(kDropClamp, dropClampCell)

}  // namespace trn
